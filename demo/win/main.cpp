// NumbrelDemo for Windows: one window that hosts the Numbrel control and evaluates a whole
// sheet of expression lines.

#include <windows.h>

#include <ole2.h>

#include "demo/win/Form1.h"
#include "demo/win/ProgramFiles.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // Twips are measured at the screen's real resolution.
  SetProcessDPIAware();
  if (FAILED(OleInitialize(nullptr))) return 1;
  int exitCode = 1;
  {
    numbrel::demo::win::Form1 form(instance, numbrel::demo::win::ApplicationFolder());
    if (form.Open(show)) exitCode = form.Run();
  }
  OleUninitialize();
  return exitCode;
}
