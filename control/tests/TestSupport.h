#pragma once
// Helpers of the control's tests: temporary folders, environment, files, child programs and
// the control file under test.

#include <string>
#include <string_view>
#include <vector>

#include <numbrel/component.h>

namespace numbrel::testing {

/// A new folder, removed with its contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

/// Sets (or, with a null value, unsets) an environment variable for the object's lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  bool hadValue_ = false;
  std::string oldValue_;
};

struct ProgramRun {
  int ExitCode = -1;
  std::string Output;
  std::string Errors;
};

/// Runs arguments[0] with the other arguments (no shell) and waits for it.
ProgramRun RunProgram(const std::vector<std::string>& arguments);
/// Starts arguments[0] with its output discarded and returns its process id (-1 on failure).
int StartProgram(const std::vector<std::string>& arguments);
/// Waits for a started program and returns its exit status (-1 when it did not exit).
int WaitProgram(int process);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view text);
bool FileExists(const std::string& path);
/// Waits until path exists (at most a generous while); returns whether it does.
bool WaitForFile(const std::string& path);

/// A named pipe at a path, for the tests that a loader refuses one without waiting for a writer.
/// Should a reader block on it anyway, a watchdog opens the pipe for writing once timeout has
/// passed, so that the blocked open returns and the test fails instead of hanging; Blocked()
/// then tells it. The watchdog waits on a condition, not a sleep, and ends with the object.
class PipeGuard {
 public:
  explicit PipeGuard(std::string path, int timeoutSeconds = 10);
  ~PipeGuard();
  PipeGuard(const PipeGuard&) = delete;
  PipeGuard& operator=(const PipeGuard&) = delete;
  const std::string& Path() const { return path_; }
  /// Stops the watchdog; returns true when a reader had blocked until it stepped in.
  bool Blocked();

 private:
  struct State;
  std::string path_;
  State* state_;
};

/// The control file under test and the registration tool.
std::string ControlFilePath();
std::string RegistrationToolPath();

/// Loads the control file and returns its entry point name (null when missing).
void* ControlEntry(const char* name);
/// Calls DllRegisterServer of the control file under test.
NbStatus RegisterControlFile();

}  // namespace numbrel::testing
