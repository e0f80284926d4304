// The engine's C interface (numbrel/engine.h) over numbrel::EngineState: UTF-8 texts kept by the
// engine, statuses in place of exceptions.

#include "numbrel/engine.h"

#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "common/Unicode.h"
#include "numbrel/numbrel.h"

namespace {

using numbrel::EngineState;
using numbrel::Status;

// The switch has no default, so a compiler that checks enum switches can report an enumerator left
// without a case. A value outside the listed ones falls through to the return after the switch.
int StatusCode(Status status) {
  switch (status) {
    case Status::Ok: return NB_STATUS_OK;
    case Status::InvalidName: return NB_STATUS_INVALID_NAME;
    case Status::ReservedName: return NB_STATUS_RESERVED_NAME;
    case Status::FunctionName: return NB_STATUS_FUNCTION_NAME;
    case Status::InvalidValue: return NB_STATUS_INVALID_VALUE;
    case Status::InvalidCount: return NB_STATUS_INVALID_COUNT;
    case Status::MissingFunction: return NB_STATUS_MISSING_FUNCTION;
    case Status::TooManyFunctions: return NB_STATUS_TOO_MANY_FUNCTIONS;
    case Status::Busy: return NB_STATUS_BUSY;
  }
  return NB_STATUS_INVALID_ARGUMENT;
}

// Hands the message box of an engine to the host's handler.
class HandlerPresenter final : public numbrel::MessagePresenter {
 public:
  // Without a handler the message is dropped before any conversion. Both UTF-8 texts are locals,
  // so the handler must copy whatever it wants to keep after it returns.
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override {
    if (Handler == nullptr) return;
    const std::string captionText = numbrel::ToUtf8(caption);
    const std::string messageText = numbrel::ToUtf8(text);
    Handler(User, captionText.c_str(), messageText.c_str());
  }

  nb_message_handler Handler = nullptr;
  void* User = nullptr;
};

// Writes text as UTF-8 into out, reusing its room, and returns it as a C text.
const char* Encode(std::u16string_view text, std::string& out) {
  // The room is first sized to the upper bound, then cut to the bytes really written. The returned
  // pointer lives only until the next Encode into the same string, which is why nb_engine keeps a
  // separate string for each kind of text.
  out.resize(numbrel::MaxUtf8Size(text.size()));
  char* const end = numbrel::EncodeUtf8(text, out.data());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out.c_str();
}

// Null selects Chinese; otherwise the match is exact, so "EN" gives nullopt. nb_set_messages
// rejects null before it gets here, while nb_message_text lets it through.
std::optional<numbrel::MessageLanguage> LanguageOf(const char* language) {
  if (language == nullptr) return numbrel::MessageLanguage::Chinese;
  const std::string_view name(language);
  if (name == "zh") return numbrel::MessageLanguage::Chinese;
  if (name == "en") return numbrel::MessageLanguage::English;
  return std::nullopt;
}

// The static UTF-8 texts of nb_message_text: the caption, then the ten messages, per language.
struct MessageTexts {
  // The language's enum value is the row index, so it must stay below 2. Slot 0 holds the caption
  // and code n sits in slot n + 1.
  MessageTexts() {
    for (const numbrel::MessageLanguage language : {numbrel::MessageLanguage::Chinese, numbrel::MessageLanguage::English}) {
      auto& texts = Texts[static_cast<std::size_t>(language)];
      texts[0] = numbrel::ToUtf8(numbrel::DefaultCaption(language));
      for (std::size_t code = 0; code < numbrel::EvalErrorCodeCount; ++code) {
        texts[code + 1] = numbrel::ToUtf8(numbrel::EvalErrorMessage(static_cast<numbrel::EvalErrorCode>(code), language));
      }
    }
  }
  std::array<std::array<std::string, numbrel::EvalErrorCodeCount + 1>, 2> Texts;
};

}  // namespace

struct nb_engine {
  // Engine receives the address of Presenter, so Presenter has to stay declared before it: members
  // are built in order and destroyed in reverse, which keeps the presenter alive for the engine's
  // whole life.
  nb_engine() : Engine(&numbrel::StandardFunctions(), &Presenter) {}

  HandlerPresenter Presenter;
  EngineState Engine;
  // True only while nb_eval runs the engine. It makes a nested nb_eval return null,
  // nb_clear_variables report busy and nb_engine_free postpone the delete.
  bool Evaluating = false;
  bool FreeRequested = false;
  std::u16string Line;  // the last line as the engine left it
  std::u16string Result;
  std::string ResultText;
  // The mutable texts let functions that take a const engine refill their buffers. Such calls
  // therefore still write to the engine, and threads that share one need their own locking.
  mutable std::string ExpressionText;
  mutable bool ExpressionStale = false;
  mutable std::string VarsListText;
  mutable std::string CaptionText;
  mutable std::string NameText;
  mutable std::string DetailText;
};

