#include "cli/JsonProtocol.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

using Request = nlohmann::json;
using Response = nlohmann::ordered_json;

Response ErrorResponse(std::string what) { return Response{{"error", std::move(what)}}; }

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

std::string MissingString(const char* name) {
  return std::string("field \"") + name + "\" is missing or not a string";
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
  if (exp == nullptr) return ErrorResponse(MissingString("exp"));
  std::u16string line = FromUtf8(*exp);
  presenter.Clear();
  const std::u16string result = engine.GetExpressionValue(line);
  return Response{{"op", "eval"},
                  {"result", Text(result)},
                  {"exp", Text(line)},
                  {"numerical_result", NumberValue(engine.NumericalResult())},
                  {"error_captured", engine.ErrorCaptured()},
                  {"error_number", engine.ErrorNumber()},
                  {"vars_list", Text(engine.VarsList())},
                  {"messages", Messages(presenter)}};
}

Response Clear(EngineState& engine) {
  engine.ClearVarList();
  return Response{{"op", "clear"}, {"ok", true}};
}

Response Get(const EngineState& engine, const Request& request) {
  const std::string* name = StringField(request, "name");
  if (name == nullptr) return ErrorResponse(MissingString("name"));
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

Response SetApproximateBit(EngineState& engine, const Request& value) {
  std::int32_t places = 0;
  if (!ReadInt32(value, places)) return ErrorResponse("ApproximateBit needs a 32-bit integer");
  engine.SetApproximateBit(places);
  return SetOk(engine.ApproximateBit());
}

Response SetErrorShowEnabled(EngineState& engine, const Request& value) {
  if (!value.is_boolean()) return ErrorResponse("ErrorShowEnabled needs a boolean");
  engine.SetErrorShowEnabled(value.get<bool>());
  return SetOk(engine.ErrorShowEnabled());
}

Response SetErrorWindowCaption(EngineState& engine, const Request& value) {
  if (!value.is_string()) return ErrorResponse("ErrorWindowCaption needs a string");
  engine.SetErrorWindowCaption(CaptionForPut(FromUtf8(value.get_ref<const std::string&>())));
  return SetOk(Text(engine.ErrorWindowCaption()));
}

Response Set(EngineState& engine, const Request& request) {
  const std::string* name = StringField(request, "name");
  if (name == nullptr) return ErrorResponse(MissingString("name"));
  const auto value = request.find("value");
  if (value == request.end()) return ErrorResponse("field \"value\" is missing");
  if (*name == "ApproximateBit") return SetApproximateBit(engine, *value);
  if (*name == "ErrorShowEnabled") return SetErrorShowEnabled(engine, *value);
  if (*name == "ErrorWindowCaption") return SetErrorWindowCaption(engine, *value);
  return ErrorResponse("unknown setting \"" + *name + "\"");
}

Response Props(const EngineState& engine) {
  return Response{{"op", "props"},
                  {"ErrorShowEnabled", engine.ErrorShowEnabled()},
                  {"ErrorWindowCaption", Text(engine.ErrorWindowCaption())},
                  {"ApproximateBit", engine.ApproximateBit()},
                  {"NumericalResult", NumberValue(engine.NumericalResult())},
                  {"VarsList", Text(engine.VarsList())},
                  {"ErrorCaptured", engine.ErrorCaptured()},
                  {"ErrorNumber", engine.ErrorNumber()}};
}

Response Dispatch(EngineState& engine, CapturingPresenter& presenter, const Request& request) {
  if (!request.is_object()) return ErrorResponse("request is not a JSON object");
  const std::string* op = StringField(request, "op");
  if (op == nullptr) return ErrorResponse(MissingString("op"));
  if (*op == "eval") return Eval(engine, presenter, request);
  if (*op == "clear") return Clear(engine);
  if (*op == "get") return Get(engine, request);
  if (*op == "set") return Set(engine, request);
  if (*op == "props") return Props(engine);
  return ErrorResponse("unknown op \"" + *op + "\"");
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
  const Response response = parsed.is_discarded() ? ErrorResponse("request is not valid JSON")
                                                  : Dispatch(engine_, presenter_, parsed);
  return response.dump(-1, ' ', false, Response::error_handler_t::replace);
}

bool IsBlankRequest(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace numbrel::cli
