#include "engine/FrontEnd.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Lexical.h"
#include "engine/NumberReading.h"
#include "engine/Power.h"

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

constexpr char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}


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
    if ((run == 2 || run == 3) && IsWordOperator(t.substr(i - run, run))) return true;
    run = 0;
  }
  return false;
}

// What the reading of a line writes: the tokens that the tokenizer would read from the
// rewritten text, for the whole line (Cut, the lower-case names apart) or a window at a time
// (Window, the names lower-cased where they stand); the rewritten text (Text); or nothing
// (Check, which lower-cases the names where they stand, for Window to read after it).
enum class Mode : std::uint8_t { Cut, Window, Text, Check };

template <Mode M>
class Output {
 public:
  static constexpr bool Cuts = M == Mode::Cut || M == Mode::Window;
  static constexpr bool InPlace = M == Mode::Window || M == Mode::Check;

  // Cut: room for the tokens of a line of length characters in tokens. Text: out.
  Output(std::size_t length, TokenList* tokens, std::u16string* out) : tokens_(tokens), out_(out) {
    if constexpr (M == Mode::Cut) {
      // No character of the line gives more than three tokens ("1e5" gives seven), the sign
      // at the start one more, and the end one.
      std::vector<Token>& room = tokens_->Room;
      if (room.size() < 3 * length + 16) room.resize(3 * length + 16);
      next_ = room.data();
      std::u16string& names = tokens_->Names;
      if (names.size() < length) names.resize(length);
      names_ = names.data();
    } else if constexpr (M == Mode::Text) {
      out_->resize(length + 32);
    }
  }
  // Window and Check: the line is line, whose names are lower-cased where they stand.
  explicit Output(std::u16string& line) : tokens_(nullptr), out_(nullptr), line_(line.data()) {}

  // Window: the next tokens go from room on.
  void Rebase(Token* room) { next_ = room; }
  [[nodiscard]] const Token* Next() const { return next_; }
  // Returns true when a delimiter at c could join the last token, or when c is a space, after
  // which one could.
  [[nodiscard]] bool MayJoin(char16_t c) const { return joinable_ && (c == u'=' || c == u'>' || c == u' '); }

  // Makes room for what an item of length characters becomes: at most 20 more.
  void Room(std::size_t length) {
    if constexpr (M == Mode::Text) {
      if (write_ + length + 20 > out_->size()) out_->resize(out_->size() + out_->size() / 4 + length + 64);
    }
  }

