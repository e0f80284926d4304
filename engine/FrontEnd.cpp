#include "engine/FrontEnd.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/AsciiText.h"
#include "engine/Lexical.h"
#include "engine/NumberReading.h"
#include "engine/Power.h"
#include "engine/VariableTable.h"

namespace numbrel {
namespace {

// The classes of the characters a plain line is made of; every other character (TAB, CR, LF,
// NUL, symbols outside the delimiters, anything beyond ASCII) sends the line to the
// step-by-step rewriting.
enum class Kind : std::uint8_t { Other, Space, Delimiter, Letter, Digit, Point };  // Letter: or "_"

constexpr Kind KindOfClass(std::uint8_t bits) {
  if ((bits & lexclass::Space) != 0) return Kind::Space;
  if ((bits & lexclass::Delimiter) != 0) return Kind::Delimiter;
  if ((bits & lexclass::NameStart) != 0) return Kind::Letter;
  if ((bits & lexclass::Digit) != 0) return Kind::Digit;
  if ((bits & lexclass::Point) != 0) return Kind::Point;
  return Kind::Other;
}

// The classes of the character table, in the form this reader switches on.
constexpr std::array<Kind, 128> BuildKinds() {
  std::array<Kind, 128> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) kinds[c] = KindOfClass(lexclass::Table[c]);
  return kinds;
}

constexpr std::array<Kind, 128> Kinds = BuildKinds();

constexpr Kind KindOf(char16_t c) { return c < 128 ? Kinds[c] : Kind::Other; }

// Start tells the lines that begin with a character of class Other by the classes it lacks.
constexpr bool OthersLackPlainClasses() {
  for (std::size_t c = 0; c < Kinds.size(); ++c) {
    if ((Kinds[c] == Kind::Other) != ((lexclass::Table[c] & PlainLineReader::PlainClasses) == 0)) return false;
  }
  return true;
}
static_assert(OthersLackPlainClasses());

// The texts of the numbers the reader puts in: the "0" before a sign, the base of a
// scientific literal's power.
constexpr std::u16string_view ImpliedZeroText = u"0";
constexpr std::u16string_view TenText = u"10";

// 10 to the small integer powers of nearly every scientific literal, as "^" computes them:
// made with the same operation, once.
constexpr int TenPowerReach = 32;
const std::array<double, 2 * TenPowerReach + 1> TenPowers = [] {
  std::array<double, 2 * TenPowerReach + 1> table{};
  for (int k = -TenPowerReach; k <= TenPowerReach; ++k) {
    table[static_cast<std::size_t>(k + TenPowerReach)] = Power(10, k);
  }
  return table;
}();

// Returns 10 to the power exponent as "^" computes it, for a scientific literal's group.
double PowerOfTen(double exponent) {
  if (exponent >= -TenPowerReach && exponent <= TenPowerReach && exponent == static_cast<int>(exponent)) {
    return TenPowers[static_cast<std::size_t>(static_cast<int>(exponent) + TenPowerReach)];
  }
  return Power(10, exponent);
}

// Returns true when t holds a whole letter run that is a word operator.
bool HoldsWordOperator(std::u16string_view t) {
  std::size_t run = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && IsNameStart(t[i])) {
      ++run;
      continue;
    }
    if (IsWordOperator(std::u16string_view(t.data() + (i - run), run))) return true;
    run = 0;
  }
  return false;
}

// An ASCII character in lower case with its class bits, in one table for the loop over a name.
struct NameCharacter {
  char16_t Lower;
  std::uint8_t Bits;
};

constexpr std::array<NameCharacter, 128> NameCharacters = [] {
  std::array<NameCharacter, 128> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    const auto lower = FoldCase(static_cast<char16_t>(c));
    table[c] = {lower, lexclass::Of(lower)};
  }
  return table;
}();

// The key the name loop computes is the one the variable table hashes the name by.
constexpr std::uint64_t LoopKeyOf(std::u16string_view name) {
  std::uint64_t key = 0;
  for (const char16_t c : name) key = AddToNameKey(key, NameCharacters[c].Lower);
  return key;
}
static_assert(LoopKeyOf(u"subtotal") == VariableTable::KeyOf(u"subtotal") &&
              LoopKeyOf(u"x_1") == VariableTable::KeyOf(u"x_1") &&
              LoopKeyOf(u"a_long_name_9") == VariableTable::KeyOf(u"a_long_name_9"));

