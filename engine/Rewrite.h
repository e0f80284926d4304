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

class HostFunctionTable;

/// Expands every scientific literal, mantissa "e" exponent, into mantissa "*(10^" exponent ")",
/// after trimming the spaces around s and lower-casing it. A malformed literal raises
/// InvalidArgument (5) and stops the expansion there; literals to its left stay expanded.
void ExpandScientificNotation(std::u16string& s, ErrorSink& errors);

/// Returns the canonical form of an expression line (the part before its comment, normalized),
/// step by step: lower case, scientific literals expanded, word operators, aliases and the
/// constants true, false, pi and e replaced, every blank removed, and "0" put before a sign that
/// begins the text or follows "(". Checks names, numbers and parentheses; the first such error
/// is raised through errors and ends the rewriting with the empty text. An error of the
/// scientific step does not end it. The names of hosts (when given) are function names as the
/// built-in ones are. The fast front end (FrontEnd.h) reads plain lines into the tokens of this
/// text without writing it.
std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors,
                                 const HostFunctionTable* hosts = nullptr);

}  // namespace numbrel
