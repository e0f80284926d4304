#include "cli/Interactive.h"

#include <editline/readline.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/History.h"
#include "cli/Interrupt.h"
#include "cli/Session.h"
#include "cli/TypedInput.h"

namespace numbrel::cli {
namespace {

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

// Holds SIGINT back while it lives, so that a Ctrl-C can arrive only where it is looked for.
class InterruptHeld {
 public:
  InterruptHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  InterruptHeld(const InterruptHeld&) = delete;
  InterruptHeld& operator=(const InterruptHeld&) = delete;
  const sigset_t& Before() const { return before_; }

 private:
  sigset_t before_;
};

// Reads one byte typed at the terminal; -1 at its end, or once Ctrl-C has been pressed. A
// Ctrl-C that comes after the prompt is written but before the wait begins is not lost: the
// mark is read with SIGINT held, and ppoll lets it in only while it waits.
int ReadTypedByte() {
  const InterruptHeld held;
  for (;;) {
    if (InterruptArrived != 0) return -1;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::ppoll(&input, 1, nullptr, &held.Before()) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    unsigned char byte = 0;
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count == 1) return byte;
    if (count == 0 || errno != EINTR) return -1;
  }
}

TypedInput& Typed() {
  static TypedInput typed(ReadTypedByte);
  return typed;
}

// The line editor reads whole characters through here, so that bytes that are no UTF-8 are
// seen (the editor itself would drop them without a word).
int ReadTypedCharacter(FILE*) { return Typed().Next(); }

}  // namespace

ExitStatus RunInteractive(EngineState& engine, const Streams& streams) {
  // The line editor needs the terminal's character set to edit multi-byte characters; only the
  // character classes follow the locale, so numbers keep their "." everywhere.
  std::setlocale(LC_CTYPE, "");
  // The editor takes its reader when it starts, which using_history does.
  rl_getc_function = ReadTypedCharacter;
  using_history();
  // Ctrl-C only marks the line as cancelled: the editor's read returns, and a new prompt is
  // given, as shells do.
  rl_catch_signals = 0;
  CatchInterrupt();
  const std::string historyPath = HistoryPath();
  for (const std::string& entry : LoadHistory(historyPath)) add_history(entry.c_str());
  std::vector<std::string> typed;  // this session's entries, added to the file at its end
  Session session(engine, streams.Results);
  const std::string prompt(SessionPrompt);
  bool goOn = true;
  while (goOn) {
    Typed().ForgetInvalid();
    InterruptArrived = 0;  // a Ctrl-C during the last evaluation cancels no line yet to be typed
    std::unique_ptr<char, FreeLine> line(readline(prompt.c_str()));
    if (InterruptArrived != 0) {
      InterruptArrived = 0;
      streams.Results.WriteLine("");
      continue;
    }
    if (line == nullptr) break;
    if (Typed().SawInvalid()) {
      streams.Results.WriteLine(InvalidTypedLine);
      continue;
    }
    if (line.get()[0] != '\0') {
      add_history(line.get());
      typed.emplace_back(line.get());
    }
    goOn = session.HandleLine(line.get());
    if (!streams.Results.Flush()) break;
  }
  if (goOn) streams.Results.WriteLine("");  // end of input: leave the shell on a fresh line
  AppendHistory(historyPath, typed);
  clear_history();
  return FinishRun(ExitStatus::Success, streams);
}

}  // namespace numbrel::cli
