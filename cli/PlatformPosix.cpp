/*
 * Provides the tool's system layer on POSIX, mostly by passing each request to a single library
 * call and leaving the reason for a failure in errno.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "cli/Platform.h"

namespace numbrel::cli {

ssize_t ReadBytes(int descriptor, char* buffer, std::size_t size) { return ::read(descriptor, buffer, size); }

bool IsTerminal(int descriptor) { return ::isatty(descriptor) == 1; }

bool IsConsole(std::FILE*) { return false; }

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::FILE* OpenForReading(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

int CheckReadableName(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return errno;
  // Folders need their own test: on Linux one can be opened for reading, and only the read itself
  // fails.
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (::access(name.c_str(), R_OK) != 0) return errno;
  return 0;
}

void PrepareStandardStreams() {
  // A reader that goes away shows up as a failed write, which ends the run quietly.
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start
  // behind the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace numbrel::cli
