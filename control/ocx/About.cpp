// Starting the opener detached: a short-lived intermediate child starts it and exits at once,
// so the opener is adopted by the system and the caller reaps only the intermediate.

#include "control/ocx/About.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace numbrel::control {
namespace {

std::string Setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

// Returns PATH, or the system's default search path when PATH is not set.
std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  std::string folders(::confstr(_CS_PATH, nullptr, 0), '\0');
  if (!folders.empty()) ::confstr(_CS_PATH, folders.data(), folders.size());
  if (!folders.empty()) folders.pop_back();
  return folders;
}

// Returns the path of the program, searched in PATH when its name holds no "/"; empty when
// there is no such executable file.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string folders = SearchPath();
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end == start ? "." : folders.substr(start, end - start);
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs in the forked child, where only async-signal-safe calls are allowed.
[[noreturn]] void RunIntermediate(const char* program, char* const* argv) {
  ::setsid();
  const pid_t opener = ::fork();
  if (opener == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
    sigaction(SIGCHLD, &standard, nullptr);
    ::execve(program, argv, environ);
    ::_exit(127);
  }
  ::_exit(opener < 0 ? 1 : 0);
}

}  // namespace

void OpenProductPage() {
  std::string opener = Setting(OpenerVariable, DefaultOpener);
  std::string address = Setting(AboutAddressVariable, DefaultAboutAddress);
  const std::string program = FindProgram(opener);
  if (program.empty()) return;
  char* const argv[] = {opener.data(), address.data(), nullptr};
  const pid_t intermediate = ::fork();
  if (intermediate < 0) return;
  if (intermediate == 0) RunIntermediate(program.c_str(), argv);
  int status = 0;
  while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace numbrel::control
