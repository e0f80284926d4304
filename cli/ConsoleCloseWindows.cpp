#include "cli/ConsoleClose.h"

#include <windows.h>

#include <atomic>

namespace numbrel::cli {
namespace {

std::atomic<bool> Closing{false};
// The session's thread (a real handle, so that the handler's thread can name it), and whether
// it waits in a cancellable read; Guard makes checking the one and cancelling the read one step.
HANDLE SessionThread = nullptr;
bool Reading = false;
SRWLOCK Guard = SRWLOCK_INIT;
// Set once the session has saved its history.
HANDLE Saved = nullptr;

BOOL WINAPI EndSessionOnClose(DWORD event) {
  if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  Closing = true;
  // The read may not have begun yet when the mark is set: cancel again until the session
  // has left its read and saved.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ConsoleCloseWait.count());
  for (;;) {
    AcquireSRWLockExclusive(&Guard);
    if (Reading) CancelSynchronousIo(SessionThread);
    ReleaseSRWLockExclusive(&Guard);
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    const DWORD step = static_cast<DWORD>(deadline - now < 50 ? deadline - now : 50);
    if (WaitForSingleObject(Saved, step) == WAIT_OBJECT_0) break;
  }
  return TRUE;
}

}  // namespace

void CatchConsoleClose() {
  if (SessionThread == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &SessionThread,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
    Saved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  if (SessionThread != nullptr && Saved != nullptr) SetConsoleCtrlHandler(EndSessionOnClose, TRUE);
}

bool ConsoleClosing() { return Closing; }

CancellableRead::CancellableRead() {
  AcquireSRWLockExclusive(&Guard);
  Reading = true;
  ReleaseSRWLockExclusive(&Guard);
}

CancellableRead::~CancellableRead() {
  AcquireSRWLockExclusive(&Guard);
  Reading = false;
  ReleaseSRWLockExclusive(&Guard);
}

void ConsoleSessionSaved() {
  if (Saved != nullptr) SetEvent(Saved);
}

void EndAsClosed() { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

}  // namespace numbrel::cli
