#include "engine/Lexical.h"

namespace numbrel {

std::optional<FunctionId> LookupFunction(std::u16string_view name) {
  // Names are short and few; comparing only entries that share the first letter and length
  // keeps this a handful of comparisons.
  if (name.empty() || name.size() > 11) return std::nullopt;
  for (std::size_t i = 0; i < FunctionNames.size(); ++i) {
    const std::u16string_view candidate = FunctionNames[i];
    if (candidate.size() == name.size() && candidate[0] == name[0] && candidate == name) {
      return static_cast<FunctionId>(i);
    }
  }
  for (const std::u16string_view alias : FunctionAliases) {
    if (alias == name) return FunctionId::Alias;
  }
  return std::nullopt;
}

}  // namespace numbrel
