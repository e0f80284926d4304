#pragma once
// The lexical tables of the expression language and the character tests shared by the
// tokenizer, the rewriting and the variable table.

// The reference evaluation of the tests reads the language with tables of its own; it must not
// reach this header, even through another.
#ifdef NUMBREL_READS_ITS_OWN_LANGUAGE
#error "the reference evaluation includes the engine's reading of the language"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/TokenKinds.h"

namespace numbrel {

inline constexpr std::array<std::u16string_view, 43> FunctionNames = {
    u"round", u"iif", u"perm", u"comb", u"fac", u"short", u"mean", u"cov", u"std", u"prod",
    u"max", u"min", u"sum", u"not", u"angtorad", u"radtoang", u"sh", u"ch", u"th", u"arsh",
    u"arch", u"arth", u"arcsin", u"arccos", u"arctan", u"arccot", u"sin", u"cos", u"tan", u"cot",
    u"abs", u"exp", u"sgn", u"sqr", u"int", u"fix", u"lg", u"ln", u"arcsec", u"arccsc", u"sec",
    u"csc", u"rnd"};
static_assert(FunctionNames.size() == static_cast<std::size_t>(FunctionId::Alias),
              "one name per function, in enum order");

inline constexpr std::array<std::u16string_view, 16> FunctionAliases = {
    u"permutation", u"combination", u"hsin", u"hcos", u"htan", u"harcsin", u"harccos",
    u"harctan", u"log", u"sqrt", u"tg", u"average", u"product", u"factorial", u"ator", u"rtoa"};

/// What the tables of the language say of one name: a function name or alias, a constant, a
/// word operator, and what replaces it. A name that no table holds, every variable, has none.
struct NameFacts {
  bool IsFunction = false;                  ///< one of the 43 names or an alias
  FunctionId Function = FunctionId::Alias;  ///< Alias for an alias
  bool IsConstant = false;                  ///< true, false, e, pi, inf or eps
  bool IsReserved = false;                  ///< inf or eps, which no line may hold
  char16_t WordSymbol = 0;                  ///< the symbol of a word operator, 0 for any other name
  std::u16string_view Replacement;          ///< the text that replaces an alias, true, false, pi or e
  /// What the replacement is, when it is one token: the function of an alias, or the number
  /// that pi and e stand for (the value of their texts).
  bool ReplacedByFunction = false;
  FunctionId ReplacementFunction = FunctionId::Alias;
  bool ReplacedByNumber = false;
  double ReplacementNumber = 0;
};

/// Returns the facts of name (case-sensitive), null when no table holds it: the one look-up of
/// every table of names, which all the tests of names below use.
const NameFacts* LookupName(std::u16string_view name);

/// Returns the function that name denotes exactly (case-sensitive): one of the 43 names, Alias
/// for one of the 16 aliases, nothing for any other text. One of the 43 names holds no digit, is
/// no word operator and is not replaced.
std::optional<FunctionId> LookupFunction(std::u16string_view name);

/// Adds the next character c (ASCII) of a name to the key of the characters before it, 0 for
/// none: the key that the function table is looked up by, the name's last eight characters.
constexpr std::uint64_t AddToNameKey(std::uint64_t key, char16_t c) { return key << 8 | c; }

namespace lexical_detail {
/// One name of the table of names; Key 0 marks a free slot.
struct NameSlot {
  std::uint64_t Key = 0;
  std::u16string_view Name;
  NameFacts Facts;
};
inline constexpr std::size_t NameSlotBits = 8;
inline constexpr std::size_t NameSlotCount = std::size_t{1} << NameSlotBits;
/// The multiplier puts every name at most one slot from where its key points, and each of the
/// names a sheet uses most ("sin", "sqrt", "pi", "e", "max", ...) at that slot itself.
constexpr std::size_t FirstNameSlot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0xE315'1288'62C3'3A4Fu) >> (64 - NameSlotBits));
}
/// The table, built at compile time in Lexical.cpp, where its rules are checked.
extern const std::array<NameSlot, NameSlotCount> NameSlots;
/// The longest name of the table ("permutation").
inline constexpr std::size_t LongestTableName = 11;
/// A key holds this many characters; a longer name is compared whole.
inline constexpr std::size_t NameKeyLength = 8;
}  // namespace lexical_detail

