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

// The signal that asked the session to end (SIGHUP: the terminal was closed; SIGTERM), or 0.
volatile std::sig_atomic_t EndSignal = 0;

extern "C" void MarkEnd(int signal) { EndSignal = signal; }

// Makes SIGHUP and SIGTERM end the session the way Ctrl-D does, its history saved, instead of
// ending the process where it stands: the editor's read returns (EINTR), and the session ends
// after the evaluation under way.
void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = MarkEnd;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns at once
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Ends the process by the signal that ended the session, once its history is saved, so that
// the parent learns how it ended.
void EndBySignal() {
  const int signal = EndSignal;
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Reads one byte typed at the terminal; -1 at its end, or once Ctrl-C has been pressed. A
// Ctrl-C that comes after the prompt is written but before the wait begins is not lost: the
// mark is read with SIGINT held, and ppoll lets it in only while it waits.
int ReadTypedByte() {
  const InterruptHeld held;
  for (;;) {
    if (InterruptArrived != 0 || EndSignal != 0) return -1;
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
  CatchEndSignals();
  const std::string historyPath = HistoryPath();
  const HistoryLoad history = LoadHistory(historyPath);
  // A history that cannot be read is said once and left alone: this session's lines are not
  // saved over it.
  if (!history.Problem.empty()) {
    ReportError(streams.Diagnostics, history.Problem + "; this session's lines will not be saved");
  }
  for (const std::string& entry : history.Entries) add_history(entry.c_str());
  std::vector<std::string> typed;  // this session's entries, added to the file at its end
  Session session(engine, streams.Results);
  const std::string prompt(SessionPrompt);
  bool goOn = true;
  while (goOn && EndSignal == 0) {
    Typed().ForgetInvalid();
    InterruptArrived = 0;  // a Ctrl-C during the last evaluation cancels no line yet to be typed
    std::unique_ptr<char, FreeLine> line(readline(prompt.c_str()));
    if (EndSignal != 0) break;  // a line cut short by the signal is not evaluated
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
  // End of input: leave the shell on a fresh line.
  if (goOn && EndSignal == 0) streams.Results.WriteLine("");
  if (history.Problem.empty()) {
    if (const std::string problem = AppendHistory(historyPath, typed); !problem.empty()) {
      ReportError(streams.Diagnostics, "the history was not saved: " + problem);
    }
  }
  clear_history();
  const ExitStatus status = FinishRun(ExitStatus::Success, streams);
  EndBySignal();
  return status;
}

}  // namespace numbrel::cli
