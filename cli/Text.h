#pragma once
// The conversion of engine texts to what a terminal shows.

#include <string>
#include <string_view>

namespace numbrel::cli {

/// Returns text as UTF-8 with every CR LF pair turned into one LF, the way a terminal shows a
/// line break. A lone surrogate becomes U+FFFD.
std::string ToDisplayText(std::u16string_view text);

}  // namespace numbrel::cli
