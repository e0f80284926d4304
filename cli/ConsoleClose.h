#pragma once
// Windows: closing the console window, logging off and shutting down end the interactive
// session the way the end of its input does, with its history saved. The system tells a
// console program of these on a thread of its own and ends the process once the handler
// returns, or about 5 s after the event at the latest; so the handler cancels the read the
// session waits in and returns only once the session has saved its history.

#include <chrono>

namespace numbrel::cli {

/// The longest the handler waits for the session to save; the system allows about 5 s.
inline constexpr std::chrono::milliseconds ConsoleCloseWait{4500};

/// The longest a save after the console's close waits for another session's history lock,
/// so that the save, or its failure, comes within ConsoleCloseWait.
inline constexpr std::chrono::milliseconds ClosingLockWait{2000};

/// Registers the handler of the close, logoff and shutdown events, for the calling thread: the
/// one that reads the session's lines and saves its history.
void CatchConsoleClose();

/// True once the console has asked the session to end.
bool ConsoleClosing();

/// Says, while it lives, that the session's thread waits in a read (of the console or of
/// standard input) that the console's close may cancel. Nothing else is ever cancelled.
class CancellableRead {
 public:
  CancellableRead();
  ~CancellableRead();
  CancellableRead(const CancellableRead&) = delete;
  CancellableRead& operator=(const CancellableRead&) = delete;
};

/// Called by the session once its history is saved (or its save has failed): lets the
/// handler return, after which the system ends the process.
void ConsoleSessionSaved();

/// Ends the process the way the system ends a console program it closes
/// (STATUS_CONTROL_C_EXIT), so that the parent learns how the session ended.
[[noreturn]] void EndAsClosed();

}  // namespace numbrel::cli
