// Finding the product page, and starting the opener detached: a short-lived intermediate child starts it and exits at once,
// so the opener is adopted by the system and the caller reaps only the intermediate.

#include "control/ocx/About.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "control/core/AboutAddress.h"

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

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Returns the folder of the control file, found from one of its own functions.
std::string OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OpenProductPage), &info) == 0 || info.dli_fname == nullptr) return {};
  char* resolved = ::realpath(info.dli_fname, nullptr);
  if (resolved == nullptr) return {};
  std::string path(resolved);
  std::free(resolved);
  return path.substr(0, path.rfind('/') + 1);
}

// Returns the file URL of an absolute path, its bytes beyond the unreserved ones in %XX form.
std::string FileUrl(const std::string& path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += Hex[byte >> 4];
      url += Hex[byte & 0xF];
    }
  }
  return url;
}

}  // namespace

bool IsOpenableAddress(std::string_view address) { return IsOpenableUrl(address); }

std::string DefaultProductPage() {
  const std::string folder = OwnFolder();
  if (!folder.empty()) {
    for (const char* page : {InstalledManual, BuildTreeManual}) {
      char* resolved = ::realpath((folder + page).c_str(), nullptr);
      if (resolved == nullptr) continue;
      const std::string path(resolved);
      std::free(resolved);
      if (IsRegularFile(path)) return FileUrl(path);
    }
  }
  return DefaultAboutAddress;
}

void OpenProductPage() {
  std::string opener = Setting(OpenerVariable, DefaultOpener);
  const char* named = std::getenv(AboutAddressVariable);
  std::string address = named != nullptr && *named != '\0' ? std::string(named) : DefaultProductPage();
  if (!IsOpenableAddress(address)) return;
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