// Returns true when an "e" in t follows a digit: the scientific step would read a literal there.
bool HoldsExponent(std::u16string_view t) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (StartsExponent(t[i - 1], t[i])) return true;
  }
  return false;
}

// What the reading of a line writes: the tokens that the tokenizer would read from the
// rewritten text, for the whole line (Cut, the lower-case names apart) or a window at a time
// (Window, the names lower-cased where they stand); or nothing (Check, which lower-cases the
// names where they stand, for Window to read after it).
enum class Mode : std::uint8_t { Cut, Window, Check };

template <Mode M>
class Output {
 public:
  static constexpr bool Cuts = M != Mode::Check;
  static constexpr bool InPlace = M != Mode::Cut;

  // Cut: room for the tokens of a line of length characters in run, its names in names.
  Output(std::size_t length, TokenRun& run, std::u16string& names) {
    // No character of the line gives more than three tokens ("1e5" gives seven), the sign at
    // the start one more, and the end one.
    next_ = run.Open(3 * length + 16);
    if (names.size() < length) names.resize(length);
    names_ = names.data();
  }
  // Window and Check: the line is line, whose names are lower-cased where they stand.
  explicit Output(std::u16string& line) : line_(line.data()) {}

  // Window: the next tokens go from room on.
  void Rebase(Token* room) { next_ = room; }
  [[nodiscard]] Token* Next() const { return next_; }
  // Returns true when a delimiter at c could join the last token, or when c is a space, after
  // which one could.
  [[nodiscard]] bool MayJoin(char16_t c) const { return joinable_ && (EndsDelimiterPair(c) || c == u' '); }

  // Writes the delimiter c, with a "0" before a sign that begins the text or follows "(".
  // Two delimiters side by side are the one delimiter they form when enough characters follow
  // them (PairReach), as the tokenizer reads them; left to right, each joins at most once. The
  // pair that ends the text is parted again at the end.
  void PutDelimiter(char16_t c) {
    if (TakesImpliedZero(c, previous_)) PutNumber(ImpliedZeroText.data(), 1, true, 0);
    if constexpr (Cuts) {
      const Delimiter pair = joinable_ ? DoubleDelimiter(previous_, c) : Delimiter::None;
      if (pair != Delimiter::None) {
        Token& last = next_[-1];
        last.Delim = pair;
        last.Text = DelimiterTexts[static_cast<std::size_t>(pair)].data();
        last.Length = 2;
        joinable_ = false;
      } else {
        const Delimiter single = SingleDelimiter(c);
        Add(TokenType::Delimiter, DelimiterTexts[static_cast<std::size_t>(single)].data(), 1).Delim = single;
        joinable_ = true;
      }
    }
    previous_ = c;
  }

  // Writes a number whose digits are text, with its value when it is short.
  void PutNumber(const char16_t* text, std::size_t length, bool isShort, double value) {
    if constexpr (Cuts) {
      Token& token = Add(TokenType::Number, text, length);
      token.HasShortValue = isShort;
      token.ShortValue = value;
      joinable_ = false;
    }
    previous_ = text[length - 1];
  }
  void PutNumber(std::u16string_view text, const DecimalRun& run) {
    const bool isShort = IsShortDecimal(run);
    PutNumber(text.data(), text.size(), isShort, isShort ? ShortDecimalValue(run) : 0);
  }

  // Where a name that stands at at (in line) goes, lower-cased, while it is read.
  char16_t* NameRoom(const char16_t* at) {
    if constexpr (InPlace) {
      return line_ + (at - line_);
    } else {
      return names_;
    }
  }
  // Keeps the name just written at NameRoom as a variable or the function it names.
  void KeepName(std::u16string_view name, std::optional<FunctionId> function, std::uint64_t key) {
    if constexpr (Cuts) AddName(name, function, key);
    if constexpr (M == Mode::Cut) names_ += name.size();
    previous_ = name.back();
  }

  // Writes the name of a function that stands in a constant text: an alias's replacement.
  void PutFunctionName(std::u16string_view name, FunctionId function) {
    if constexpr (Cuts) AddName(name, function, 0);
    previous_ = name.back();
  }

