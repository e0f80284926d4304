#pragma once
// Ctrl-C: the signal only marks that it came. A sheet run then ends at a line boundary with
// every result computed so far written out; the interactive session drops the line being typed.

#include <csignal>

namespace numbrel::cli {

/// Set once SIGINT has arrived after CatchInterrupt.
extern volatile std::sig_atomic_t InterruptArrived;

/// Makes SIGINT set InterruptArrived instead of ending the process; a blocked read returns
/// (EINTR) so that the reader sees the mark.
void CatchInterrupt();

}  // namespace numbrel::cli
