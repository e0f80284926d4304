// Helpers of the control's tests.

#include "control/tests/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so child programs see the variables that ScopedEnvironment has set or
// removed.
extern char** environ;

namespace numbrel::testing {

// mkdtemp replaces the six X characters in place, so it needs a writable string, and path_ is
// taken from it afterwards.
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-control-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The old value is copied before the change, since setenv may invalidate the pointer from getenv.
// hadValue_ tells a variable that was unset from one that was empty.
ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    hadValue_ = true;
    oldValue_ = old;
  }
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

// Nested guards for one name restore correctly only when they end in reverse order, as block scope
// ensures.
ScopedEnvironment::~ScopedEnvironment() {
  if (hadValue_) {
    ::setenv(name_.c_str(), oldValue_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

namespace {

// Starts arguments[0] with its standard output and error going to the two files.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn wants writable, null-terminated strings. The copies are not resized after their
  // pointers are taken, so argv stays valid through the call.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  // The program is taken as a path, without a search through PATH.
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

}  // namespace

// When the program cannot be started, the result keeps its exit code of -1 and empty texts.
ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  const TempFolder capture;
  ProgramRun run;
  const pid_t child = Spawn(arguments, capture.File("out"), capture.File("err"));
  if (child < 0) return run;
  // Waiting comes first, so that the child has finished writing before the captured files are
  // read; the folder goes when the function returns.
  run.ExitCode = WaitProgram(child);
  run.Output = ReadFile(capture.File("out"));
  run.Errors = ReadFile(capture.File("err"));
  return run;
}

// The caller passes the id to WaitProgram, which also collects the ended process.
int StartProgram(const std::vector<std::string>& arguments) { return Spawn(arguments, "/dev/null", "/dev/null"); }

int WaitProgram(int process) {
  int status = 0;
  while (::waitpid(process, &status, 0) < 0) {
    // A wait interrupted by a signal is repeated; any other error gives -1, as does a program
    // ended by a signal.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

bool WaitForFile(const std::string& path) {
  // 600 attempts 50 ms apart make about 30 seconds.
  for (int attempt = 0; attempt < 600; ++attempt) {
    if (FileExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Shared between the test's thread and the watchdog; Lock guards the two flags while both run.
struct PipeGuard::State {
  std::mutex Lock;
  std::condition_variable Done;
  bool Stopped = false;
  bool Blocked = false;
  std::thread Watchdog;
};

PipeGuard::PipeGuard(std::string path, int timeoutSeconds) : path_(std::move(path)), state_(new State) {
  if (::mkfifo(path_.c_str(), 0600) != 0) std::perror(("mkfifo " + path_).c_str());
  state_->Watchdog = std::thread([this, timeoutSeconds] {
    std::unique_lock<std::mutex> lock(state_->Lock);
    // Returns true as soon as Stopped is set, and false once the timeout has passed without it.
    if (state_->Done.wait_for(lock, std::chrono::seconds(timeoutSeconds), [this] { return state_->Stopped; })) return;
    // A reader waits in open: a writer that comes and goes lets it go on to the end of the pipe.
    state_->Blocked = true;
    for (;;) {
      // With O_NONBLOCK, opening for writing fails at once when nobody has the pipe open for
      // reading, so the watchdog itself cannot get stuck here.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      if (state_->Done.wait_for(lock, std::chrono::milliseconds(100), [this] { return state_->Stopped; })) return;
    }
  });
}

// Stopped is set under the lock so that the watchdog cannot miss the wake-up between its check and
// its wait. After the join, the flag is read without the lock. A second call, as from the
// destructor, finds nothing left to join.
bool PipeGuard::Blocked() {
  {
    const std::lock_guard<std::mutex> lock(state_->Lock);
    state_->Stopped = true;
  }
  state_->Done.notify_all();
  if (state_->Watchdog.joinable()) state_->Watchdog.join();
  return state_->Blocked;
}

PipeGuard::~PipeGuard() {
  // The thread uses state_ and path_, so it has to end before either goes.
  Blocked();
  delete state_;
  ::unlink(path_.c_str());
}

std::string ControlFilePath() { return NUMBREL_OCX_PATH; }
std::string RegistrationToolPath() { return NUMBREL_REGSVR_PATH; }

// The module is left loaded on purpose of use: closing it could make the returned address invalid.
void* ControlEntry(const char* name) {
  void* module = ::dlopen(NUMBREL_OCX_PATH, RTLD_NOW | RTLD_LOCAL);
  return module == nullptr ? nullptr : ::dlsym(module, name);
}

NbStatus RegisterControlFile() {
  void* entry = ControlEntry(NB_ENTRY_REGISTER_SERVER);
  // Covers both a control file that does not load and one without this entry.
  if (entry == nullptr) return NB_E_MODULE_ENTRY;
  return reinterpret_cast<NbRegisterServerFn>(entry)();
}

}  // namespace numbrel::testing
