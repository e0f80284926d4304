#include "common/AsciiText.h"

#include <algorithm>

namespace numbrel {
namespace {

template <typename Char>
bool EqualsFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Char x, Char y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return EqualsFolded(a, b); }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) { return EqualsFolded(a, b); }

}  // namespace numbrel
