#include "cli/Interrupt.h"

namespace numbrel::cli {

volatile std::sig_atomic_t InterruptArrived = 0;

namespace {

extern "C" void MarkInterrupt(int) { InterruptArrived = 1; }

}  // namespace

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = MarkInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns at once
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace numbrel::cli
