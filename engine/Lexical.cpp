#include "engine/Lexical.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace numbrel {
namespace {

// The function table is keyed by a name's last eight characters, one byte each
// (AddToNameKey): every name is ASCII, so the key of a name of eight characters or fewer tells
// it from every other text, and a longer one is compared whole.
constexpr std::size_t KeyLength = 8;

constexpr std::uint64_t KeyOf(std::u16string_view name) {
  std::uint64_t key = 0;
  for (const char16_t c : name) key = AddToNameKey(key, c);
  return key;
}

constexpr std::size_t SlotBits = 7;
constexpr std::size_t SlotCount = std::size_t{1} << SlotBits;

// The multiplier puts every name at most one slot from where its key points, and each of the
// names a sheet uses most at that slot itself (a static_assert below checks the first).
constexpr std::size_t FirstSlot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x0572'D077'725F'632Du) >> (64 - SlotBits));
}

/// One name of the table: an index into FunctionNames, or an alias; Key 0 marks a free slot.
struct NameSlot {
  std::uint64_t Key = 0;
  std::u16string_view Name;
  FunctionId Id = FunctionId::Alias;
};

// The names and aliases by their keys, with open addressing.
struct NameTable {
  std::array<NameSlot, SlotCount> Slots{};

  constexpr void Add(std::u16string_view name, FunctionId id) {
    const std::uint64_t key = KeyOf(name);
    std::size_t slot = FirstSlot(key);
    while (Slots[slot].Key != 0) slot = (slot + 1) % SlotCount;
    Slots[slot] = NameSlot{key, name, id};
  }
};

constexpr NameTable BuildNameTable() {
  NameTable table;
  for (std::size_t i = 0; i < FunctionNames.size(); ++i) table.Add(FunctionNames[i], static_cast<FunctionId>(i));
  for (const std::u16string_view alias : FunctionAliases) table.Add(alias, FunctionId::Alias);
  return table;
}

constexpr NameTable Names = BuildNameTable();
static_assert(FunctionNames.size() + FunctionAliases.size() < SlotCount / 2, "the table stays sparse");

constexpr bool EveryNameWithinOneSlot() {
  for (std::size_t slot = 0; slot < SlotCount; ++slot) {
    const NameSlot& entry = Names.Slots[slot];
    if (entry.Key == 0) continue;
    const std::size_t first = FirstSlot(entry.Key);
    if (slot != first && slot != (first + 1) % SlotCount) return false;
  }
  return true;
}

static_assert(EveryNameWithinOneSlot(), "a look-up takes two probes at most");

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
    {u"pi", PiText}, {u"e", EText}, {u"hsin", u"sh"},
    {u"hcos", u"ch"}, {u"htan", u"th"}, {u"harcsin", u"arsh"}, {u"harccos", u"arch"},
    {u"harctan", u"arth"}, {u"log", u"ln"}, {u"sqrt", u"sqr"}, {u"tg", u"tan"},
    {u"average", u"mean"}, {u"product", u"prod"}, {u"factorial", u"fac"}, {u"ator", u"angtorad"},
    {u"rtoa", u"radtoang"},
}};

// The shortest and longest word operator, and the longest name of all the tables.
template <typename Entries, typename NameOf>
constexpr std::size_t LongestOf(const Entries& entries, NameOf nameOf) {
  std::size_t longest = 0;
  for (const auto& entry : entries) longest = std::max(longest, nameOf(entry).size());
  return longest;
}

template <typename Entries, typename NameOf>
constexpr std::size_t ShortestOf(const Entries& entries, NameOf nameOf) {
  std::size_t shortest = nameOf(entries[0]).size();
  for (const auto& entry : entries) shortest = std::min(shortest, nameOf(entry).size());
  return shortest;
}

constexpr auto Itself = [](std::u16string_view name) { return name; };
constexpr std::size_t ShortestWordOperator = ShortestOf(WordOperators, [](const WordOperator& entry) { return entry.Word; });
constexpr std::size_t LongestWordOperator = LongestOf(WordOperators, [](const WordOperator& entry) { return entry.Word; });
constexpr std::size_t LongestName = std::max(
    {LongestOf(FunctionNames, Itself), LongestOf(FunctionAliases, Itself),
     LongestOf(NameReplacements, [](const NameReplacement& entry) { return entry.Name; }), LongestWordOperator});
