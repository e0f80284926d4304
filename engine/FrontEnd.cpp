#include "engine/FrontEnd.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Returns 10 to the power exponent as "^" computes it, for a scientific literal's group; the
// small integer exponents of nearly every literal come from a table made with the same
// operation once.
double PowerOfTen(double exponent) {
  constexpr int Reach = 32;
  static const std::array<double, 2 * Reach + 1> powers = [] {
    std::array<double, 2 * Reach + 1> table{};
    for (int k = -Reach; k <= Reach; ++k) table[static_cast<std::size_t>(k + Reach)] = Power(10, k);
    return table;
  }();
  if (exponent >= -Reach && exponent <= Reach && exponent == static_cast<int>(exponent)) {
    return powers[static_cast<std::size_t>(static_cast<int>(exponent) + Reach)];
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

// Where the reading of a line writes: with Cuts the tokens that the tokenizer would read from
// the rewritten text (and the lower-case names they point to), without the rewritten text.
template <bool Cuts>
class Output {
 public:
  Output(std::size_t length, TokenList* tokens, std::u16string* out) : tokens_(tokens), out_(out) {
    if constexpr (Cuts) {
      // No character of the line gives more than three tokens ("1e5" gives seven), the sign
      // at the start one more, and the end one.
      std::vector<Token>& room = tokens_->Room;
      if (room.size() < 3 * length + 16) room.resize(3 * length + 16);
      next_ = room.data();
      std::u16string& names = tokens_->Names;
      if (names.size() < length) names.resize(length);
      names_ = names.data();
    } else {
      out_->resize(length + 32);
    }
  }

  // Makes room for what an item of length characters becomes: at most 20 more.
  void Room(std::size_t length) {
    if constexpr (!Cuts) {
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
    } else {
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
    } else {
      Write(text, length);
    }
    previous_ = text[length - 1];
  }
  void PutNumber(std::u16string_view text, const DecimalRun& run) {
    const bool isShort = IsShortDecimal(run);
    PutNumber(text.data(), text.size(), isShort, isShort ? ShortDecimalValue(run) : 0);
  }

  // Where a name goes, lower-cased, while it is read.
  char16_t* NameRoom() {
    if constexpr (Cuts) {
      return names_;
    } else {
      return out_->data() + write_;
    }
  }
  // Keeps the name just written at NameRoom as a variable or the function it names.
  void KeepName(std::u16string_view name, std::optional<FunctionId> function) {
    if constexpr (Cuts) {
      AddName(name, function);
      names_ += name.size();
    } else {
      write_ += name.size();
    }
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
      } else if constexpr (Cuts) {
        AddName(word, LookupFunction(word));
        previous_ = word.back();
      } else {
        Write(word.data(), word.size());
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
    } else {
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

  TokenList* const tokens_;
  std::u16string* const out_;
  Token* next_ = nullptr;
  char16_t* names_ = nullptr;  // where the next lower-case name goes
  std::size_t write_ = 0;
  char16_t previous_ = u'(';  // the last character of the rewritten text, "(" at the start
  bool joinable_ = false;     // the last token is one delimiter character
};

// Reads the line in one pass, item by item. The text ends in a NUL (std::u16string keeps one
// behind its characters), which no inner loop reads past: it is no digit, letter or space.
template <bool Cuts>
bool ReadPlainLine(const std::u16string& line, Output<Cuts>& output) {
  const char16_t* p = line.data();
  const char16_t* const end = p + line.size();
  char16_t lastNonSpace = 0;   // the last character before any replacement, spaces aside
  char16_t lastDelimiter = 0;  // the delimiter that ends the text before the current item
  std::ptrdiff_t balance = 0;
  // Skips the spaces after an item; returns false unless a delimiter or the end follows them.
  const auto endsItem = [end](const char16_t*& q) {
    while (*q == u' ') ++q;
    return KindOf(*q) == Kind::Delimiter || q == end;
  };
  for (bool reading = true; reading;) {
    const char16_t c = *p;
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
        char16_t* const name = output.NameRoom();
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
  return true;
}

}  // namespace

bool CutPlainLine(const std::u16string& text, TokenList& tokens) {
  Output<true> output(text.size(), &tokens, nullptr);
  return ReadPlainLine(text, output);
}

bool RewritePlainLine(const std::u16string& text, std::u16string& out) {
  Output<false> output(text.size(), nullptr, &out);
  return ReadPlainLine(text, output);
}

}  // namespace numbrel