/// LookupName(name) for a name of ASCII characters only whose key (AddToNameKey) is key;
/// inlined where names are read.
inline const NameFacts* LookupName(std::u16string_view name, std::uint64_t key) {
  using namespace lexical_detail;
  if (name.size() > LongestTableName) return nullptr;
  for (std::size_t slot = FirstNameSlot(key);; slot = (slot + 1) % NameSlotCount) {
    const NameSlot& entry = NameSlots[slot];
    if (entry.Key == 0) return nullptr;
    if (entry.Key != key) continue;
    // Equal keys: the last eight characters are the same.
    if (entry.Name.size() == name.size() && (name.size() <= NameKeyLength || name == entry.Name)) return &entry.Facts;
  }
}

/// LookupFunction(name) for a name of ASCII characters only whose key (AddToNameKey) is key.
std::optional<FunctionId> LookupFunction(std::u16string_view name, std::uint64_t key);

/// Returns the name of a built-in function, or nothing for another id.
constexpr std::u16string_view FunctionNameOf(FunctionId function) {
  const auto index = static_cast<std::size_t>(function);
  return index < FunctionNames.size() ? FunctionNames[index] : std::u16string_view();
}

/// Returns true when name equals a function name or alias exactly.
inline bool IsFunctionName(std::u16string_view name) { return LookupFunction(name).has_value(); }

/// One delimiter character and the delimiter it is by itself.
struct SingleDelimiterEntry {
  char Character;
  Delimiter Value;
};

/// The seventeen one-character delimiters: the one list every reader of the language takes
/// its delimiters and token ends from.
inline constexpr std::array<SingleDelimiterEntry, 17> SingleDelimiters = {{
    {'=', Delimiter::Assign}, {',', Delimiter::Comma}, {'+', Delimiter::Plus}, {'-', Delimiter::Minus},
    {'*', Delimiter::Times}, {'/', Delimiter::Divide}, {'\\', Delimiter::IntDivide}, {'%', Delimiter::Modulo},
    {'^', Delimiter::Power}, {'>', Delimiter::Greater}, {'<', Delimiter::Less}, {'(', Delimiter::Open},
    {')', Delimiter::Close}, {'&', Delimiter::And}, {'|', Delimiter::Or}, {'!', Delimiter::Xor},
    {'~', Delimiter::Eqv},
}};

/// The classes of the ASCII characters, as bits, for the character tests below. Every table a
/// reader of the language switches on is built from this one.
namespace lexclass {
inline constexpr std::uint8_t Letter = 1;     ///< an ASCII letter
inline constexpr std::uint8_t Underscore = 2;
inline constexpr std::uint8_t Digit = 4;
inline constexpr std::uint8_t Point = 8;
inline constexpr std::uint8_t Delimiter = 16;  ///< one of the seventeen one-character delimiters
inline constexpr std::uint8_t TokenEnd = 32;   ///< a delimiter, TAB, NUL, LF or CR
inline constexpr std::uint8_t Space = 64;      ///< U+0020 only
inline constexpr std::uint8_t NameStart = Letter | Underscore;
inline constexpr std::uint8_t NumberStart = Digit | Point;

constexpr std::array<std::uint8_t, 128> BuildTable() {
  std::array<std::uint8_t, 128> table{};
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] |= Letter;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] |= Letter;
  table['_'] |= Underscore;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] |= Digit;
  table['.'] |= Point;
  table[' '] |= Space;
  for (const SingleDelimiterEntry& entry : SingleDelimiters) {
    table[static_cast<std::size_t>(entry.Character)] |= Delimiter | TokenEnd;
  }
  for (const char c : {'\t', '\0', '\n', '\r'}) table[static_cast<std::size_t>(c)] |= TokenEnd;
  return table;
}

