// The interactive session on Windows: a plain line reader, since the line-editing library is
// not there. The console reads whole lines itself (with its own editing keys and, for this
// process, its own history); they arrive as UTF-16 through ReadConsoleW, so Chinese typed in any
// code page reaches the engine unchanged. The lines typed are still added to the history file,
// also when the console is closed, the user logs off or the system shuts down.

#include <windows.h>

#include <string>
#include <vector>

#include "cli/ConsoleClose.h"
#include "cli/History.h"
#include "cli/Interactive.h"
#include "cli/Interrupt.h"
#include "cli/Platform.h"
#include "cli/Session.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

enum class TypedLine { Line, Cancelled, End };

constexpr wchar_t EndOfInput = 0x1A;  // Ctrl-Z, the console's end of input

// Reads one line from the console into line (UTF-8, without its line end).
TypedLine ReadConsoleLine(HANDLE console, std::string& line) {
  std::u16string units;
  for (;;) {
    wchar_t buffer[512];
    DWORD count = 0;
    BOOL read = FALSE;
    {
      const CancellableRead cancellable;
      if (ConsoleClosing()) return TypedLine::End;
      read = ReadConsoleW(console, buffer, 512, &count, nullptr);
    }
    // A line cut short by the console's close is not evaluated.
    if (ConsoleClosing()) return TypedLine::End;
    if (InterruptArrived != 0) return TypedLine::Cancelled;
    if (read == 0) return units.empty() ? TypedLine::End : TypedLine::Line;
    if (count == 0) {
      // Ctrl-C ends the read with nothing read; its handler may not have run yet.
      if (GetLastError() == ERROR_OPERATION_ABORTED) return TypedLine::Cancelled;
      return units.empty() ? TypedLine::End : TypedLine::Line;
    }
    units.append(reinterpret_cast<const char16_t*>(buffer), count);
    if (!units.empty() && units.back() == u'\n') break;
  }
  while (!units.empty() && (units.back() == u'\n' || units.back() == u'\r')) units.pop_back();
  if (!units.empty() && units.front() == EndOfInput) return TypedLine::End;
  line = ToUtf8(units);
  return TypedLine::Line;
}

// Reads one line of UTF-8 bytes from standard input when it is no console.
TypedLine ReadByteLine(std::string& line) {
  line.clear();
  for (;;) {
    char byte = 0;
    ssize_t count = 0;
    {
      const CancellableRead cancellable;
      if (ConsoleClosing()) return TypedLine::End;
      count = ReadBytes(0, &byte, 1);
    }
    if (ConsoleClosing()) return TypedLine::End;
    if (InterruptArrived != 0) return TypedLine::Cancelled;
    if (count <= 0) return line.empty() ? TypedLine::End : TypedLine::Line;
    if (byte == '\n') break;
    line += byte;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return TypedLine::Line;
}

}  // namespace

ExitStatus RunInteractive(EngineState& engine, const Streams& streams) {
  CatchInterrupt();
  CatchConsoleClose();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode) != 0;
  const std::string historyPath = HistoryPath();
  std::vector<std::string> typed;  // this session's entries, added to the file at its end
  Session session(engine, streams.Results);
  bool goOn = true;
  while (goOn && !ConsoleClosing()) {
    InterruptArrived = 0;  // a Ctrl-C during the last evaluation cancels no line yet to be typed
    streams.Results.Write(SessionPrompt);
    if (!streams.Results.Flush()) break;
    std::string line;
    const TypedLine status = console ? ReadConsoleLine(input, line) : ReadByteLine(line);
    if (status == TypedLine::Cancelled) {
      InterruptArrived = 0;
      streams.Results.WriteLine("");
      continue;
    }
    if (status == TypedLine::End) break;
    if (!IsValidUtf8(line)) {
      streams.Results.WriteLine(InvalidTypedLine);
      continue;
    }
    if (!line.empty()) typed.push_back(line);
    goOn = session.HandleLine(line);
    if (!streams.Results.Flush()) break;
  }
  // Every way the session ends comes here, and saves here. The system ends the process soon
  // after the console's close, so another session's lock is then waited for a shorter time.
  const bool closing = ConsoleClosing();
  if (goOn && !closing) streams.Results.WriteLine("");  // end of input: leave the prompt's line
  const std::string problem =
      AppendHistory(historyPath, typed, closing ? ClosingLockWait : HistoryLockWait);
  if (!problem.empty()) ReportError(streams.Diagnostics, "the history was not saved: " + problem);
  if (closing) ConsoleSessionSaved();
  const ExitStatus status = FinishRun(ExitStatus::Success, streams);
  if (closing) EndAsClosed();
  return status;
}

}  // namespace numbrel::cli
