// Fuzz target of the engine's C interface (numbrel/engine.h), driven as a host drives it: every
// call answers with a status or a text, never a crash, and what it reports holds together. The
// input is a script, one call per line:
//   e LINE                    nb_eval (LINE is the rest of the line, any bytes)
//   s NAME VALUE              nb_set_variable (VALUE as strtod reads it)
//   g NAME                    nb_get_variable
//   i INDEX                   nb_variable_at
//   d NAME MIN MAX KIND       nb_define_function; KIND: sum, fail, nan, inf, meddle (calls the
//                             engine back while it runs, which must be refused)
//   c                         nb_clear_variables
//   a N | w N | t TEXT | m LANGUAGE | k CODE LANGUAGE
//                             the settings, the messages' language, nb_message_text
// Any other line is skipped.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "numbrel/engine.h"

namespace numbrel::fuzz {
namespace {

// What the callbacks see of the run.
struct Run {
  // Both pointers are borrowed from LLVMFuzzerTestOneInput. The Run is handed to the engine as the
  // user pointer of its callbacks, so it has to outlive the engine.
  CheckContext* Context = nullptr;
  nb_engine* Engine = nullptr;
  // Step sets this to 0 before each "e" call and ShowMessage counts it up, so it counts the boxes
  // of one evaluation.
  int Shown = 0;
};

// The range test relies on NB_STATUS_OK being the lowest status and NB_STATUS_NO_MEMORY the
// highest; a status added outside those bounds would be reported as a failure.
void ExpectStatus(const CheckContext& context, int status) {
  context.Expect(status >= NB_STATUS_OK && status <= NB_STATUS_NO_MEMORY, "a status is one of NB_STATUS_*");
}

int Sum(void* user, const double* args, int count, double* result) {
  static_cast<void>(user);
  *result = 0;
  for (int i = 0; i < count; ++i) *result += args[i];
  return 0;
}

// Returns nonzero without writing the result, so the engine must not depend on a value here.
int Fail(void*, const double*, int, double*) { return 1; }

// Claims success with a value that is not finite, which the engine has to cope with on its own.
int NotANumber(void*, const double*, int, double* result) {
  *result = std::nan("");
  return 0;
}

int Infinite(void*, const double*, int, double* result) {
  *result = HUGE_VAL;
  return 0;
}

// Calls the engine back as a careless host would; every change must be refused.
int Meddle(void* user, const double* args, int count, double* result) {
  Run& run = *static_cast<Run*>(user);
  const CheckContext& context = *run.Context;
  context.Expect(count >= 1, "a host function gets at least one argument");
  context.Expect(nb_eval(run.Engine, "1+1") == nullptr, "an evaluation inside an evaluation is refused");
  // The status must be NB_STATUS_BUSY even when the script has defined a function called
  // "meddled", so the busy test has to come before the test of the name.
  context.Expect(nb_set_variable(run.Engine, "meddled", 1) == NB_STATUS_BUSY, "a variable set while a function runs is refused");
  context.Expect(nb_clear_variables(run.Engine) == NB_STATUS_BUSY, "a clear while a function runs is refused");
  context.Expect(nb_define_function(run.Engine, "meddled", 1, 1, Sum, nullptr) == NB_STATUS_BUSY,
                 "a definition while a function runs is refused");
  *result = args[0];
  return 0;
}

void ShowMessage(void* user, const char* caption, const char* text) {
  Run& run = *static_cast<Run*>(user);
  const CheckContext& context = *run.Context;
  ++run.Shown;
  context.Expect(caption != nullptr && text != nullptr, "a message box has a caption and a text");
  const int first = nb_first_error(run.Engine);
  context.Expect(first >= 0 && first <= 9, "the error of a message box is known while it is shown");
  const std::string language = nb_messages(run.Engine);
  // Codes 0 to 9 fit one digit: in English, code 6 gives "Error number: 6". Only this prefix is
  // compared, so whatever text follows the digit is left open.
  const std::string expected = std::string(language == "en" ? "Error number: " : "错误号：") + static_cast<char>('0' + first);
  context.Expect(std::strncmp(text, expected.c_str(), expected.size()) == 0, "a message box names its error");
  context.Expect(nb_eval(run.Engine, "1") == nullptr, "an evaluation inside a message box is refused");
}

// Cuts the line at single spaces into at most count pieces, the last of which keeps its spaces: "x
// 1 2" with count 2 gives "x" and "1 2". Two spaces in a row give an empty word, and an empty line
// gives one empty word, so the result is never empty. The pieces are views into the line's text
// and must not outlive it.
std::vector<std::string_view> Words(std::string_view line, std::size_t count) {
  std::vector<std::string_view> words;
  while (!line.empty() && words.size() + 1 < count) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
  words.push_back(line);
  return words;
}

// A view need not end in a NUL, so strtol gets a copy. Text without a number reads as 0, and one
// beyond the range of long is clamped.
long ReadLong(std::string_view text) { return std::strtol(std::string(text).c_str(), nullptr, 10); }

// What holds after every call.
void CheckState(const Run& run) {
  const CheckContext& context = *run.Context;
  nb_engine* engine = run.Engine;
  const int number = nb_error_number(engine);
  const int first = nb_first_error(engine);
  context.Expect(number >= -1 && number <= 9 && first >= -1 && first <= 9, "error codes lie in -1..9");
  context.Expect((number == -1) == (first == -1), "there is a first error exactly when there is a last one");
  const char* detail = nb_error_detail(engine);
  // The detail is never null; without an error it must be the empty text.
  context.Expect(detail != nullptr && (first != -1 || *detail == '\0'), "a detail belongs to an error");
  context.Expect(nb_expression(engine) != nullptr && nb_vars_list(engine) != nullptr && nb_error_caption(engine) != nullptr,
                 "the texts are there");
  const std::size_t count = nb_variable_count(engine);
  // This runs after every script line, so the cap of 64 keeps a large table from slowing the run.
  for (std::size_t i = 0; i < count && i < 64; ++i) {
    const char* name = nullptr;
    double value = 0;
    context.Expect(nb_variable_at(engine, i, &name, &value) == NB_STATUS_OK && name != nullptr, "every variable is there");
    // Copied before the next engine call, so the check does not depend on how long the listed
    // pointer stays valid.
    const std::string kept(name);
    double read = 0;
    context.Expect(nb_get_variable(engine, kept.c_str(), &read) == NB_STATUS_OK, "a variable is found by its name");
    // Comparing bytes lets a NaN match itself and tells -0 from 0; "==" would do neither.
    context.Expect(std::memcmp(&read, &value, sizeof read) == 0, "a variable reads back as it is listed");
  }
  // The index equal to the count is the first one past the end. Null outputs must be accepted
  // here.
  context.Expect(nb_variable_at(engine, count, nullptr, nullptr) == NB_STATUS_NOT_FOUND, "the table ends where it says");
}

void Step(Run& run, std::string_view line) {
  // The C interface reads every text up to its NUL: so does the script.
  line = line.substr(0, line.find('\0'));
  const CheckContext& context = *run.Context;
  nb_engine* engine = run.Engine;
  // A command needs its letter and a space: "e" alone is skipped, while "e " evaluates the empty
  // text. "c" is the exception and counts only when it stands alone.
  if (line.size() < 2 || line[1] != ' ') {
    if (line == "c") ExpectStatus(context, nb_clear_variables(engine));
    if (line == "c") context.Expect(nb_variable_count(engine) == 0, "a clear empties the table");
    return;
  }
  const std::string_view rest = line.substr(2);
  switch (line[0]) {
    case 'e': {
      const std::string text(rest);
      run.Shown = 0;
      const char* result = nb_eval(engine, text.c_str());
      context.Expect(result != nullptr, "an evaluation gives a result text");
      context.Expect(run.Shown <= 1, "at most one message box per evaluation");
      context.Expect(run.Shown == 0 || (nb_error_show(engine) == 1 && nb_first_error(engine) >= 0),
                     "a message box only for an error, while error-show is on");
      const bool error = std::strcmp(result, "Error") == 0;
      // Checked in one direction only: an error number without the text "Error" is not a failure
      // here.
      context.Expect(!error || nb_error_number(engine) >= 0, "an Error result comes with its error");
      context.Expect(!error || nb_numeric_result(engine) == 0, "an Error result has the numeric result 0");
      break;
    }
    case 's': {
      const std::vector<std::string_view> words = Words(rest, 2);
      if (words.size() < 2) return;
      const std::string name(words[0]);
      // strtod also reads "inf" and "nan", and gives an infinity for 1e999, so values that are not
      // finite do reach the engine. Text without a number gives 0.
      const double value = std::strtod(std::string(words[1]).c_str(), nullptr);
      const int status = nb_set_variable(engine, name.c_str(), value);
      ExpectStatus(context, status);
      if (status == NB_STATUS_OK) {
        double read = 0;
        context.Expect(nb_get_variable(engine, name.c_str(), &read) == NB_STATUS_OK && read == value,
                       "a variable set reads back");
      }
      context.Expect(status != NB_STATUS_OK || std::isfinite(value), "only finite values are stored");
      break;
    }
    case 'g': {
      const std::string name(rest);
      double read = 0;
      ExpectStatus(context, nb_get_variable(engine, name.c_str(), &read));
      break;
    }
    case 'i': {
      const char* name = nullptr;
      double value = 0;
      const long index = ReadLong(rest);
      // A negative index would turn into a huge one when cast to std::size_t, so it is skipped.
      if (index < 0) return;
      const int status = nb_variable_at(engine, static_cast<std::size_t>(index), &name, &value);
      context.Expect(status == (static_cast<std::size_t>(index) < nb_variable_count(engine) ? NB_STATUS_OK : NB_STATUS_NOT_FOUND),
                     "a variable is there exactly below the count");
      break;
    }
    case 'd': {
      const std::vector<std::string_view> words = Words(rest, 4);
      if (words.size() < 4) return;
      const std::string name(words[0]);
      const std::string_view kind = words[3];
      // Any other kind means Sum. The fourth word keeps the rest of the line, so "fail x" is Sum
      // too.
      nb_function fn = kind == "fail" ? Fail : kind == "nan" ? NotANumber : kind == "inf" ? Infinite : kind == "meddle" ? Meddle : Sum;
      const int status = nb_define_function(engine, name.c_str(), static_cast<int>(ReadLong(words[1])),
                                            static_cast<int>(ReadLong(words[2])), fn, &run);
      ExpectStatus(context, status);
      if (status == NB_STATUS_OK) {
        // Once defined, the name belongs to the function, and setting a variable of that name must
        // be refused.
        context.Expect(nb_set_variable(engine, name.c_str(), 1) == NB_STATUS_FUNCTION_NAME, "a function's name is no variable's");
      }
      break;
    }
    case 'a':
      ExpectStatus(context, nb_set_approximate_bit(engine, ReadLong(rest)));
      break;
    case 'w':
      ExpectStatus(context, nb_set_error_show(engine, static_cast<int>(ReadLong(rest))));
      // Whatever number the script gave, the setting has to read back as 0 or 1.
      context.Expect(nb_error_show(engine) == 0 || nb_error_show(engine) == 1, "error-show is 0 or 1");
      break;
    case 't': {
      const std::string caption(rest);
      const int status = nb_set_error_caption(engine, caption.c_str());
      ExpectStatus(context, status);
      context.Expect(status != NB_STATUS_OK || caption == nb_error_caption(engine), "a caption set reads back");
      break;
    }
    case 'm': {
      const std::string language(rest);
      const int status = nb_set_messages(engine, language.c_str());
      context.Expect((status == NB_STATUS_OK) == (language == "en" || language == "zh"), "the languages are en and zh");
      break;
    }
    case 'k': {
      const std::vector<std::string_view> words = Words(rest, 2);
      // Words gives at least one word, so words[0] exists; a code that is no number reads as 0.
      const int code = static_cast<int>(ReadLong(words[0]));
      const std::string language(words.size() > 1 ? words[1] : "zh");
      const char* text = nb_message_text(code, language.c_str());
      const bool known = code >= -1 && code <= 9 && (language == "en" || language == "zh");
      context.Expect((text != nullptr) == known, "a message is there exactly for a code and language");
      break;
    }
    default:
      break;
  }
}

}  // namespace
}  // namespace numbrel::fuzz

// Each input gets a new engine, so no variable, function or setting carries over and a failing
// script can be replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  fuzz::CheckContext context;
  fuzz::Run run;
  run.Context = &context;
  run.Engine = nb_engine_new();
  context.Expect(run.Engine != nullptr, "an engine is made");
  nb_set_message_handler(run.Engine, fuzz::ShowMessage, &run);
  std::size_t begin = 0;
  while (begin < script.size()) {
    std::size_t end = script.find('\n', begin);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(begin, end - begin);
    // Set before the step, so that a check failing in Step, a callback or CheckState can name the
    // call.
    context.Describe([line] { return "call \"" + fuzz::Printable(line) + "\""; });
    fuzz::Step(run, line);
    fuzz::CheckState(run);
    // Steps over the newline. For "c\ne 1", begin goes 0, 2, 6 and the loop ends, as the size is
    // 5; the last line needs no newline.
    begin = end + 1;
  }
  nb_engine_free(run.Engine);
  return 0;
}
