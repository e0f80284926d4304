#pragma once
// Time and memory figures of this process and of programs it runs.

#include <string>
#include <vector>

namespace numbrel::resource {

/// Returns seconds on a monotonic clock.
double NowSeconds();

/// Returns the current and the peak resident memory of this process in KiB (VmRSS and VmHWM),
/// 0 when the system does not tell.
long CurrentRssKib();
long PeakRssKib();

/// What running a program gave.
struct RunFigures {
  int ExitStatus = -1;  ///< the exit status, or 128 + signal number
  double Seconds = 0;
  long MaxRssKib = 0;  ///< the peak resident memory of the program
};

/// Runs the program named by args[0] (searched in PATH) with the given arguments, sharing this
/// process's standard streams, and waits for it.
RunFigures RunMeasured(const std::vector<std::string>& args);

}  // namespace numbrel::resource