extern "C" {

nb_engine* nb_engine_new(void) {
  try {
    // Exceptions must not cross the C boundary, so a failed construction comes back as null.
    return new nb_engine;
  } catch (...) {
    return nullptr;
  }
}

void nb_engine_free(nb_engine* engine) {
  if (engine == nullptr) return;
  // Freed from inside its own evaluation (a host function, the message handler): the engine
  // goes when the evaluation has ended.
  if (engine->Evaluating) {
    // Deleting here would destroy the engine under the frames still running in it; nb_eval does
    // the delete once the evaluation has unwound.
    engine->FreeRequested = true;
    return;
  }
  delete engine;
}

const char* nb_eval(nb_engine* engine, const char* utf8_line) {
  if (engine == nullptr || utf8_line == nullptr || engine->Evaluating) return nullptr;
  bool evaluated = false;
  try {
    const std::string_view line(utf8_line);
    // Text that the strict conversion refuses goes through FromUtf8 instead of failing the call,
    // unlike a caption in nb_set_error_caption.
    if (!numbrel::TryFromUtf8(line, engine->Line)) engine->Line = numbrel::FromUtf8(line);
    engine->Evaluating = true;
    // Set before the evaluation, which changes Line in place, so that nb_expression encodes the
    // new text even when the evaluation throws.
    engine->ExpressionStale = true;
    engine->Engine.GetExpressionValue(engine->Line, engine->Result);
    evaluated = true;
  } catch (...) {
    // Out of memory: the engine stays usable, the call fails.
  }
  // Reached after success and after an exception alike; a flag left set would make every later
  // nb_eval return null.
  engine->Evaluating = false;
  if (engine->FreeRequested) {
    delete engine;
    // Null even when the evaluation succeeded, since the buffer for its result went with the
    // engine.
    return nullptr;
  }
  if (!evaluated) return nullptr;
  try {
    // Encoding can fail after the line has been evaluated, so a null result does not prove that
    // the line had no effect.
    return Encode(engine->Result, engine->ResultText);
  } catch (...) {
    return nullptr;
  }
}

const char* nb_expression(const nb_engine* engine) {
  if (engine == nullptr) return "";
  try {
    // The text is encoded on the first request after an evaluation and then reused. The flag is
    // cleared only after Encode succeeds, so a failed attempt is repeated by the next call.
    if (engine->ExpressionStale) {
      Encode(engine->Line, engine->ExpressionText);
      engine->ExpressionStale = false;
    }
    return engine->ExpressionText.c_str();
  } catch (...) {
    return "";
  }
}

double nb_numeric_result(const nb_engine* engine) { return engine == nullptr ? 0.0 : engine->Engine.NumericalResult(); }

int nb_error_number(const nb_engine* engine) { return engine == nullptr ? -1 : engine->Engine.ErrorNumber(); }

int nb_first_error(const nb_engine* engine) { return engine == nullptr ? -1 : engine->Engine.FirstErrorCode(); }

const char* nb_error_detail(const nb_engine* engine) {
  if (engine == nullptr) return "";
  try {
    return Encode(engine->Engine.ErrorDetail(), engine->DetailText);
  } catch (...) {
    return "";
  }
}

int nb_set_approximate_bit(nb_engine* engine, long places) {
  if (engine == nullptr) return NB_STATUS_INVALID_ARGUMENT;
#if LONG_MAX > 2147483647L
  // Where long is wider than 32 bits, 2147483648 is refused here instead of being changed by the
  // narrowing cast below. With a 32-bit long no value could fail the test.
  if (places < -2147483647L - 1 || places > 2147483647L) return NB_STATUS_INVALID_ARGUMENT;
#endif
  engine->Engine.SetApproximateBit(static_cast<std::int32_t>(places));
  return NB_STATUS_OK;
}

long nb_approximate_bit(const nb_engine* engine) { return engine == nullptr ? -1L : engine->Engine.ApproximateBit(); }

int nb_set_error_show(nb_engine* engine, int enabled) {
  if (engine == nullptr || (enabled != 0 && enabled != 1)) return NB_STATUS_INVALID_ARGUMENT;
  engine->Engine.SetErrorShowEnabled(enabled == 1);
  return NB_STATUS_OK;
}

int nb_error_show(const nb_engine* engine) { return engine != nullptr && engine->Engine.ErrorShowEnabled() ? 1 : 0; }

int nb_set_error_caption(nb_engine* engine, const char* utf8_caption) {
  if (engine == nullptr || utf8_caption == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  try {
    std::u16string caption;
    // Malformed UTF-8 is refused before the engine is touched, so the previous caption stays.
    if (!numbrel::TryFromUtf8(utf8_caption, caption)) return NB_STATUS_INVALID_ARGUMENT;
    engine->Engine.SetErrorWindowCaption(std::move(caption));
    return NB_STATUS_OK;
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

const char* nb_error_caption(const nb_engine* engine) {
  if (engine == nullptr) return "";
  try {
    return Encode(engine->Engine.ErrorWindowCaption(), engine->CaptionText);
  } catch (...) {
    return "";
  }
}

const char* nb_vars_list(const nb_engine* engine) {
  if (engine == nullptr) return "";
  try {
    return Encode(engine->Engine.VarsList(), engine->VarsListText);
  } catch (...) {
    return "";
  }
}

int nb_clear_variables(nb_engine* engine) {
  if (engine == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  // A host function or message handler cannot empty the variable table under the line being
  // evaluated.
  if (engine->Evaluating) return NB_STATUS_BUSY;
  try {
    engine->Engine.ClearVarList();
    return NB_STATUS_OK;
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

int nb_set_variable(nb_engine* engine, const char* name, double value) {
  if (engine == nullptr || name == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  try {
    return StatusCode(engine->Engine.SetVariable(std::string_view(name), value));
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

int nb_get_variable(const nb_engine* engine, const char* name, double* out) {
  if (engine == nullptr || name == nullptr || out == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  try {
    const std::optional<double> value = engine->Engine.Variable(std::string_view(name));
    // An unknown name leaves the caller's out value unchanged.
    if (!value) return NB_STATUS_NOT_FOUND;
    *out = *value;
    return NB_STATUS_OK;
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

size_t nb_variable_count(const nb_engine* engine) { return engine == nullptr ? 0 : engine->Engine.VariableCount(); }

int nb_variable_at(const nb_engine* engine, size_t index, const char** name, double* value) {
  if (engine == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  if (index >= engine->Engine.VariableCount()) return NB_STATUS_NOT_FOUND;
  try {
    const numbrel::VariableView variable = engine->Engine.VariableAt(index);
    // Both outputs are optional. The name shares one buffer across calls, so a caller walking the
    // indexes must copy each name before asking for the next.
    if (name != nullptr) *name = Encode(variable.Name, engine->NameText);
    if (value != nullptr) *value = variable.Value;
    return NB_STATUS_OK;
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

int nb_define_function(nb_engine* engine, const char* name, int min_args, int max_args, nb_function fn, void* user) {
  if (engine == nullptr || name == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  if (fn == nullptr) return NB_STATUS_MISSING_FUNCTION;
  try {
    // The lambda copies fn and the user pointer, not what user points to; that must stay valid for
    // as long as the function can be called.
    numbrel::HostFunction call = [fn, user](numbrel::FunctionArguments args) -> std::optional<double> {
      if (args.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
      double result = 0;
      // A nonzero return becomes nullopt, the failure signal. A callback that returns 0 without
      // writing its result yields 0.
      if (fn(user, args.data(), static_cast<int>(args.size()), &result) != 0) return std::nullopt;
      return result;
    };
    return StatusCode(engine->Engine.DefineFunction(std::string_view(name), min_args, max_args, std::move(call)));
  } catch (...) {
    return NB_STATUS_NO_MEMORY;
  }
}

int nb_set_message_handler(nb_engine* engine, nb_message_handler handler, void* user) {
  if (engine == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  // A null handler turns message delivery off.
  engine->Presenter.Handler = handler;
  engine->Presenter.User = user;
  return NB_STATUS_OK;
}

int nb_set_messages(nb_engine* engine, const char* language) {
  if (engine == nullptr || language == nullptr) return NB_STATUS_INVALID_ARGUMENT;
  const std::optional<numbrel::MessageLanguage> chosen = LanguageOf(language);
  if (!chosen) return NB_STATUS_INVALID_ARGUMENT;
  engine->Engine.SetMessages(*chosen);
  return NB_STATUS_OK;
}

const char* nb_messages(const nb_engine* engine) {
  return engine != nullptr && engine->Engine.Messages() == numbrel::MessageLanguage::English ? "en" : "zh";
}

const char* nb_message_text(int code, const char* language) {
  const std::optional<numbrel::MessageLanguage> chosen = LanguageOf(language);
  // Code -1 asks for the caption. The count is cast to int so that the comparison stays signed.
  if (!chosen || code < -1 || code >= static_cast<int>(numbrel::EvalErrorCodeCount)) return nullptr;
  try {
    // Built on the first valid request and kept until the program ends, so these pointers depend
    // on no engine. If construction throws, the next call tries again.
    static const MessageTexts texts;
    return texts.Texts[static_cast<std::size_t>(*chosen)][static_cast<std::size_t>(code + 1)].c_str();
  } catch (...) {
    return nullptr;
  }
}

const char* nb_version(void) { return numbrel::Version(); }

}  // extern "C"
