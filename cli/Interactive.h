#pragma once
// The interactive session on a terminal: a prompt, line editing and history.

#include "cli/Modes.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// Reads lines with the line editor until :quit or the end of input and hands each to a
/// Session. History lives for the session only.
ExitStatus RunInteractive(EngineState& engine, const Streams& streams);

}  // namespace numbrel::cli
