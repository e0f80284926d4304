#include "cli/JsonProtocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "common/Unicode.h"
#include "common/SettingTable.h"

namespace numbrel::cli {
namespace {

using Request = nlohmann::json;
using Response = nlohmann::ordered_json;

// Every way a request can be refused: the code a program tests and the message a person reads.
enum class Refusal {
  NotJson,
  NotObject,
  BadOp,
  UnknownOp,
  BadExp,
  BadName,
  NoValue,
  UnknownSetting,
  BadValue,
  BadId,
  BadVars,
};

struct RefusalEntry {
  Refusal Id;
  std::string_view Code;
  // The message; for UnknownOp and UnknownSetting the name read follows in quotes, and for
  // BadValue the setting's own wording stands in its place.
  std::string_view Message;
};

// The deepest nesting of arrays and objects an id may have to be echoed ([[1]] has two levels).
constexpr std::size_t MaxIdDepth = 64;

constexpr std::array<RefusalEntry, 11> Refusals = {{
    {Refusal::NotJson, "not_json", "request is not valid JSON"},
    {Refusal::NotObject, "not_object", "request is not a JSON object"},
    {Refusal::BadOp, "bad_op", "field \"op\" is missing or not a string"},
    {Refusal::UnknownOp, "unknown_op", "unknown op"},
    {Refusal::BadExp, "bad_exp", "field \"exp\" is missing or not a string"},
    {Refusal::BadName, "bad_name", "field \"name\" is missing or not a string"},
    {Refusal::NoValue, "no_value", "field \"value\" is missing"},
    {Refusal::UnknownSetting, "unknown_setting", "unknown setting"},
    {Refusal::BadValue, "bad_value", ""},
    {Refusal::BadId, "bad_id", "field \"id\" is nested deeper than 64 levels"},
    {Refusal::BadVars, "bad_vars", "field \"vars\" is not a boolean"},
}};
static_assert(Refusals.size() == static_cast<std::size_t>(Refusal::BadVars) + 1,
              "every refusal needs its entry, in the order of Refusal");

// A refusal's reply; detail is the name read, or the setting's wording for BadValue.
Response ErrorResponse(Refusal refusal, std::string_view detail = {}) {
  const RefusalEntry& entry = Refusals[static_cast<std::size_t>(refusal)];
  std::string message(entry.Message);
  if (refusal == Refusal::BadValue) {
    message = detail;
  } else if (!detail.empty()) {
    message += " \"" + std::string(detail) + "\"";
  }
  return Response{{"error", std::move(message)}, {"code", entry.Code}};
}

// What the protocol needs of a request's text as written, found by a scan beside the parser:
// the id's text, which is echoed as it was written (a number the parser reads as a double, or
// one beyond the double range, would not come back the same), how deep the id nests, and the
// numbers beyond the double range, which JSON allows and the parser refuses.
struct RawRequest {
  bool HasId = false;
  std::string_view Id;
  std::size_t IdDepth = 0;
  std::vector<std::pair<std::size_t, std::size_t>> Overflowing;  // offset and length
};

// Returns true when the number token, which from_chars found out of range, lies beyond the
// double range (and not below it, towards 0): its decimal order is positive.
bool IsBeyondDoubleRange(std::string_view token) {
  std::size_t i = token.starts_with('-') ? 1 : 0;
  while (i < token.size() && token[i] == '0') ++i;
  long long order = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++order;
  if (order == 0 && i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && token[i] == '0') ++i, --order;
  }
  const std::size_t exponent = token.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    std::string_view digits = token.substr(exponent + 1);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    long long value = 0;
    for (const char c : digits) value = std::min<long long>(value * 10 + (c - '0'), 1LL << 40);
    order += negative ? -value : value;
  }
  return order > 0;
}

// A tokenizer of JSON text that trusts the parser for the grammar: it only has to read right
// the text the parser accepts, and to stay within its input on any other. It never recurses.
class RequestScanner {
 public:
  explicit RequestScanner(std::string_view text) : text_(text) {}

