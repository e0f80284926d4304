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


struct WordOperator {
  std::u16string_view Word;
  char16_t Symbol;
};

// The words that stand for operators, replaced wherever a whole letter run equals one.
constexpr std::array<WordOperator, 6> WordOperators = {{
    {u"and", u'&'}, {u"xor", u'!'}, {u"eqv", u'~'}, {u"mod", u'%'}, {u"div", u'\\'}, {u"or", u'|'},
}};

// The constants; inf and eps are reserved: no line may hold them.
constexpr std::array<std::u16string_view, 6> Constants = {u"true", u"false", u"e", u"pi", u"inf", u"eps"};
constexpr std::array<std::u16string_view, 2> ReservedConstants = {u"inf", u"eps"};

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
constexpr auto WordOf = [](const WordOperator& entry) { return entry.Word; };
constexpr std::size_t LongestName = std::max(
    {LongestOf(FunctionNames, Itself), LongestOf(FunctionAliases, Itself),
     LongestOf(Constants, Itself), LongestOf(WordOperators, WordOf)});
static_assert(ShortestOf(WordOperators, WordOf) == ShortestWordOperator &&
              LongestOf(WordOperators, WordOf) == LongestWordOperator && LongestName == 11);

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

// The one table of names: every function name and alias, constant and word operator, with all
// that the readers of the language need to know of it, found with one look-up by the name's key.
using lexical_detail::NameSlot;
constexpr std::size_t SlotCount = lexical_detail::NameSlotCount;
constexpr std::size_t FirstSlot(std::uint64_t key) { return lexical_detail::FirstNameSlot(key); }

struct NameTable {
  std::array<NameSlot, SlotCount> Slots{};

  // Returns the facts of a name the table holds.
  constexpr const NameFacts& At(std::u16string_view name) const {
    std::size_t slot = FirstSlot(KeyOf(name));
    while (Slots[slot].Name != name) slot = (slot + 1) % SlotCount;
    return Slots[slot].Facts;
  }

  // Returns the facts of name, adding the name when it is new.
  constexpr NameFacts& At(std::u16string_view name) {
    const std::uint64_t key = KeyOf(name);
    std::size_t slot = FirstSlot(key);
    while (Slots[slot].Key != 0 && Slots[slot].Name != name) slot = (slot + 1) % SlotCount;
    Slots[slot].Key = key;
    Slots[slot].Name = name;
    return Slots[slot].Facts;
  }
};

constexpr NameTable BuildNameTable() {
  NameTable table;
  for (std::size_t i = 0; i < FunctionNames.size(); ++i) {
    NameFacts& facts = table.At(FunctionNames[i]);
    facts.IsFunction = true;
    facts.Function = static_cast<FunctionId>(i);
  }
  for (const std::u16string_view alias : FunctionAliases) table.At(alias).IsFunction = true;
  for (const std::u16string_view constant : Constants) table.At(constant).IsConstant = true;
  for (const std::u16string_view constant : ReservedConstants) table.At(constant).IsReserved = true;
  for (const WordOperator& entry : WordOperators) table.At(entry.Word).WordSymbol = entry.Symbol;
  for (const NameReplacement& entry : NameReplacements) table.At(entry.Name).Replacement = entry.Text;
  // The replacements of one token, known ahead: the canonical names of the aliases, and pi and e.
  for (NameSlot& slot : table.Slots) {
    NameFacts& facts = slot.Facts;
    if (slot.Key == 0 || facts.Replacement.empty()) continue;
    for (std::size_t i = 0; i < FunctionNames.size(); ++i) {
      if (FunctionNames[i] != facts.Replacement) continue;
      facts.ReplacedByFunction = true;
      facts.ReplacementFunction = static_cast<FunctionId>(i);
    }
  }
  table.At(u"pi").ReplacedByNumber = true;
  table.At(u"pi").ReplacementNumber = Pi;
  table.At(u"e").ReplacedByNumber = true;
  table.At(u"e").ReplacementNumber = E;
  return table;
}

constexpr NameTable Names = BuildNameTable();

constexpr std::size_t NamesHeld() {
  std::size_t count = 0;
  for (const NameSlot& slot : Names.Slots) count += slot.Key != 0;
  return count;
}

static_assert(NamesHeld() == FunctionNames.size() + FunctionAliases.size() + Constants.size() + WordOperators.size(),
              "no name stands in two tables, so that each has one slot");
static_assert(NamesHeld() < SlotCount / 2, "the table stays sparse");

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

// The constants replaced are those of ConstantList but the reserved ones.
constexpr bool ConstantsReplacedButReserved() {
  for (const std::u16string_view constant : Constants) {
    const bool reserved = std::find(ReservedConstants.begin(), ReservedConstants.end(), constant) != ReservedConstants.end();
    if (reserved == IsReplacedName(constant)) return false;
  }
  return true;
}

static_assert(ConstantsReplacedButReserved(), "true, false, e and pi are replaced, inf and eps refused");

constexpr bool EveryAliasReplacedByAFunction() {
  for (const std::u16string_view alias : FunctionAliases) {
    if (!Names.At(alias).ReplacedByFunction) return false;
  }
  return true;
}

static_assert(EveryAliasReplacedByAFunction(), "an alias is replaced by a function's own name");
static_assert(PiText == u"3.14159265358979" && EText == u"2.71828182845905" && Pi == 3.14159265358979 &&
              E == 2.71828182845905, "pi and e are the values of their texts");

static_assert(LongestName == lexical_detail::LongestTableName && KeyLength == lexical_detail::NameKeyLength);

}  // namespace

// Constant-initialized: no reader of names can see it before it is filled.
constinit const std::array<NameSlot, SlotCount> lexical_detail::NameSlots = Names.Slots;

char16_t lexical_detail::WordOperatorSymbolOfLength(std::u16string_view run) {
  const NameFacts* const facts = LookupName(run);
  return facts != nullptr ? facts->WordSymbol : 0;
}

std::u16string_view NameReplacementOf(std::u16string_view name) {
  const NameFacts* const facts = LookupName(name);
  return facts != nullptr ? facts->Replacement : std::u16string_view();
}

const NameFacts* LookupName(std::u16string_view name) {
  if (name.empty() || name.size() > LongestName) return nullptr;
  std::uint64_t key = 0;
  for (const char16_t c : name) {
    if (c >= 128) return nullptr;
    key = AddToNameKey(key, c);
  }
  return LookupName(name, key);
}

std::optional<FunctionId> LookupFunction(std::u16string_view name) {
  const NameFacts* const facts = LookupName(name);
  if (facts == nullptr || !facts->IsFunction) return std::nullopt;
  return facts->Function;
}

std::optional<FunctionId> LookupFunction(std::u16string_view name, std::uint64_t key) {
  const NameFacts* const facts = LookupName(name, key);
  if (facts == nullptr || !facts->IsFunction) return std::nullopt;
  return facts->Function;
}

}  // namespace numbrel
