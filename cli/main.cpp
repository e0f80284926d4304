// The command-line tool numbrel: sheets, one-off expressions, an interactive session and the
// JSON protocol over one engine.

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Encoding.h"
#include "cli/Interactive.h"
#include "cli/ManualText.h"
#include "cli/Modes.h"
#include "cli/Options.h"
#include "cli/Platform.h"
#include "cli/Presenters.h"
#include "engine/EngineState.h"
#include "functions/Functions.h"

namespace {

using numbrel::cli::ExitStatus;

ExitStatus Run(numbrel::EngineState& engine, const numbrel::cli::Options& options,
               const numbrel::cli::Streams& streams) {
  if (options.Jsonl) return numbrel::cli::RunJsonl(engine, stdin, streams);
  if (!options.Expressions.empty()) {
    return numbrel::cli::RunExpressions(engine, options.Expressions, options.ShowVars, streams);
  }
  if (options.Files.empty() && numbrel::cli::IsTerminal(0)) {
    return numbrel::cli::RunInteractive(engine, streams);
  }
  return numbrel::cli::RunSheets(engine, options.Files, options.ShowVars, options.Encoding, streams);
}

}  // namespace

int RunMain(int argc, char** argv);

int main(int argc, char** argv) {
  try {
    return RunMain(argc, argv);
  } catch (const std::bad_alloc&) {
    numbrel::cli::ReportError(stderr, "out of memory");
    return static_cast<int>(ExitStatus::Failure);
  }
}

int RunMain(int argc, char** argv) {
  numbrel::cli::PrepareStandardStreams();
  const std::vector<std::string> arguments = numbrel::cli::CommandLineArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  numbrel::cli::ParsedCommandLine parsed = numbrel::cli::ParseCommandLine(args);
  if (parsed.Error.empty()) {
    parsed.Error = numbrel::cli::ApplyMessagesVariable(parsed.Values, std::getenv("NUMBREL_MESSAGES"));
  }
  // The encoder, when the results are converted, outlives the results that use it.
  std::optional<numbrel::cli::Encoder> encoder;
  // A terminal sees each line at once; a file or pipe gets the results in large blocks.
  numbrel::cli::Output results(stdout, !numbrel::cli::IsTerminal(1));
  const numbrel::cli::Streams streams{results, stderr};
  if (!parsed.Error.empty()) {
    numbrel::cli::ReportError(stderr,
                              parsed.Error + "\nTry 'numbrel --help' for more information.");
    return static_cast<int>(ExitStatus::Failure);
  }
  const numbrel::cli::Options& options = parsed.Values;
  if (options.Help || options.Version || options.Language) {
    results.Write(options.Help       ? numbrel::cli::HelpText()
                  : options.Language ? std::string(numbrel::cli::manual::LanguageText())
                                     : numbrel::cli::VersionText());
    return static_cast<int>(numbrel::cli::FinishRun(ExitStatus::Success, streams));
  }
  if (!options.Encoding.empty()) results.SetEncoder(&encoder.emplace(options.Encoding));
  numbrel::cli::StreamPresenter presenter(stderr, &results);
  numbrel::EngineState engine(&numbrel::StandardFunctions(), &presenter);
  presenter.SetEngine(&engine);
  numbrel::cli::ApplySettings(options, engine);
  const numbrel::cli::Streams placed{results, stderr, &presenter};
  return static_cast<int>(Run(engine, options, placed));
}
