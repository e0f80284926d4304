// Fuzz target of the --jsonl request parser: every LF-separated line of the input is one
// request to a JsonSession. Each response must be one line of valid UTF-8 holding a JSON
// object with "op" or with "error" and its "code"; an eval response must describe a consistent
// error state; an error response must leave the engine as it was; and a second session on a
// fresh engine must answer the same lines with the same responses.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/JsonProtocol.h"
#include "common/Unicode.h"
#include "engine/EngineState.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFunctions.h"

namespace numbrel::fuzz {
namespace {

using Json = nlohmann::json;

// What a host can observe of an engine, for "an error response changes nothing".
std::string Snapshot(const EngineState& engine) {
  return std::to_string(std::bit_cast<std::uint64_t>(engine.NumericalResult())) + "|" +
         std::to_string(engine.ErrorNumber()) + "|" + std::to_string(engine.ApproximateBit()) + "|" +
         (engine.ErrorShowEnabled() ? "1|" : "0|") + ToUtf8(engine.ErrorWindowCaption()) + "|" +
         std::to_string(engine.VariableCount()) + "|" + ToUtf8(engine.VarsList());
}

bool IsTextField(const Json& response, const char* name) {
  const auto field = response.find(name);
  return field != response.end() && field->is_string();
}

void CheckEvalResponse(const Json& response, const CheckContext& context) {
  for (const char* name : {"result", "exp"}) context.Expect(IsTextField(response, name), "eval texts are strings");
  const auto number = response.find("numerical_result");
  context.Expect(number != response.end() && number->is_number(), "numerical_result is a number");
  const auto captured = response.find("error_captured");
  const auto code = response.find("error_number");
  context.Expect(captured != response.end() && captured->is_boolean(), "error_captured is a boolean");
  context.Expect(code != response.end() && code->is_number_integer(), "error_number is an integer");
  const auto value = code->get<std::int64_t>();
  context.Expect(value >= -1 && value <= 9 && (value == -1) == !captured->get<bool>(),
                 "error_number lies in -1..9 and is -1 exactly when no error is captured");
  const auto messages = response.find("messages");
  context.Expect(messages != response.end() && messages->is_array() && messages->size() <= 1,
                 "an eval reports at most one message box");
}

// Checks one response and returns its parsed form.
Json CheckResponse(std::string_view response, const CheckContext& context) {
  context.Expect(response.find_first_of("\r\n") == std::string_view::npos, "a response is one line");
  std::u16string decoded;
  context.Expect(TryFromUtf8(response, decoded), "a response is valid UTF-8");
  // An echoed id may hold a number beyond the double range, which the parser refuses.
  const Json parsed = Json::parse(cli::WithoutOverflowingNumbers(response), nullptr, false);
  context.Expect(!parsed.is_discarded() && parsed.is_object(), "a response is a JSON object");
  const bool isError = IsTextField(parsed, "error");
  context.Expect(isError || IsTextField(parsed, "op"), "a response has \"op\" or \"error\"");
  context.Expect(isError == IsTextField(parsed, "code"), "an error, and only an error, has a code");
  if (!isError && parsed["op"] == "eval") CheckEvalResponse(parsed, context);
  return parsed;
}

class SessionRunner {
 public:
  std::vector<std::string> Run(std::string_view input) {
    std::vector<std::string> responses;
    while (true) {
      const std::size_t end = input.find('\n');
      responses.push_back(Answer(input.substr(0, end)));
      if (end == std::string_view::npos) return responses;
      input.remove_prefix(end + 1);
    }
  }

 private:
  std::string Answer(std::string_view request) {
    context_.Describe([request] { return "request \"" + Printable(request) + "\""; });
    const std::string before = Snapshot(engine_);
    std::string response = session_.Respond(request);
    const Json parsed = CheckResponse(response, context_);
    if (parsed.contains("error")) context_.Expect(Snapshot(engine_) == before, "an error response leaves the engine as it was");
    return response;
  }

  CheckContext context_;
  EngineState engine_{FuzzFunctions()};
  cli::JsonSession session_{engine_};
};

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> first = SessionRunner().Run(input);
  const std::vector<std::string> second = SessionRunner().Run(input);
  if (first != second) {
    CheckContext context;
    context.Describe("input \"" + Printable(input) + "\"");
    context.Fail("two fresh sessions give the same responses to the same requests");
  }
  return 0;
}
