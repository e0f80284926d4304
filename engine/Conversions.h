#pragma once
// Conversions between Numbers (doubles) and their texts, the integer and rounding helpers that
// the operators and functions share, and the UTF-8 transcoding of texts.

#include <string>
#include <string_view>

#include "engine/NumberFormatting.h"
#include "engine/NumberReading.h"
#include "engine/Rounding.h"

namespace numbrel {

/// Converts UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

/// Converts UTF-8 to UTF-16. Returns false, leaving out unspecified, when text is not valid
/// UTF-8.
bool TryFromUtf8(std::string_view text, std::u16string& out);

/// Converts UTF-8 to UTF-16, replacing every malformed sequence by U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace numbrel
