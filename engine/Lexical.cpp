#include "engine/Lexical.h"

#include <cstdint>

namespace numbrel {
namespace {

constexpr std::size_t MaxNameLength = 11;  // "permutation", "combination"

/// A candidate of the name lookup: an index into FunctionNames, or an alias.
struct Candidate {
  std::u16string_view Name;
  FunctionId Id;
};

/// The names and aliases grouped by first letter, so that a lookup compares a handful.
struct NameBuckets {
  std::array<std::array<Candidate, 16>, 26> Entries{};
  std::array<std::uint8_t, 26> Counts{};

  constexpr void Add(std::u16string_view name, FunctionId id) {
    const std::size_t letter = static_cast<std::size_t>(name[0] - u'a');
    Entries[letter][Counts[letter]++] = Candidate{name, id};
  }
};

constexpr NameBuckets BuildBuckets() {
  NameBuckets buckets;
  for (std::size_t i = 0; i < FunctionNames.size(); ++i) {
    buckets.Add(FunctionNames[i], static_cast<FunctionId>(i));
  }
  for (const std::u16string_view alias : FunctionAliases) buckets.Add(alias, FunctionId::Alias);
  return buckets;
}

constexpr NameBuckets Buckets = BuildBuckets();

}  // namespace

std::optional<FunctionId> LookupFunction(std::u16string_view name) {
  if (name.size() < 2 || name.size() > MaxNameLength || name[0] < u'a' || name[0] > u'z') {
    return std::nullopt;
  }
  const std::size_t letter = static_cast<std::size_t>(name[0] - u'a');
  for (std::size_t i = 0; i < Buckets.Counts[letter]; ++i) {
    const Candidate& candidate = Buckets.Entries[letter][i];
    if (candidate.Name == name) return candidate.Id;
  }
  return std::nullopt;
}

}  // namespace numbrel
