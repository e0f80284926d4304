// console_event_sender EVENT PROGRAM [--end-after-handler]: gives the one running process named
// PROGRAM (e.g. numbrel.exe) the console event EVENT (close, logoff or shutdown) the way the
// system does: a thread started in that process at kernel32's CtrlRoutine, which calls the
// process's console handlers. Waits for that thread, i.e. for the handlers to return; with
// --end-after-handler then ends the process at once, as the system does after a close, logoff
// or shutdown event. Then waits for the process to end and prints
//   handler N ms, returned R, process ended with 0xXXXXXXXX
// Status 0 when all that happened; 1 with a message otherwise. Every wait is bounded.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "console_event_sender: %s (error %lu)\n", what, GetLastError());
  return 1;
}

// The id of the one process whose program is name; 0 when there is none or more than one.
DWORD FindProcess(const wchar_t* name, int& found) {
  found = 0;
  DWORD id = 0;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) {
      ++found;
      id = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found == 1 ? id : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--end-after-handler") != 0)) {
    std::fprintf(stderr, "usage: console_event_sender close|logoff|shutdown PROGRAM [--end-after-handler]\n");
    return 2;
  }
  DWORD event = 0;
  if (std::strcmp(argv[1], "close") == 0) {
    event = CTRL_CLOSE_EVENT;
  } else if (std::strcmp(argv[1], "logoff") == 0) {
    event = CTRL_LOGOFF_EVENT;
  } else if (std::strcmp(argv[1], "shutdown") == 0) {
    event = CTRL_SHUTDOWN_EVENT;
  } else {
    std::fprintf(stderr, "console_event_sender: unknown event %s\n", argv[1]);
    return 2;
  }
  const bool endAfterHandler = argc == 4;
  wchar_t name[MAX_PATH];
  if (MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, name, MAX_PATH) == 0) return Fail("bad program name");
  int found = 0;
  const DWORD id = FindProcess(name, found);
  if (id == 0) {
    std::fprintf(stderr, "console_event_sender: %d processes named %s, not one\n", found, argv[2]);
    return 1;
  }
  const HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                         PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_TERMINATE | SYNCHRONIZE,
                                     FALSE, id);
  if (process == nullptr) return Fail("cannot open the process");
  // kernel32 lies at the same address in every process of one architecture.
  const FARPROC routine = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine");
  if (routine == nullptr) return Fail("kernel32 has no CtrlRoutine");
  const ULONGLONG start = GetTickCount64();
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(
                                                                  reinterpret_cast<void*>(routine)),
                                           reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  if (thread == nullptr) return Fail("cannot start the event's thread in the process");
  if (WaitForSingleObject(thread, 20000) != WAIT_OBJECT_0) return Fail("the handlers did not return in 20 s");
  const ULONGLONG handled = GetTickCount64() - start;
  DWORD returned = 0;
  GetExitCodeThread(thread, &returned);
  if (endAfterHandler) TerminateProcess(process, static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) return Fail("the process did not end in 20 s");
  DWORD exitCode = 0;
  GetExitCodeProcess(process, &exitCode);
  std::printf("handler %llu ms, returned %lu, process ended with 0x%08lX\n", handled, returned, exitCode);
  return 0;
}
