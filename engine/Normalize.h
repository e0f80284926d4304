#pragma once

#include <string>

namespace numbrel {

/// Replaces, in place, the 98 full-width letters, digits and symbols (and the typographic
/// quotes, the ideographic full stop and space) by their ASCII counterparts. Letter case is
/// kept; every other character is left as it is. Never fails.
void NormalizeCharacters(std::u16string& text);

}  // namespace numbrel
