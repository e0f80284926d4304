#include "engine/Lexical.h"

#include <algorithm>
#include <cstddef>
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

struct WordOperator {
  std::u16string_view Word;
  char16_t Symbol;
};

// The words that stand for operators, replaced wherever a whole letter run equals one.
constexpr std::array<WordOperator, 6> WordOperators = {{
    {u"and", u'&'}, {u"xor", u'!'}, {u"eqv", u'~'}, {u"mod", u'%'}, {u"div", u'\\'}, {u"or", u'|'},
}};

struct NameReplacement {
  std::u16string_view Name;
  std::u16string_view Text;
};

// The aliases and the constants true, false, pi and e, replaced wherever a whole item is one.
constexpr std::array<NameReplacement, 20> NameReplacements = {{
    {u"permutation", u"perm"}, {u"combination", u"comb"}, {u"true", u"(-1)"}, {u"false", u"(0)"},
    {u"pi", u"3.14159265358979"}, {u"e", u"2.71828182845905"}, {u"hsin", u"sh"},
    {u"hcos", u"ch"}, {u"htan", u"th"}, {u"harcsin", u"arsh"}, {u"harccos", u"arch"},
    {u"harctan", u"arth"}, {u"log", u"ln"}, {u"sqrt", u"sqr"}, {u"tg", u"tan"},
    {u"average", u"mean"}, {u"product", u"prod"}, {u"factorial", u"fac"}, {u"ator", u"angtorad"},
    {u"rtoa", u"radtoang"},
}};

constexpr bool IsReplacedName(std::u16string_view name) {
  return std::any_of(NameReplacements.begin(), NameReplacements.end(),
                     [name](const NameReplacement& entry) { return entry.Name == name; });
}

constexpr bool ReplacesEveryAlias() {
  return std::all_of(FunctionAliases.begin(), FunctionAliases.end(), IsReplacedName);
}

// Rewriting the items in one pass relies on this: no replacement yields an item replaced again.
constexpr bool NoReplacementIsReplaced() {
  return std::none_of(NameReplacements.begin(), NameReplacements.end(),
                      [](const NameReplacement& entry) { return IsReplacedName(entry.Text); });
}

static_assert(NameReplacements.size() == FunctionAliases.size() + 4 && ReplacesEveryAlias(),
              "every alias and the four constants true, false, pi and e are replaced");
static_assert(NoReplacementIsReplaced(), "replacement texts are final");

// The replaced names grouped by first letter, so that a lookup compares a few at most.
struct ReplacementNameBuckets {
  std::array<std::array<std::uint8_t, 8>, 26> Entries{};
  std::array<std::uint8_t, 26> Counts{};
  bool Fits = true;
};

constexpr ReplacementNameBuckets BuildReplacementBuckets() {
  ReplacementNameBuckets buckets;
  for (std::size_t i = 0; i < NameReplacements.size(); ++i) {
    const char16_t first = NameReplacements[i].Name[0];
    const std::size_t letter = static_cast<std::size_t>(first - u'a');
    if (first < u'a' || first > u'z' || buckets.Counts[letter] == 8) {
      buckets.Fits = false;
      continue;
    }
    buckets.Entries[letter][buckets.Counts[letter]++] = static_cast<std::uint8_t>(i);
  }
  return buckets;
}

constexpr ReplacementNameBuckets ReplacementBuckets = BuildReplacementBuckets();
static_assert(ReplacementBuckets.Fits, "replaced names begin with a letter, eight at most each");

}  // namespace

char16_t WordOperatorSymbol(std::u16string_view run) {
  if (run.size() < 2 || run.size() > 3) return 0;
  for (const WordOperator& entry : WordOperators) {
    if (entry.Word == run) return entry.Symbol;
  }
  return 0;
}

std::u16string_view NameReplacementOf(std::u16string_view name) {
  if (name.empty() || name.size() > 11 || name[0] < u'a' || name[0] > u'z') return {};
  const std::size_t letter = static_cast<std::size_t>(name[0] - u'a');
  for (std::size_t i = 0; i < ReplacementBuckets.Counts[letter]; ++i) {
    const NameReplacement& entry = NameReplacements[ReplacementBuckets.Entries[letter][i]];
    if (entry.Name == name) return entry.Text;
  }
  return {};
}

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