  // Writes the group "(10^" exponent ")" of a scientific literal, exponent its digits with the
  // sign before them, if any.
  void PutTenPower(std::u16string_view exponent, const DecimalRun& digits) {
    if constexpr (Cuts) {
      if (IsShortDecimal(digits)) {
        const double value = ShortDecimalValue(digits);
        const double power = PowerOfTen(exponent[0] == u'-' ? -value : value);
        // A power the "^" refuses (none does for a short exponent) is left to the evaluator.
        if (std::isfinite(power)) {
          Token& token = Add(TokenType::Number, exponent.data(), exponent.size());
          token.TenPower = true;
          token.ShortValue = power;
          joinable_ = false;
          previous_ = u')';
          return;
        }
      }
    }
    PutDelimiter(u'(');
    PutNumber(TenText.data(), TenText.size(), true, 10);
    PutDelimiter(u'^');
    if (exponent[0] == u'+' || exponent[0] == u'-') PutDelimiter(exponent[0]);
    PutNumber(exponent.substr(exponent.size() - digits.Length), digits);
    PutDelimiter(u')');
  }

  // Writes a text of names, numbers and delimiters: a replacement, which no reader changes.
  void PutReplacement(std::u16string_view replacement) {
    std::size_t k = 0;
    while (k < replacement.size()) {
      const char16_t c = replacement[k];
      if (SingleDelimiter(c) != Delimiter::None) {
        PutDelimiter(c);
        ++k;
        continue;
      }
      const std::size_t first = k;
      while (k < replacement.size() && SingleDelimiter(replacement[k]) == Delimiter::None) ++k;
      const std::u16string_view word = replacement.substr(first, k - first);
      if (!IsNameStart(c)) {
        PutNumber(word, ScanDecimalRun(word.data(), word.data() + word.size()));
      } else {
        if constexpr (Cuts) AddName(word, LookupFunction(word), VariableTable::KeyOf(word));
        previous_ = word.back();
      }
    }
  }

  void Finish() {
    if constexpr (Cuts) {
      Token& last = next_[-1];
      if (last.Type == TokenType::Delimiter && last.Length == 2) {
        // Fewer than PairReach characters remain where the pair begins: two delimiters.
        const Delimiter first = SingleDelimiter(last.Text[0]);
        const Delimiter second = SingleDelimiter(last.Text[1]);
        last.Delim = first;
        last.Text = DelimiterTexts[static_cast<std::size_t>(first)].data();
        last.Length = 1;
        Add(TokenType::Delimiter, DelimiterTexts[static_cast<std::size_t>(second)].data(), 1).Delim = second;
      }
      *next_++ = Token{};
    }
  }

 private:
  Token& Add(TokenType type, const char16_t* text, std::size_t length) {
    Token& token = *next_++;
    token.Type = type;
    token.Delim = Delimiter::None;
    token.Function = FunctionId::Alias;
    token.Stop = TokenStop::End;
    token.HasShortValue = false;
    token.TenPower = false;
    token.Length = length;
    token.Text = text;
    return token;
  }
  // A function name, or a variable whose key (VariableTable::KeyOf) is key.
  void AddName(std::u16string_view name, std::optional<FunctionId> function, std::uint64_t key) {
    Token& token = Add(function ? TokenType::Function : TokenType::Variable, name.data(), name.size());
    if (function) {
      token.Function = *function;
    } else {
      token.NameKey = key;
    }
    joinable_ = false;
  }

  char16_t* line_ = nullptr;
  Token* next_ = nullptr;
  char16_t* names_ = nullptr;  // where the next lower-case name goes
  char16_t previous_ = u'(';   // the last character of the rewritten text, "(" at the start
  bool joinable_ = false;      // the last token is one delimiter character
};

// Where the reading of a line stands between two windows.
struct ReaderState {
  const char16_t* P = nullptr;
  char16_t LastNonSpace = 0;   // the last character before any replacement, spaces aside
  char16_t LastDelimiter = 0;  // the delimiter that ends the text before the current item
  std::ptrdiff_t Balance = 0;
  bool Finished = false;
};

