#pragma once
// The non-interactive ways the tool runs: sheets, one-off expressions and the JSON protocol.

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "cli/Output.h"
#include "cli/Presenters.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// The exit status of the tool.
enum class ExitStatus : int {
  /// Every line evaluated without error.
  Success = 0,
  /// A result was "Error", or a blank line was refused.
  EvaluationError = 1,
  /// A usage error, or input that could not be read or decoded, or output that failed.
  Failure = 2,
  /// Ctrl-C ended a sheet run; the results computed before it were written.
  Interrupted = 130,
};

/// Where a run writes: results to Results, diagnostics (prefixed "numbrel: ") to Diagnostics.
/// Boxes, when not null, is the presenter of the engine's message boxes, told the place (file
/// and line, or -e and position) of each evaluation.
struct Streams {
  Output& Results;
  std::FILE* Diagnostics;
  StreamPresenter* Boxes = nullptr;
};

/// Writes "numbrel: " + message + LF to diagnostics.
void ReportError(std::FILE* diagnostics, std::string_view message);

/// Evaluates the sheets named by files in order (standard input for "-" and when files is
/// empty) with one engine whose variables carry from line to line and from file to file, and
/// writes every output line; then, when showVars is set, the variable listing. All files are
/// checked first, without being opened (a FIFO loses nothing), so that a missing or unreadable
/// one ends the run before any output. A line with a NUL byte or invalid UTF-8 and a read error end the run at that line with Failure,
/// naming the file and line; the lines before it stay written. The sheets are read in encoding
/// (an iconv name; UTF-8 when empty): their bytes are turned into UTF-8 first, then split into
/// lines.
ExitStatus RunSheets(EngineState& engine, std::span<const std::string> files, bool showVars,
                     const std::string& encoding, const Streams& streams);

/// Evaluates each expression and writes only its result, one per line; then, when showVars is
/// set, the variable listing.
ExitStatus RunExpressions(EngineState& engine, std::span<const std::string> expressions,
                          bool showVars, const Streams& streams);

/// Answers the protocol requests read from input, one response line each, flushed after each.
/// A request line longer than MaxSheetLineBytes ends the session with Failure as soon as it
/// passes that size, reported on diagnostics.
ExitStatus RunJsonl(EngineState& engine, std::FILE* input, const Streams& streams);

/// Ends a run: flushes the results and turns an output failure into its exit status. A closed
/// pipe ends quietly with the status earned so far; any other failure is reported as Failure.
ExitStatus FinishRun(ExitStatus status, const Streams& streams);

}  // namespace numbrel::cli
