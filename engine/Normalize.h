#pragma once

// The reference evaluation of the tests reads the language with tables of its own; it must not
// reach this header, even through another.
#ifdef NUMBREL_READS_ITS_OWN_LANGUAGE
#error "the reference evaluation includes the engine's reading of the language"
#endif

#include <cstddef>
#include <string>

namespace numbrel {

/// Replaces, in place, the 98 full-width letters, digits and symbols (and the typographic
/// quotes, the ideographic full stop and space) by their ASCII counterparts. Letter case is
/// kept; every other character is left as it is. Never fails.
void NormalizeCharacters(std::u16string& text);

/// Where the first character other than a space and the first "'" stand in a normalized line;
/// npos when there is none.
struct NormalizedLine {
  std::size_t FirstNonSpace;
  std::size_t FirstApostrophe;
};

/// Normalizes text as NormalizeCharacters does and finds, in the same pass, what
/// NormalizedLine holds.
NormalizedLine NormalizeLine(std::u16string& text);

}  // namespace numbrel
