/*
 * Takes memory figures of this process from /proc/self/status and runs other programs through
 * fork, execvp and wait4, timing them on the same monotonic clock that callers can read
 * themselves.
 */
#include "fuzz/resource/ResourceMeasure.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace numbrel::resource {
namespace {

// The name carries its colon so that it matches one whole field. atol skips the padding and stops
// at the unit, so "VmHWM:   2048 kB" gives 2048.
long StatusField(std::string_view name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size(), name) == 0) return std::atol(line.c_str() + name.size());
  }
  return 0;
}

}  // namespace

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long CurrentRssKib() { return StatusField("VmRSS:"); }

long PeakRssKib() { return StatusField("VmHWM:"); }

RunFigures RunMeasured(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  RunFigures figures;
  const double start = NowSeconds();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit keeps the child from flushing stdio buffers copied from
    // the parent.
    std::perror(argv[0]);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return figures;
  figures.Seconds = NowSeconds() - start;
  figures.MaxRssKib = usage.ru_maxrss;
  // A child killed by signal 9 reports 137.
  figures.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return figures;
}

}  // namespace numbrel::resource
