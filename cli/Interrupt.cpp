#include "cli/Interrupt.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace numbrel::cli {

volatile std::sig_atomic_t InterruptArrived = 0;

namespace {

#if defined(_WIN32)
// Windows hands Ctrl-C and Ctrl-Break to a handler on a thread of its own; a console read that
// waits returns at once.
BOOL WINAPI MarkInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterruptArrived = 1;
  return TRUE;
}
#else
extern "C" void MarkInterrupt(int) { InterruptArrived = 1; }
#endif

}  // namespace

void CatchInterrupt() {
#if defined(_WIN32)
  SetConsoleCtrlHandler(MarkInterrupt, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = MarkInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns at once
  sigaction(SIGINT, &action, nullptr);
#endif
}

}  // namespace numbrel::cli
