// numbrel-demo-recording-regsvr.exe: stands in for regsvr32 in the demo's check, in its own
// wine prefix. It writes its command line and how it was asked to show its window to the file
// "started" in the folder NUMBREL_RECORD_DIR, then waits (at most a minute) until a file
// "release" is there, writes "finished" and ends with a failure status. It registers nothing.

#include <windows.h>

#include <string>

#include "common/Unicode.h"
#include "demo/win/WideText.h"

namespace {

using numbrel::demo::win::FromWide;
using numbrel::demo::win::Wide;

void WriteFileText(const std::u16string& path, const std::string& text) {
  HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"NUMBREL_RECORD_DIR", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  const std::u16string base = FromWide(folder, length) + u"\\";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  std::string record = numbrel::ToUtf8(FromWide(GetCommandLineW())) + "\n";
  record += (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? "show " + std::to_string(startup.wShowWindow) + "\n"
                                                          : std::string("show default\n");
  WriteFileText(base + u"started", record);
  const std::u16string release = base + u"release";
  for (int i = 0; i < 600 && GetFileAttributesW(Wide(release)) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  WriteFileText(base + u"finished", "finished\n");
  return 1;
}