// Reads a line in one pass, item by item, with one short reader for each kind of item; each
// returns why it declines the line, or None. The readers are inlined into the loop, so that a
// reason goes straight to the end of the reading and None costs no test. The text ends in a NUL (std::u16string keeps one
// behind its characters), which no inner loop reads past: it is no digit, letter or space.
// Windowed, the reading stops before the first item once the output has reached until,
// unless the item could join the last token.
template <Mode M, bool Windowed>
class PlainReader {
 public:
  PlainReader(const char16_t* end, const ReaderState& state, Output<M>& output)
      : end_(end), p_(state.P), lastNonSpace_(state.LastNonSpace), lastDelimiter_(state.LastDelimiter),
        balance_(state.Balance), output_(output) {}

  // Reads from the state's position to the end, or (Windowed) to until; state tells where it
  // stopped.
  [[gnu::always_inline]] PlainDecline Read(ReaderState& state, const Token* until) {
    for (;;) {
      const char16_t c = *p_;
      if constexpr (Windowed) {
        if (output_.Next() >= until && !EndsHead(c) && !output_.MayJoin(c)) {
          state = ReaderState{p_, lastNonSpace_, lastDelimiter_, balance_, false};
          return PlainDecline::None;
        }
      }
      PlainDecline why = PlainDecline::None;
      switch (KindOf(c)) {
        case Kind::Space: ++p_; break;
        case Kind::Delimiter: why = ReadDelimiter(c); break;
        case Kind::Digit:
        case Kind::Point: why = ReadNumber(); break;
        case Kind::Letter: why = ReadName(); break;
        case Kind::Other:
          // The NUL at the end and the comment mark end the head; any other such character
          // sends the line elsewhere.
          if (!EndsHead(c)) return PlainDecline::Character;
          return Finish(state);
      }
      if (why != PlainDecline::None) return why;
    }
  }

 private:
  // Returns true when c, at p_, ends the head of the line: the end of the text or a comment.
  [[gnu::always_inline]] bool EndsHead(char16_t c) const { return p_ == end_ || c == CommentMark; }

  // At the end of the head: state.P tells where it is.
  [[gnu::always_inline]] PlainDecline Finish(ReaderState& state) {
    if (balance_ != 0) return PlainDecline::Unbalanced;
    if (lastNonSpace_ == 0) return PlainDecline::Empty;
    output_.Finish();
    state.P = p_;
    if constexpr (Windowed) state.Finished = true;
    return PlainDecline::None;
  }

  // Skips the spaces after a word at q; returns false unless a delimiter or the end of the
  // head follows.
  [[gnu::always_inline]] bool EndsItem(const char16_t*& q) const {
    while (*q == u' ') ++q;
    return KindOf(*q) == Kind::Delimiter || q == end_ || *q == CommentMark;
  }

  [[gnu::always_inline]] PlainDecline ReadDelimiter(char16_t c) {
    if (c == u'(') {
      if (lastNonSpace_ == u')') return PlainDecline::JuxtaposedGroups;
      ++balance_;
    } else if (c == u')') {
      --balance_;
    }
    output_.PutDelimiter(c);
    lastNonSpace_ = lastDelimiter_ = c;
    ++p_;
    return PlainDecline::None;
  }

  // Digits with at most one ".", or a scientific literal, then spaces at most.
  [[gnu::always_inline]] PlainDecline ReadNumber() {
    const char16_t* const begin = p_;
    const DecimalRun run = ScanDecimalRunToNul(begin);
    p_ += run.Length;
    if (lastDelimiter_ == u')') return PlainDecline::GluedToGroup;
    if (run.Digits == 0) return PlainDecline::NumberForm;
    const char16_t c = *p_;
    const char16_t* next = p_;
    // Most numbers end at a delimiter other than "(", or at the end of the line: then none of
    // the tests below declines.
    if (!((KindOf(c) == Kind::Delimiter && c != u'(') || p_ == end_)) {
      if (c == u'.') return PlainDecline::NumberForm;
      if (StartsExponent(p_[-1], FoldCase(c))) return ReadScientific(begin, run);
      if (!EndsItem(next)) return PlainDecline::NoDelimiterAfter;
      if (*next == u'(') return PlainDecline::GluedToGroup;
    }
    output_.PutNumber({begin, run.Length}, run);
    lastNonSpace_ = p_[-1];
    p_ = next;
    return PlainDecline::None;
  }