  // Writes the delimiter c, with a "0" before a sign that begins the text or follows "(".
  // Two delimiters side by side are the one delimiter they form when at least one character
  // follows them, as the tokenizer reads them; left to right, each joins at most once. The
  // pair that ends the text is parted again at the end.
  void PutDelimiter(char16_t c) {
    if (TakesImpliedZero(c, previous_)) PutNumber(ImpliedZeroText.data(), 1, true, 0);
    if constexpr (Cuts) {
      // Only "=" and ">" end a pair.
      const Delimiter pair = joinable_ && (c == u'=' || c == u'>') ? DoubleDelimiter(previous_, c) : Delimiter::None;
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
    } else if constexpr (M == Mode::Text) {
      (*out_)[write_++] = c;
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
    } else if constexpr (M == Mode::Text) {
      Write(text, length);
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
    } else if constexpr (M == Mode::Cut) {
      return names_;
    } else {
      return out_->data() + write_;
    }
  }
  // Keeps the name just written at NameRoom as a variable or the function it names.
  void KeepName(std::u16string_view name, std::optional<FunctionId> function) {
    if constexpr (Cuts) AddName(name, function);
    if constexpr (M == Mode::Cut) names_ += name.size();
    if constexpr (M == Mode::Text) write_ += name.size();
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
        if constexpr (Cuts) AddName(word, LookupFunction(word));
        if constexpr (M == Mode::Text) Write(word.data(), word.size());
        previous_ = word.back();
      }
    }
  }

  void Finish() {
    if constexpr (Cuts) {
      Token& last = next_[-1];
      if (last.Type == TokenType::Delimiter && last.Length == 2) {
        // Fewer than three characters remain where the pair begins: two delimiters.
        const Delimiter first = SingleDelimiter(last.Text[0]);
        const Delimiter second = SingleDelimiter(last.Text[1]);
        last.Delim = first;
        last.Text = DelimiterTexts[static_cast<std::size_t>(first)].data();
        last.Length = 1;
        Add(TokenType::Delimiter, DelimiterTexts[static_cast<std::size_t>(second)].data(), 1).Delim = second;
      }
      *next_ = Token{};
      if constexpr (M == Mode::Window) ++next_;
    } else if constexpr (M == Mode::Text) {
      out_->resize(write_);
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
  void AddName(std::u16string_view name, std::optional<FunctionId> function) {
    Token& token = Add(function ? TokenType::Function : TokenType::Variable, name.data(), name.size());
    if (function) token.Function = *function;
    joinable_ = false;
  }
  void Write(const char16_t* text, std::size_t length) {
    char16_t* const to = out_->data() + write_;
    for (std::size_t k = 0; k < length; ++k) to[k] = text[k];
    write_ += length;
  }

  TokenList* tokens_;
  std::u16string* out_;
  char16_t* line_ = nullptr;
  Token* next_ = nullptr;
  char16_t* names_ = nullptr;  // where the next lower-case name goes
  std::size_t write_ = 0;
  char16_t previous_ = u'(';  // the last character of the rewritten text, "(" at the start
  bool joinable_ = false;     // the last token is one delimiter character
};

// Where the reading of a line stands between two windows.
struct ReaderState {
  const char16_t* P = nullptr;
  char16_t LastNonSpace = 0;   // the last character before any replacement, spaces aside
  char16_t LastDelimiter = 0;  // the delimiter that ends the text before the current item
  std::ptrdiff_t Balance = 0;
  bool Finished = false;
};

// Reads the line in one pass, item by item, from state.P to end. The text ends in a NUL
// (std::u16string keeps one behind its characters), which no inner loop reads past: it is no
// digit, letter or space. Windowed, it stops before the first item once the output has reached
// until, unless the item could join the last token; state then tells where it stopped.
template <Mode M, bool Windowed>
[[gnu::always_inline]] inline bool ReadPlainLine(const char16_t* const end, ReaderState& state, Output<M>& output,
                                                 const Token* until) {
  const char16_t* p = state.P;
  char16_t lastNonSpace = state.LastNonSpace;
  char16_t lastDelimiter = state.LastDelimiter;
  std::ptrdiff_t balance = state.Balance;
  // Skips the spaces after an item; returns false unless a delimiter or the end follows them.
  const auto endsItem = [end](const char16_t*& q) {
    while (*q == u' ') ++q;
    return KindOf(*q) == Kind::Delimiter || q == end;
  };
  for (bool reading = true; reading;) {
    const char16_t c = *p;
    if constexpr (Windowed) {
      if (output.Next() >= until && p != end && !output.MayJoin(c)) {
        state = ReaderState{p, lastNonSpace, lastDelimiter, balance, false};
        return true;
      }
    }
    switch (KindOf(c)) {
      case Kind::Space:
        ++p;
        break;
      case Kind::Delimiter:
        if (c == u'(') {
          if (lastNonSpace == u')') return false;  // juxtaposed groups
          ++balance;
        } else if (c == u')') {
          --balance;
        }
        output.Room(1);
        output.PutDelimiter(c);
        lastNonSpace = lastDelimiter = c;
        ++p;
        break;
      case Kind::Digit:
      case Kind::Point: {
        // Digits with at most one ".", or a scientific literal, then spaces at most.
        const char16_t* const begin = p;
        const DecimalRun run = ScanDecimalRunToNul(begin);
        const std::size_t length = run.Length;
        p += length;
        // A number glued to a group, and a number with several points or none, are errors.
        if (lastDelimiter == u')' || run.Digits == 0 || *p == u'.') return false;
        output.Room(length);
        if (Lower(*p) == u'e') {
          // mantissa "e" [sign] digits becomes mantissa "*(10^" [sign] digits ")".
          const char16_t* q = p + 1;
          const char16_t sign = *q;
          if (sign == u'+' || sign == u'-') ++q;
          // The exponent: digits without a point.
          const DecimalRun exponent = ScanDecimalRunToNul(q);
          if (exponent.Digits == 0 || exponent.Length != exponent.Digits) return false;
          q += exponent.Length;
          const char16_t* next = q;
          if (!endsItem(next)) return false;
          output.Room(static_cast<std::size_t>(q - begin));
          output.PutNumber({begin, length}, run);
          output.PutDelimiter(u'*');
          output.PutTenPower({p + 1, static_cast<std::size_t>(q - (p + 1))}, exponent);
          lastNonSpace = lastDelimiter = u')';
          p = next;
          break;
        }
        const char16_t* next = p;
        if (!endsItem(next) || *next == u'(') return false;
        output.PutNumber({begin, length}, run);
        lastNonSpace = p[-1];
        p = next;
        break;
      }
      case Kind::Letter: {
        // Letters, digits and "_" from a letter or "_" on, then spaces at most.
        const char16_t* const begin = p;
        output.Room(static_cast<std::size_t>(end - begin));
        char16_t* const name = output.NameRoom(begin);
        name[0] = Lower(c);
        if (const Kind after = KindOf(p[1]); after != Kind::Letter && after != Kind::Digit &&
                                             IsOneLetterVariable({name, 1})) {
          // The most frequent name, which no lookup can find.
          const char16_t* next = p + 1;
          if (!endsItem(next) || *next == u'(' || lastDelimiter == u')') return false;
          output.KeepName({name, 1}, std::nullopt);
          lastNonSpace = name[0];
          p = next;
          break;
        }
        bool hasLetter = false;
        bool hasDigit = false;
        bool digitBeforeE = false;
        std::uint64_t key = 0;
        for (;; ++p) {  // the NUL at the end is no letter or digit
          const char16_t lower = Lower(*p);
          const Kind kind = KindOf(lower);
          if (kind != Kind::Letter && kind != Kind::Digit) break;
          hasLetter = hasLetter || (kind == Kind::Letter && lower != u'_');
          hasDigit = hasDigit || kind == Kind::Digit;
          digitBeforeE = digitBeforeE || (lower == u'e' && p != begin && IsDigit(p[-1]));
          name[p - begin] = lower;
          key = AddToNameKey(key, lower);
        }
        const char16_t* next = p;
        if (!hasLetter || digitBeforeE || !endsItem(next)) return false;
        const std::u16string_view t(name, static_cast<std::size_t>(p - begin));
        const char16_t following = *next;  // NUL at the end
        const bool glued = following == u'(' || lastDelimiter == u')';
        std::optional<FunctionId> function;
        std::u16string_view replacement;
        if (t == u"inf" || t == u"eps") return false;
        if (following == u'=' && IsConstantName(t)) return false;
        function = LookupFunction(t, key);
        if (glued && !function) return false;
        // A function's own name is neither a word operator nor replaced; an alias is replaced.
        const bool ownName = function && *function != FunctionId::Alias;
        // Only digits split a name into several letter runs; without them the name is its one run.
        if (!ownName && (hasDigit ? HoldsWordOperator(t) : IsWordOperator(t))) return false;
        if (!ownName) replacement = NameReplacementOf(t);
        if (replacement.empty()) {
          output.KeepName(t, function);
        } else {
          output.PutReplacement(replacement);
        }
        lastNonSpace = t.back();
        p = next;
        break;
      }
      case Kind::Other:
        // The NUL at the end ends the line; any other such character sends it elsewhere.
        if (p != end) return false;
        reading = false;
        break;
    }
  }
  if (balance != 0 || lastNonSpace == 0) return false;
  output.Finish();
  if constexpr (Windowed) state.Finished = true;
  return true;
}

}  // namespace

