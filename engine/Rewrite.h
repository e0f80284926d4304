#pragma once
// Rewriting of an expression line into the canonical text the tokenizer reads.

// The reference evaluation of the tests reads the language with tables of its own; it must not
// reach this header, even through another.
#ifdef NUMBREL_READS_ITS_OWN_LANGUAGE
#error "the reference evaluation includes the engine's reading of the language"
#endif

#include <string>
#include <string_view>

#include "engine/EvalError.h"

namespace numbrel {

/// Expands every scientific literal, mantissa "e" exponent, into mantissa "*(10^" exponent ")",
/// after trimming the spaces around s and lower-casing it. A malformed literal raises
/// InvalidArgument (5) and stops the expansion there; literals to its left stay expanded.
void ExpandScientificNotation(std::u16string& s, ErrorSink& errors);

/// Returns the canonical form of an expression line (the part before its comment, normalized):
/// lower case, scientific literals expanded, word operators, aliases and the constants true,
/// false, pi and e replaced, every blank removed, and "0" put before a sign that begins the text
/// or follows "(". Checks names, numbers and parentheses; the first such error is raised
/// through errors and ends the rewriting with the empty text. An error of the scientific step
/// does not end it.
std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors);

/// The same, writing the canonical text (or the empty text) into out, whose room is reused.
void RewriteExpression(std::u16string_view text, ErrorSink& errors, std::u16string& out);

/// The rewriting step by step, as RewriteExpression but without the one fast front end for
/// plain lines; the two give the same texts and errors.
std::u16string RewriteExpressionInFull(std::u16string_view text, ErrorSink& errors);

}  // namespace numbrel