  // mantissa "e" [sign] digits becomes mantissa "*(10^" [sign] digits ")".
  [[gnu::always_inline]] PlainDecline ReadScientific(const char16_t* begin, const DecimalRun& mantissa) {
    const char16_t* const exponentBegin = p_ + 1;
    const ExponentRun exponent = ScanExponent(exponentBegin, end_);
    if (exponent.Digits == 0 || exponentBegin[exponent.Length] == u'.') return PlainDecline::Literal;
    const char16_t* const exponentEnd = exponentBegin + exponent.Length;
    const char16_t* next = exponentEnd;
    if (!EndsItem(next)) return PlainDecline::Literal;
    output_.PutNumber({begin, mantissa.Length}, mantissa);
    output_.PutDelimiter(u'*');
    const DecimalRun digits{exponent.Digits, exponent.Digits, 0,
                            static_cast<std::uint64_t>(exponent.Value)};
    output_.PutTenPower({exponentBegin, exponent.Length}, digits);
    lastNonSpace_ = lastDelimiter_ = u')';
    p_ = next;
    return PlainDecline::None;
  }

  // Letters, digits and "_" from a letter or "_" on, then spaces at most.
  [[gnu::always_inline]] PlainDecline ReadName() {
    const char16_t* const begin = p_;
    char16_t* const name = output_.NameRoom(begin);
    name[0] = FoldCase(*p_);
    if (const Kind after = KindOf(p_[1]); after != Kind::Letter && after != Kind::Digit &&
                                          IsOneLetterVariable({name, 1})) {
      // The most frequent name, which no lookup can find.
      const char16_t* next = p_ + 1;
      if (!EndsItem(next)) return PlainDecline::NoDelimiterAfter;
      if (*next == u'(' || lastDelimiter_ == u')') return PlainDecline::GluedToGroup;
      output_.KeepName({name, 1}, std::nullopt, name[0]);
      lastNonSpace_ = name[0];
      p_ = next;
      return PlainDecline::None;
    }
    // The classes of the name's characters are gathered as it is read; what they tell is
    // looked at once, after it.
    std::uint8_t classes = 0;
    std::uint64_t key = 0;
    for (;; ++p_) {  // the NUL at the end is no letter or digit
      const char16_t c = *p_;
      if (c >= NameCharacters.size()) break;
      const NameCharacter character = NameCharacters[c];
      if ((character.Bits & (lexclass::NameStart | lexclass::Digit)) == 0) break;
      classes |= character.Bits;
      name[p_ - begin] = character.Lower;
      key = AddToNameKey(key, character.Lower);
    }
    const std::u16string_view t(name, static_cast<std::size_t>(p_ - begin));
    const bool hasLetter = (classes & lexclass::Letter) != 0;
    const bool hasDigit = (classes & lexclass::Digit) != 0;
    if (!hasLetter) return PlainDecline::NameForm;
    // The scientific step would take "2e" inside the name for a literal.
    if (hasDigit && HoldsExponent(t)) return PlainDecline::Literal;
    const char16_t* next = p_;
    if (!EndsItem(next)) return PlainDecline::NoDelimiterAfter;
    return KeepName(t, key, hasDigit, next);
  }

  // The tests of a name that the rewriting makes too, all from the name's one look-up, then the
  // name kept or replaced.
  [[gnu::always_inline]] PlainDecline KeepName(std::u16string_view t, std::uint64_t key, bool hasDigit,
                                               const char16_t* next) {
    const char16_t following = *next;  // NUL at the end
    const bool glued = following == u'(' || lastDelimiter_ == u')';
    const NameFacts* const facts = LookupName(t, key);
    if (facts == nullptr) {
      // A variable, the most frequent name; only digits split it into several letter runs.
      if (glued) return PlainDecline::GluedToGroup;
      if (hasDigit && HoldsWordOperator(t)) return PlainDecline::WordOperator;
      return Keep(t, std::nullopt, key, next);
    }
    if (facts->IsReserved) return PlainDecline::ReservedName;
    // "==" after a constant is left to the rewriting as well.
    if (following == u'=' && facts->IsConstant) return PlainDecline::ConstantAssigned;
    if (glued && !facts->IsFunction) return PlainDecline::GluedToGroup;
    // A function's own name is neither a word operator nor replaced; an alias is replaced.
    if (facts->WordSymbol != 0) return PlainDecline::WordOperator;
    if (facts->ReplacedByFunction) {
      output_.PutFunctionName(facts->Replacement, facts->ReplacementFunction);
      lastNonSpace_ = t.back();
      p_ = next;
      return PlainDecline::None;
    }
    if (facts->ReplacedByNumber) {
      output_.PutNumber(facts->Replacement.data(), facts->Replacement.size(), true, facts->ReplacementNumber);
      lastNonSpace_ = t.back();
      p_ = next;
      return PlainDecline::None;
    }
    if (!facts->Replacement.empty()) {
      output_.PutReplacement(facts->Replacement);
      lastNonSpace_ = t.back();
      p_ = next;
      return PlainDecline::None;
    }
    return Keep(t, facts->IsFunction ? std::optional<FunctionId>(facts->Function) : std::nullopt, key, next);
  }