inline constexpr std::array<std::uint8_t, 128> Table = BuildTable();

/// Returns the class bits of c; a character outside ASCII has none.
constexpr std::uint8_t Of(char16_t c) { return c < 128 ? Table[c] : std::uint8_t{0}; }

constexpr std::array<numbrel::Delimiter, 128> BuildDelimiters() {
  std::array<numbrel::Delimiter, 128> table{};
  for (const SingleDelimiterEntry& entry : SingleDelimiters) table[static_cast<std::size_t>(entry.Character)] = entry.Value;
  return table;
}

inline constexpr std::array<numbrel::Delimiter, 128> Delimiters = BuildDelimiters();
}  // namespace lexclass

/// Returns true for an ASCII letter or "_".
constexpr bool IsNameStart(char16_t c) { return (lexclass::Of(c) & lexclass::NameStart) != 0; }

/// Returns true for an ASCII digit or ".".
constexpr bool IsNumberStart(char16_t c) { return (lexclass::Of(c) & lexclass::NumberStart) != 0; }

/// Returns true for an ASCII digit.
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// Returns the delimiter that the character c is by itself, None for any other character.
constexpr Delimiter SingleDelimiter(char16_t c) { return c < 128 ? lexclass::Delimiters[c] : Delimiter::None; }

/// Returns true when c can end a two-character delimiter: only "=" and ">" do.
constexpr bool EndsDelimiterPair(char16_t c) { return c == u'=' || c == u'>'; }

/// A two-character delimiter is read only where at least this many characters remain, itself
/// included: "==" at the very end of a text is two "=".
inline constexpr std::size_t PairReach = 3;

/// Returns the two-character delimiter "==", ">=", "<=" or "<>" that first and second form,
/// None for any other pair (second ends none unless EndsDelimiterPair).
constexpr Delimiter DoubleDelimiter(char16_t first, char16_t second) {
  if (!EndsDelimiterPair(second)) return Delimiter::None;
  if (second == u'=') {
    if (first == u'=') return Delimiter::Equal;
    if (first == u'>') return Delimiter::GreaterEqual;
    if (first == u'<') return Delimiter::LessEqual;
  }
  if (first == u'<' && second == u'>') return Delimiter::NotEqual;
  return Delimiter::None;
}

/// The characters of one delimiter: one or two, then 0.
using DelimiterCharacters = std::array<char16_t, 3>;

constexpr std::array<DelimiterCharacters, DelimiterCount> BuildDelimiterTexts() {
  std::array<DelimiterCharacters, DelimiterCount> texts{};
  for (const SingleDelimiterEntry& entry : SingleDelimiters) {
    texts[static_cast<std::size_t>(entry.Value)] = {static_cast<char16_t>(entry.Character), 0, 0};
  }
  for (const char16_t first : {u'=', u'>', u'<'}) {
    for (const char16_t second : {u'=', u'>'}) {
      const Delimiter pair = DoubleDelimiter(first, second);
      if (pair != Delimiter::None) texts[static_cast<std::size_t>(pair)] = {first, second, 0};
    }
  }
  return texts;
}

/// The text of every delimiter, for the tokens that stand for one.
inline constexpr std::array<DelimiterCharacters, DelimiterCount> DelimiterTexts = BuildDelimiterTexts();

/// Returns the text of the delimiter d.
constexpr std::u16string_view DelimiterText(Delimiter d) {
  const DelimiterCharacters& text = DelimiterTexts[static_cast<std::size_t>(d)];
  return {text.data(), text[1] == 0 ? std::size_t{1} : std::size_t{2}};
}

static_assert(DelimiterText(Delimiter::NotEqual) == u"<>" && DelimiterText(Delimiter::Eqv) == u"~" &&
              DelimiterText(Delimiter::LessEqual) == u"<=" && DelimiterText(Delimiter::Assign) == u"=");

