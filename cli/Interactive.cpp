#include "cli/Interactive.h"

#include <editline/readline.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/Session.h"

namespace numbrel::cli {
namespace {

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

}  // namespace

ExitStatus RunInteractive(EngineState& engine, const Streams& streams) {
  // The line editor needs the terminal's character set to edit multi-byte characters; only the
  // character classes follow the locale, so numbers keep their "." everywhere.
  std::setlocale(LC_CTYPE, "");
  using_history();
  Session session(engine, streams.Results);
  const std::string prompt(SessionPrompt);
  bool goOn = true;
  while (goOn) {
    std::unique_ptr<char, FreeLine> line(readline(prompt.c_str()));
    if (line == nullptr) break;
    if (line.get()[0] != '\0') add_history(line.get());
    goOn = session.HandleLine(line.get());
    if (!streams.Results.Flush()) break;
  }
  if (goOn) streams.Results.WriteLine("");  // end of input: leave the shell on a fresh line
  clear_history();
  return FinishRun(ExitStatus::Success, streams);
}

}  // namespace numbrel::cli
