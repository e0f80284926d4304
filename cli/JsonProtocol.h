#pragma once
// The machine protocol of --jsonl: one JSON request object per line in, one JSON response
// object per line out.

#include <string>
#include <string_view>

#include "cli/Presenters.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// Answers protocol requests with one engine. While the session lives, the engine's message
/// boxes are captured and reported in the "messages" of the eval response instead of shown.
///
/// Requests and their responses:
/// - {"op":"eval","exp":S}: {"op":"eval","result","exp","numerical_result","error_captured",
///   "error_number","first_error","error_detail","messages":[{"caption","text"}]}; with
///   "vars":true also "vars_list" (after "error_detail"). "error_number" is the evaluation's
///   last error (the control's ErrorNumber), "first_error" its first (the one the message box
///   shows), -1 for none; "error_detail" the text at which the first was raised, or "".
/// - {"op":"vars"}: {"op":"vars","vars_list":S}, the listing as the last evaluation left it.
/// - {"op":"clear"}: {"op":"clear","ok":true}
/// - {"op":"get","name":S}: {"op":"get","value":S}
/// - {"op":"set","name":P,"value":V}: {"op":"set","ok":true,"value":V_read_back}
/// - {"op":"props"}: the three settings and the read-only values by property name, VarsList
///   only with "vars":true.
/// Only a request that asks for it carries the listing, so that a reply's size does not grow
/// with the variable table.
/// Anything else gives {"error":"..."} and leaves the engine untouched. Fields beyond those
/// named are ignored. A request's "id" ends its reply as it was written (white space between
/// its tokens left out); an id nested deeper than 64 levels is refused (bad_id).
///
/// Numbers are written in a form that reads back to the same double; texts are the engine's
/// texts in UTF-8 with control characters escaped (a lone surrogate, which valid input cannot
/// produce, would be written as U+FFFD).
class JsonSession {
 public:
  explicit JsonSession(EngineState& engine);
  ~JsonSession();
  JsonSession(const JsonSession&) = delete;
  JsonSession& operator=(const JsonSession&) = delete;

  /// Returns the response to one request line, without a line end.
  std::string Respond(std::string_view request);

 private:
  EngineState& engine_;
  CapturingPresenter presenter_;
};

/// Returns json with every number beyond the double range (valid JSON, such as 1e999) replaced
/// by null, so that a reader built on the same parser, which refuses such numbers, reads a
/// request or a reply (whose echoed id may hold one).
std::string WithoutOverflowingNumbers(std::string_view json);

/// Returns true for a line the protocol skips: empty or JSON white space only.
bool IsBlankRequest(std::string_view line);

}  // namespace numbrel::cli