bool CutPlainLine(const std::u16string& text, TokenList& tokens) {
  Output<Mode::Cut> output(text.size(), &tokens, nullptr);
  ReaderState state{text.data()};
  return ReadPlainLine<Mode::Cut, false>(text.data() + text.size(), state, output, nullptr);
}

bool RewritePlainLine(const std::u16string& text, std::u16string& out) {
  Output<Mode::Text> output(text.size(), nullptr, &out);
  ReaderState state{text.data()};
  return ReadPlainLine<Mode::Text, false>(text.data() + text.size(), state, output, nullptr);
}

// The reading of a line a window at a time: the state where it stopped, and what it wrote
// last (for the "0" before a sign and the joining of delimiters).
struct PlainLineWindows::Reading {
  explicit Reading(std::u16string& line) : Line(line), Writer(line), State{line.data()} {}

  std::u16string& Line;
  Output<Mode::Window> Writer;
  ReaderState State;
};

PlainLineWindows::PlainLineWindows() = default;
PlainLineWindows::~PlainLineWindows() = default;

bool PlainLineWindows::Start(std::u16string& line) {
  reading_.reset();
  {
    Output<Mode::Check> check(line);
    ReaderState state{line.data()};
    if (!ReadPlainLine<Mode::Check, false>(line.data() + line.size(), state, check, nullptr)) return false;
  }
  reading_ = std::make_unique<Reading>(line);
  return true;
}

std::size_t PlainLineWindows::CutNext(Token* room, std::size_t tokens) {
  Reading& reading = *reading_;
  if (reading.State.Finished) {
    *room = Token{};
    return 1;
  }
  reading.Writer.Rebase(room);
  const char16_t* const end = reading.Line.data() + reading.Line.size();
  if (!ReadPlainLine<Mode::Window, true>(end, reading.State, reading.Writer, room + tokens)) {
    // The check has read the line already, and taken it.
    reading.State.Finished = true;
    *room = Token{};
    return 1;
  }
  Token* next = room + (reading.Writer.Next() - room);
  if (!reading.State.Finished) {
    *next = Token{};
    next->Stop = TokenStop::Refill;
    ++next;
  }
  return static_cast<std::size_t>(next - room);
}

}  // namespace numbrel
