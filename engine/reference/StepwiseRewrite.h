#pragma once
// The rewriting of an expression line read literally: six steps, one after the other, each
// step restarting its scan after every replacement, with the reference's own tables and
// character tests (StepwiseLexical.h). Slow and plain on purpose: it is the yardstick that the
// engine's front end is compared with, and shares none of its tables or scanners.

#include <string>
#include <string_view>

#include "engine/EvalError.h"
#include "engine/reference/StepwiseLexical.h"

namespace numbrel::reference {

/// Expands the scientific literals of s in place: trims s, lower-cases it, and writes each
/// mantissa "e" exponent as mantissa "*(10^" exponent ")". A malformed literal raises code 5
/// and stops the expansion there.
void ExpandScientificNotation(std::u16string& s, ErrorSink& errors);

/// Rewrites text into the canonical form the tokenizer reads; the first error of the checks
/// is raised and ends the rewriting with the empty text.
std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors);

}  // namespace numbrel::reference
