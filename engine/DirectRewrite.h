#pragma once
// The rewriting of a plain expression line in a single pass.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Tokenizer.h"

namespace numbrel {

/// Rewrites text in one pass when the full rewriting would raise no error on it and the line
/// is plain: ASCII letters, digits, ".", spaces and the one-character delimiters only, no word
/// operator, no name glued to a parenthesis unless it is a function name, and scientific
/// literals only of the form digits [. digits] "e" [sign] digits standing alone. Returns true
/// with the canonical text in out (which RewriteExpression would return), or false, with out
/// unspecified, when the line needs the full rewriting. Raises no error.
bool TryRewriteDirectly(std::u16string_view text, std::u16string& out);

/// The longest text that EngineState cuts into tokens in advance. The tokens take several
/// times the room of the text; a longer line is read by the tokenizer from its canonical text,
/// in room that does not grow with the line.
inline constexpr std::size_t MaxCutLength = 4096;

/// The same, also cutting the canonical text into the tokens the tokenizer would read from it,
/// for Tokenizer::SwapTokens; tokens' room is reused.
bool TryRewriteDirectly(std::u16string_view text, std::u16string& out, TokenList& tokens);

}  // namespace numbrel