  RawRequest Scan() {
    RawRequest raw;
    SkipSpace();
    if (At('{')) {
      ++i_;
      ScanMembers(raw);
    }
    // Whatever is left (all of a request that is no object) is scanned for its numbers.
    std::size_t depth = 0;
    while (i_ < text_.size()) {
      if (!Value(raw, depth)) ++i_;
    }
    return raw;
  }

 private:
  bool At(char c) const { return i_ < text_.size() && text_[i_] == c; }

  void SkipSpace() {
    while (i_ < text_.size() &&
           (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r' || text_[i_] == '\n')) {
      ++i_;
    }
  }

  // At a quotation mark: moves past the string.
  bool String() {
    ++i_;
    while (i_ < text_.size()) {
      const char c = text_[i_++];
      if (c == '\\') {
        if (i_ >= text_.size()) return false;
        ++i_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  void Number(RawRequest& raw) {
    const std::size_t start = i_;
    while (i_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[i_]) != std::string_view::npos) ++i_;
    const std::string_view token = text_.substr(start, i_ - start);
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range && IsBeyondDoubleRange(token)) {
      raw.Overflowing.emplace_back(start, token.size());
    }
  }

  // Moves past one value, however deeply it nests; depth receives its deepest level.
  bool Value(RawRequest& raw, std::size_t& depth) {
    std::size_t level = 0;
    depth = 0;
    for (;;) {
      SkipSpace();
      if (i_ >= text_.size()) return false;
      const char c = text_[i_];
      if (c == '[' || c == '{') {
        ++i_;
        depth = std::max(depth, ++level);
        continue;
      }
      if (c == ']' || c == '}') {
        if (level == 0) return false;
        ++i_;
        --level;
      } else if (c == ',' || c == ':') {
        if (level == 0) return false;
        ++i_;
        continue;
      } else if (c == '"') {
        if (!String()) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        Number(raw);
      } else if (c >= 'a' && c <= 'z') {
        while (i_ < text_.size() && text_[i_] >= 'a' && text_[i_] <= 'z') ++i_;
      } else {
        return false;
      }
      if (level == 0) return true;
    }
  }

  // After the opening brace of the request: its members, to the closing brace.
  void ScanMembers(RawRequest& raw) {
    for (;;) {
      SkipSpace();
      if (At('}')) {
        ++i_;
        return;
      }
      if (!At('"')) return;
      const std::size_t keyStart = i_;
      if (!String()) return;
      const std::string_view key = text_.substr(keyStart, i_ - keyStart);
      SkipSpace();
      if (!At(':')) return;
      ++i_;
      SkipSpace();
      const std::size_t valueStart = i_;
      std::size_t depth = 0;
      if (!Value(raw, depth)) return;
      if (IsIdKey(key)) {
        // The parser keeps the last of repeated keys; so does the echo.
        raw.HasId = true;
        raw.Id = text_.substr(valueStart, i_ - valueStart);
        raw.IdDepth = depth;
      }
      SkipSpace();
      if (!At(',')) continue;
      ++i_;
    }
  }

  static bool IsIdKey(std::string_view key) {
    if (key == "\"id\"") return true;
    if (key.find('\\') == std::string_view::npos) return false;
    const Request decoded = Request::parse(key, nullptr, false);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == "id";
  }

  std::string_view text_;
  std::size_t i_ = 0;
};

// Returns the text with every number beyond the double range replaced by null, which the
// protocol treats as it would that number: as no string, no integer and no boolean.
std::string WithoutOverflow(std::string_view text, const RawRequest& raw) {
  std::string kept;
  std::size_t from = 0;
  for (const auto& [offset, length] : raw.Overflowing) {
    kept.append(text.substr(from, offset - from)).append("null");
    from = offset + length;
  }
  return kept.append(text.substr(from));
}

// The id's text without the white space between its tokens, so that the reply stays one line.
std::string CompactId(std::string_view id) {
  std::string compact;
  compact.reserve(id.size());
  bool inString = false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (inString) {
      compact += c;
      if (c == '\\' && i + 1 < id.size()) {
        compact += id[++i];
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
      compact += c;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      compact += c;
    }
  }
  return compact;
}

// A double as JSON: nlohmann writes it in a form that reads back bit for bit. A non-finite
// value has no JSON form and becomes null.
Response NumberValue(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

std::string Text(std::u16string_view text) { return ToUtf8(text); }

// Returns the string field name of request, or null when it is missing or not a string.
const std::string* StringField(const Request& request, const char* name) {
  const auto field = request.find(name);
  if (field == request.end() || !field->is_string()) return nullptr;
  return field->get_ptr<const std::string*>();
}

// Whether the request asks for the variable listing ("vars":true); only then does a reply carry
// it, so that replies keep their size whatever the table holds. False, with refused set, when
// "vars" is there but not a boolean.
bool WantsListing(const Request& request, bool& refused) {
  const auto field = request.find("vars");
  refused = field != request.end() && !field->is_boolean();
  return field != request.end() && field->is_boolean() && field->get<bool>();
}

Response Messages(const CapturingPresenter& presenter) {
  Response messages = Response::array();
  for (const CapturedMessage& message : presenter.Messages()) {
    messages.push_back({{"caption", Text(message.Caption)}, {"text", Text(message.Text)}});
  }
  return messages;
}

Response Eval(EngineState& engine, CapturingPresenter& presenter, const Request& request) {
  const std::string* exp = StringField(request, "exp");
  if (exp == nullptr) return ErrorResponse(Refusal::BadExp);
  bool refused = false;
  const bool listing = WantsListing(request, refused);
  if (refused) return ErrorResponse(Refusal::BadVars);
  std::u16string line = FromUtf8(*exp);
  presenter.Clear();
  const std::u16string result = engine.GetExpressionValue(line);
  Response response{{"op", "eval"},
                    {"result", Text(result)},
                    {"exp", Text(line)},
                    {"numerical_result", NumberValue(engine.NumericalResult())},
                    {"error_captured", engine.ErrorCaptured()},
                    {"error_number", engine.ErrorNumber()},
                    {"first_error", engine.FirstErrorCode()},
                    {"error_detail", Text(engine.ErrorDetail())}};
  if (listing) response["vars_list"] = Text(engine.VarsList());
  response["messages"] = Messages(presenter);
  return response;
}

// The listing as the last evaluation left it (VarsList): what the table held then.
Response Vars(const EngineState& engine) {
  return Response{{"op", "vars"}, {"vars_list", Text(engine.VarsList())}};
}

Response Clear(EngineState& engine) {
  engine.ClearVarList();
  return Response{{"op", "clear"}, {"ok", true}};
}

Response Get(const EngineState& engine, const Request& request) {
  const std::string* name = StringField(request, "name");
  if (name == nullptr) return ErrorResponse(Refusal::BadName);
  return Response{{"op", "get"}, {"value", Text(engine.GetVariableValue(FromUtf8(*name)))}};
}

// Reads an integer JSON value that fits 32 bits.
bool ReadInt32(const Request& value, std::int32_t& out) {
  constexpr std::int64_t Low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t High = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(High)) return false;
  } else if (!value.is_number_integer()) {
    return false;
  }
  const std::int64_t wide = value.get<std::int64_t>();
  if (wide < Low || wide > High) return false;
  out = static_cast<std::int32_t>(wide);
  return true;
}

Response SetOk(Response readBack) {
  return Response{{"op", "set"}, {"ok", true}, {"value", std::move(readBack)}};
}

Response SetRefused(Setting setting) {
  return ErrorResponse(Refusal::BadValue, InfoOf(setting).Problem);
}

// A value of the setting's own JSON type, or a string read as the tool reads an option's text.
std::optional<SettingValue> ValueOf(Setting setting, const Request& value) {
  if (value.is_string()) return ReadSettingText(setting, value.get_ref<const std::string&>());
  switch (InfoOf(setting).Type) {
    case SettingType::Int32:
      if (std::int32_t number = 0; ReadInt32(value, number)) return SettingValue(number);
      return std::nullopt;
    case SettingType::Boolean:
      if (value.is_boolean()) return SettingValue(value.get<bool>());
      return std::nullopt;
    case SettingType::Text: return std::nullopt;
  }
  return std::nullopt;
}

// The JSON form of a setting's value: a number, a Boolean or a string.
Response JsonOf(const SettingValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  return Text(std::get<std::u16string>(value));
}

Response Set(EngineState& engine, const Request& request) {
  const std::string* name = StringField(request, "name");
  if (name == nullptr) return ErrorResponse(Refusal::BadName);
  const auto value = request.find("value");
  if (value == request.end()) return ErrorResponse(Refusal::NoValue);
  for (const SettingInfo& entry : SettingTable) {
    if (*name != entry.PropertyUtf8) continue;
    const std::optional<SettingValue> read = ValueOf(entry.Id, *value);
    if (!read) return SetRefused(entry.Id);
    ApplySetting(engine, entry.Id, *read);
    return SetOk(JsonOf(SettingOf(engine, entry.Id)));
  }
  return ErrorResponse(Refusal::UnknownSetting, *name);
}

Response Props(const EngineState& engine, const Request& request) {
  bool refused = false;
  const bool listing = WantsListing(request, refused);
  if (refused) return ErrorResponse(Refusal::BadVars);
  Response response{{"op", "props"}};
  // The settings in the order of the control's properties.
  for (const Setting setting : {Setting::ErrorShowEnabled, Setting::ErrorWindowCaption, Setting::ApproximateBit}) {
    response[std::string(InfoOf(setting).PropertyUtf8)] = JsonOf(SettingOf(engine, setting));
  }
  response["NumericalResult"] = NumberValue(engine.NumericalResult());
  if (listing) response["VarsList"] = Text(engine.VarsList());
  response["ErrorCaptured"] = engine.ErrorCaptured();
  response["ErrorNumber"] = engine.ErrorNumber();
  return response;
}

Response Dispatch(EngineState& engine, CapturingPresenter& presenter, const Request& request) {
  if (!request.is_object()) return ErrorResponse(Refusal::NotObject);
  const std::string* op = StringField(request, "op");
  if (op == nullptr) return ErrorResponse(Refusal::BadOp);
  if (*op == "eval") return Eval(engine, presenter, request);
  if (*op == "clear") return Clear(engine);
  if (*op == "get") return Get(engine, request);
  if (*op == "set") return Set(engine, request);
  if (*op == "props") return Props(engine, request);
  if (*op == "vars") return Vars(engine);
  return ErrorResponse(Refusal::UnknownOp, *op);
}

// Gives a refusal the request's op where it could be read.
void Label(const Request& request, Response& response) {
  const std::string* op = StringField(request, "op");
  if (op != nullptr && !response.contains("op")) {
    Response labelled{{"op", *op}};
    labelled.update(response);
    response = std::move(labelled);
  }
}

}  // namespace

