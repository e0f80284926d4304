#pragma once
// The interactive session on a terminal: a prompt, line editing and history.

#include <string_view>

#include "cli/Modes.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// What the session answers to a typed line that is not valid UTF-8; the line is not evaluated.
inline constexpr std::string_view InvalidTypedLine =
    "the line typed is not valid UTF-8; it was not evaluated";

/// Reads lines with the line editor until :quit or the end of input (Ctrl-D) and hands each to
/// a Session. Ctrl-C drops the line being typed and gives a new prompt. The history is loaded
/// from HistoryPath() and this session's lines are added to it at the end.
ExitStatus RunInteractive(EngineState& engine, const Streams& streams);

}  // namespace numbrel::cli