static_assert(ShortestWordOperator == 2 && LongestWordOperator == 3 && LongestName == 11);

// No name shorter than the shortest function name or alias ("sh", "ln") is looked up.
constexpr std::size_t ShortestFunctionName = std::min(ShortestOf(FunctionNames, Itself), ShortestOf(FunctionAliases, Itself));
static_assert(ShortestFunctionName == 2);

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

// The fast front end relies on this: a function's own name (no alias) is one letter run that
// is no word operator, and it is not replaced.
constexpr bool FunctionNamesStayAsTheyAre() {
  return std::none_of(FunctionNames.begin(), FunctionNames.end(), [](std::u16string_view name) {
    const bool hasDigit = name.find_first_of(u"0123456789") != std::u16string_view::npos;
    const bool isWordOperator = std::any_of(WordOperators.begin(), WordOperators.end(),
                                            [name](const WordOperator& entry) { return entry.Word == name; });
    return hasDigit || isWordOperator || IsReplacedName(name);
  });
}

static_assert(FunctionNamesStayAsTheyAre(), "function names are neither word operators nor replaced");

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

// What IsOneLetterVariable relies on: only "e" among the special names has one letter.
constexpr bool HasOneLetterOtherThanE(std::u16string_view name) { return name.size() == 1 && name != u"e"; }

constexpr bool OnlyEHasOneLetter() {
  const auto anyOneLetter = [](const auto& names, auto nameOf) {
    return std::any_of(names.begin(), names.end(), [&](const auto& entry) { return HasOneLetterOtherThanE(nameOf(entry)); });
  };
  const auto itself = [](std::u16string_view name) { return name; };
  return !anyOneLetter(FunctionNames, itself) && !anyOneLetter(FunctionAliases, itself) &&
         !anyOneLetter(WordOperators, [](const WordOperator& entry) { return entry.Word; }) &&
         !anyOneLetter(NameReplacements, [](const NameReplacement& entry) { return entry.Name; });
}

static_assert(OnlyEHasOneLetter(), "a one-letter name other than e is always a variable");
static_assert(!IsOneLetterVariable(u"e") && IsOneLetterVariable(u"x") && !IsOneLetterVariable(u"_"));

}  // namespace

const std::size_t LongestTableName = LongestName;

char16_t WordOperatorSymbol(std::u16string_view run) {
  if (run.size() < ShortestWordOperator || run.size() > LongestWordOperator) return 0;
  for (const WordOperator& entry : WordOperators) {
    if (entry.Word[0] == run[0] && entry.Word == run) return entry.Symbol;
  }
  return 0;
}

std::u16string_view NameReplacementOf(std::u16string_view name) {
  if (name.empty() || name.size() > LongestName || name[0] < u'a' || name[0] > u'z') return {};
  const std::size_t letter = static_cast<std::size_t>(name[0] - u'a');
  for (std::size_t i = 0; i < ReplacementBuckets.Counts[letter]; ++i) {
    const NameReplacement& entry = NameReplacements[ReplacementBuckets.Entries[letter][i]];
    if (entry.Name == name) return entry.Text;
  }
  return {};
}

std::optional<FunctionId> LookupFunction(std::u16string_view name) {
  if (name.size() < ShortestFunctionName || name.size() > LongestName) return std::nullopt;
  std::uint64_t key = 0;
  for (const char16_t c : name) {
    if (c >= 128) return std::nullopt;
    key = AddToNameKey(key, c);
  }
  return LookupFunction(name, key);
}

std::optional<FunctionId> LookupFunction(std::u16string_view name, std::uint64_t key) {
  if (name.size() < ShortestFunctionName || name.size() > LongestName) return std::nullopt;
  for (std::size_t slot = FirstSlot(key);; slot = (slot + 1) % SlotCount) {
    const NameSlot& entry = Names.Slots[slot];
    if (entry.Key == 0) return std::nullopt;
    if (entry.Key != key) continue;
    // Equal keys: the last eight characters are the same.
    if (entry.Name.size() == name.size() && (name.size() <= KeyLength || name == entry.Name)) return entry.Id;
  }
}

}  // namespace numbrel