JsonSession::JsonSession(EngineState& engine) : engine_(engine) {
  engine_.SetPresenter(&presenter_);
}

JsonSession::~JsonSession() { engine_.SetPresenter(nullptr); }

std::string JsonSession::Respond(std::string_view request) {
  // The parser takes a NUL byte for the end of its input, but JSON allows no raw NUL anywhere.
  const bool hasNul = request.find('\0') != std::string_view::npos;
  const RawRequest raw = hasNul ? RawRequest{} : RequestScanner(request).Scan();
  const Request parsed = hasNul ? Request(Request::value_t::discarded)
                         : raw.Overflowing.empty()
                             ? Request::parse(request, nullptr, false)
                             : Request::parse(WithoutOverflow(request, raw), nullptr, false);
  // The id is echoed from the request's text, never copied as a value: only its depth is
  // bounded, and a refused id is not echoed.
  const bool hasId = parsed.is_object() && parsed.contains("id");
  const bool idFits = hasId && raw.HasId && raw.IdDepth <= MaxIdDepth;
  Response response = parsed.is_discarded()  ? ErrorResponse(Refusal::NotJson)
                      : hasId && !idFits     ? ErrorResponse(Refusal::BadId)
                                             : Dispatch(engine_, presenter_, parsed);
  if (parsed.is_object()) Label(parsed, response);
  std::string reply = response.dump(-1, ' ', false, Response::error_handler_t::replace);
  if (idFits) reply.insert(reply.size() - 1, ",\"id\":" + CompactId(raw.Id));
  return reply;
}

std::string WithoutOverflowingNumbers(std::string_view json) {
  return WithoutOverflow(json, RequestScanner(json).Scan());
}

bool IsBlankRequest(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace numbrel::cli
