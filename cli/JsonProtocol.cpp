#include "cli/JsonProtocol.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/Unicode.h"
#include "engine/SettingTable.h"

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
  BadVars,
};

struct RefusalEntry {
  Refusal Id;
  std::string_view Code;
  // The message; for UnknownOp and UnknownSetting the name read follows in quotes, and for
  // BadValue the setting's own wording stands in its place.
  std::string_view Message;
};

constexpr std::array<RefusalEntry, 10> Refusals = {{
    {Refusal::NotJson, "not_json", "request is not valid JSON"},
    {Refusal::NotObject, "not_object", "request is not a JSON object"},
    {Refusal::BadOp, "bad_op", "field \"op\" is missing or not a string"},
    {Refusal::UnknownOp, "unknown_op", "unknown op"},
    {Refusal::BadExp, "bad_exp", "field \"exp\" is missing or not a string"},
    {Refusal::BadName, "bad_name", "field \"name\" is missing or not a string"},
    {Refusal::NoValue, "no_value", "field \"value\" is missing"},
    {Refusal::UnknownSetting, "unknown_setting", "unknown setting"},
    {Refusal::BadValue, "bad_value", ""},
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
                    {"error_number", engine.ErrorNumber()}};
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
bool ApplyValue(EngineState& engine, Setting setting, const Request& value) {
  if (value.is_string()) return ApplySettingText(engine, setting, value.get_ref<const std::string&>());
  switch (InfoOf(setting).Type) {
    case SettingType::Int32: {
      std::int32_t places = 0;
      const bool read = ReadInt32(value, places);
      if (read) engine.SetApproximateBit(places);
      return read;
    }
    case SettingType::Boolean:
      if (value.is_boolean()) engine.SetErrorShowEnabled(value.get<bool>());
      return value.is_boolean();
    case SettingType::Text: return false;
  }
  return false;
}

Response ReadBack(const EngineState& engine, Setting setting) {
  switch (setting) {
    case Setting::ApproximateBit: return SetOk(engine.ApproximateBit());
    case Setting::ErrorShowEnabled: return SetOk(engine.ErrorShowEnabled());
    case Setting::ErrorWindowCaption: return SetOk(Text(engine.ErrorWindowCaption()));
  }
  return SetOk(nullptr);
}

Response Set(EngineState& engine, const Request& request) {
  const std::string* name = StringField(request, "name");
  if (name == nullptr) return ErrorResponse(Refusal::BadName);
  const auto value = request.find("value");
  if (value == request.end()) return ErrorResponse(Refusal::NoValue);
  for (const SettingInfo& entry : SettingTable) {
    if (*name != entry.PropertyUtf8) continue;
    if (!ApplyValue(engine, entry.Id, *value)) return SetRefused(entry.Id);
    return ReadBack(engine, entry.Id);
  }
  return ErrorResponse(Refusal::UnknownSetting, *name);
}

Response Props(const EngineState& engine, const Request& request) {
  bool refused = false;
  const bool listing = WantsListing(request, refused);
  if (refused) return ErrorResponse(Refusal::BadVars);
  Response response{{"op", "props"},
                    {"ErrorShowEnabled", engine.ErrorShowEnabled()},
                    {"ErrorWindowCaption", Text(engine.ErrorWindowCaption())},
                    {"ApproximateBit", engine.ApproximateBit()},
                    {"NumericalResult", NumberValue(engine.NumericalResult())}};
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

// Gives a refusal the request's op where it could be read, and any reply the request's id.
void Label(const Request& request, Response& response) {
  const std::string* op = StringField(request, "op");
  if (op != nullptr && !response.contains("op")) {
    Response labelled{{"op", *op}};
    labelled.update(response);
    response = std::move(labelled);
  }
  const auto id = request.find("id");
  if (id != request.end()) response["id"] = Response(*id);
}

}  // namespace

JsonSession::JsonSession(EngineState& engine) : engine_(engine) {
  engine_.SetPresenter(&presenter_);
}

JsonSession::~JsonSession() { engine_.SetPresenter(nullptr); }

std::string JsonSession::Respond(std::string_view request) {
  // The parser takes a NUL byte for the end of its input, but JSON allows no raw NUL anywhere.
  const bool hasNul = request.find('\0') != std::string_view::npos;
  const Request parsed =
      hasNul ? Request(Request::value_t::discarded) : Request::parse(request, nullptr, false);
  Response response = parsed.is_discarded() ? ErrorResponse(Refusal::NotJson)
                                            : Dispatch(engine_, presenter_, parsed);
  if (parsed.is_object()) Label(parsed, response);
  return response.dump(-1, ' ', false, Response::error_handler_t::replace);
}

bool IsBlankRequest(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace numbrel::cli