  // Keeps the name t, read where it stands and of key, as a variable or the function given.
  [[gnu::always_inline]] PlainDecline Keep(std::u16string_view t, std::optional<FunctionId> function,
                                           std::uint64_t key, const char16_t* next) {
    output_.KeepName(t, function, key);
    lastNonSpace_ = t.back();
    p_ = next;
    return PlainDecline::None;
  }

  const char16_t* const end_;
  const char16_t* p_;
  char16_t lastNonSpace_;
  char16_t lastDelimiter_;
  std::ptrdiff_t balance_;
  Output<M>& output_;
};

template <Mode M, bool Windowed>
PlainDecline ReadPlainLine(const char16_t* end, ReaderState& state, Output<M>& output, const Token* until) {
  return PlainReader<M, Windowed>(end, state, output).Read(state, until);
}

// How many tokens a window of a long line holds, and the room it may need beyond them: the
// item that reaches the bound is written whole.
constexpr std::size_t WindowTokens = 256;
constexpr std::size_t WindowSlack = 32;

}  // namespace

// A long line read a window at a time: a copy of it, whose names are lower-cased where they
// stand; where the reading stopped; and what it wrote last (for the "0" before a sign and the
// joining of delimiters).
struct PlainLineReader::Windows {
  std::u16string Line;
  Output<Mode::Window> Writer{Line};
  ReaderState State;
};

PlainLineReader::PlainLineReader() = default;
PlainLineReader::~PlainLineReader() = default;

PlainDecline PlainLineReader::Read(const std::u16string& line) {
  run_.Reset();
  const char16_t* const end = line.data() + line.size();
  if (line.size() <= MaxCutLength) {
    Output<Mode::Cut> output(line.size(), run_, names_);
    whole_ = output.Next();
    ReaderState state{line.data()};
    const PlainDecline why = ReadPlainLine<Mode::Cut, false>(end, state, output, nullptr);
    head_ = static_cast<std::size_t>(state.P - line.data());
    return why;
  }
  whole_ = nullptr;
  if (!windows_) windows_ = std::make_unique<Windows>();
  Windows& windows = *windows_;
  windows.Line = line;
  {
    Output<Mode::Check> check(windows.Line);
    ReaderState state{windows.Line.data()};
    const PlainDecline why = ReadPlainLine<Mode::Check, false>(windows.Line.data() + windows.Line.size(), state, check, nullptr);
    if (why != PlainDecline::None) return why;
    head_ = static_cast<std::size_t>(state.P - windows.Line.data());
  }
  windows.Writer = Output<Mode::Window>(windows.Line);
  windows.State = ReaderState{windows.Line.data()};
  return PlainDecline::None;
}

const Token* PlainLineReader::NextWindow() {
  Windows& windows = *windows_;
  Token* const first = run_.Open(WindowTokens + WindowSlack + 2);
  Token* next = first;
  if (!windows.State.Finished) {
    windows.Writer.Rebase(first);
    const char16_t* const end = windows.Line.data() + windows.Line.size();
    // The check has read the line already, and taken it.
    ReadPlainLine<Mode::Window, true>(end, windows.State, windows.Writer, first + WindowTokens);
    next = windows.Writer.Next();
  }
  if (windows.State.Finished) {
    // Finish has written the end after the last tokens; a run after it holds just the end.
    if (next == first) *next++ = Token{};
  } else {
    *next = Token{};
    next->Stop = TokenStop::Refill;
    ++next;
  }
  run_.Close(next);
  return first;
}

}  // namespace numbrel
