#pragma once
// Ctrl-C during a sheet run: the signal only marks the run as interrupted, so that the run can
// end at a line boundary with every result computed so far written out.

#include <csignal>

namespace numbrel::cli {

/// Set once SIGINT has arrived after CatchInterrupt.
extern volatile std::sig_atomic_t InterruptArrived;

/// Makes SIGINT set InterruptArrived instead of ending the process; a blocked read returns
/// (EINTR) so that the reader sees the mark.
void CatchInterrupt();

}  // namespace numbrel::cli