/// Returns true for a character that ends a name or number: a one-character delimiter, TAB,
/// NUL, LF or CR. A space is no token end.
constexpr bool IsTokenEnd(char16_t c) { return (lexclass::Of(c) & lexclass::TokenEnd) != 0; }

static_assert(IsTokenEnd(u'\\') && IsTokenEnd(u'~') && IsTokenEnd(u'\r') && !IsTokenEnd(u' ') &&
              !IsTokenEnd(u'\uFF0B') && IsNameStart(u'_') && !IsNameStart(u'0') &&
              IsNumberStart(u'.') && SingleDelimiter(u'\t') == Delimiter::None &&
              SingleDelimiter(u'\\') == Delimiter::IntDivide && SingleDelimiter(u'~') == Delimiter::Eqv);

/// The sign rule of the canonical text: a "0" goes before a "+" or "-" that begins the text or
/// follows "(". previous is the character before c, "(" at the start of the text.
constexpr bool TakesImpliedZero(char16_t c, char16_t previous) {
  return previous == u'(' && (c == u'+' || c == u'-');
}

/// Returns true when an "e" at c, after previous, begins the exponent of a scientific literal
/// rather than continuing a name: previous is a digit or ".".
constexpr bool StartsExponent(char16_t previous, char16_t c) { return c == u'e' && IsNumberStart(previous); }

/// The mark that begins a line's comment: the line's expression ends before it.
inline constexpr char16_t CommentMark = u'\'';

/// The texts that the constants pi and e are replaced by, and the value of pi: the double
/// nearest to its text (the quotient of two exact doubles is correctly rounded).
inline constexpr std::u16string_view PiText = u"3.14159265358979";
inline constexpr std::u16string_view EText = u"2.71828182845905";
inline constexpr double Pi = 314159265358979.0 / 100000000000000.0;
inline constexpr double E = 271828182845905.0 / 100000000000000.0;

/// Returns true for "inf" and "eps", the reserved constants that no line may hold.
inline bool IsReservedName(std::u16string_view name) {
  const NameFacts* const facts = LookupName(name);
  return facts != nullptr && facts->IsReserved;
}

/// Returns true when name is one of the six constants "true", "false", "e", "pi", "inf", "eps".
inline bool IsConstantName(std::u16string_view name) {
  const NameFacts* const facts = LookupName(name);
  return facts != nullptr && facts->IsConstant;
}

/// Returns true when name is one letter other than "e": a variable whatever follows it, since no
/// constant but "e", no function, alias, word operator or replaced name has a single letter.
constexpr bool IsOneLetterVariable(std::u16string_view name) {
  return name.size() == 1 && name[0] != u'e' && IsNameStart(name[0]) && name[0] != u'_';
}

/// The lengths of the shortest and the longest word operator (the table of Lexical.cpp is
/// checked against them).
inline constexpr std::size_t ShortestWordOperator = 2;
inline constexpr std::size_t LongestWordOperator = 3;

namespace lexical_detail {
/// WordOperatorSymbol of a run of a word operator's length.
char16_t WordOperatorSymbolOfLength(std::u16string_view run);
}  // namespace lexical_detail

/// Returns the symbol of the word operator ("and", "xor", "eqv", "mod", "div", "or") that run
/// is, or 0 for any other text. Runs too short or too long for a word operator are told at once,
/// inline.
inline char16_t WordOperatorSymbol(std::u16string_view run) {
  if (run.size() < ShortestWordOperator || run.size() > LongestWordOperator) return 0;
  return lexical_detail::WordOperatorSymbolOfLength(run);
}

/// Returns true when run is one of the six word operators.
inline bool IsWordOperator(std::u16string_view run) { return WordOperatorSymbol(run) != 0; }

/// Returns the text that replaces the item name (an alias or one of the constants true, false,
/// pi and e), or the empty text when name is replaced by nothing.
std::u16string_view NameReplacementOf(std::u16string_view name);

}  // namespace numbrel
