#include "engine/FrontEnd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Lexical.h"
#include "engine/NumberReading.h"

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

// One pass over the line. With Cuts it writes the tokens (and the lower-case names) that the
// tokenizer would read from the rewritten text; without, the rewritten text itself, at write_
// into out_, which is kept larger than what is written and cut to its length at the end.
template <bool Cuts>
class PlainLineReader {
 public:
  PlainLineReader(std::u16string_view text, TokenList* tokens, std::u16string* out)
      : text_(text), tokens_(tokens), out_(out) {}

  bool Run();

 private:
  bool DelimiterItem(char16_t c);
  bool NameItem();
  bool NumberItem();
  bool ScientificLiteral(std::size_t begin, const DecimalRun& mantissa);
  // Skips the spaces after an item; returns false unless a delimiter or the end follows them.
  bool EndsItem(std::size_t& i) const {
    while (i < text_.size() && text_[i] == u' ') ++i;
    return i == text_.size() || KindOf(text_[i]) == Kind::Delimiter;
  }
  char16_t CharAt(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }

  // The room of the rewritten text.
  void Room(std::size_t count) {
    if (write_ + count > out_->size()) out_->resize(out_->size() + out_->size() / 4 + count + 64);
  }
  void Write(const char16_t* from, std::size_t count) {
    char16_t* const to = out_->data() + write_;
    for (std::size_t k = 0; k < count; ++k) to[k] = from[k];
    write_ += count;
  }

  // Writes the delimiter c, with a "0" before a sign that begins the text or follows "(".
  // Two delimiters side by side are the one delimiter they form when at least one character
  // follows them, as the tokenizer reads them; left to right, each joins at most once. The
  // pair that ends the text is parted again at the end.
  void PutDelimiter(char16_t c) {
    if (TakesImpliedZero(c, previous_)) PutNumber(ImpliedZeroText, DecimalRun{1, 1, 0, 0});
    if constexpr (Cuts) {
      const Delimiter pair = joinable_ ? DoubleDelimiter(previous_, c) : Delimiter::None;
      if (pair != Delimiter::None) {
        Token& last = nextToken_[-1];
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
      Room(2);
      (*out_)[write_++] = c;
    }
    previous_ = c;
  }
  // Writes a number whose digits are text.
  void PutNumber(std::u16string_view text, const DecimalRun& run) {
    if constexpr (Cuts) {
      Token& token = Add(TokenType::Number, text.data(), text.size());
      if (IsShortDecimal(run)) {
        token.HasShortValue = true;
        token.ShortValue = ShortDecimalValue(run);
      }
      joinable_ = false;
    } else {
      Room(text.size());
      Write(text.data(), text.size());
    }
    previous_ = text.back();
  }
  // Writes a name, lower case already, that stays as it is: a variable, or the function named.
  void PutName(std::u16string_view name, std::optional<FunctionId> function) {
    if constexpr (Cuts) {
      Token& token = Add(function ? TokenType::Function : TokenType::Variable, name.data(), name.size());
      if (function) token.Function = *function;
      joinable_ = false;
    } else {
      Room(name.size());
      Write(name.data(), name.size());
    }
    previous_ = name.back();
  }
  void PutReplacement(std::u16string_view replacement);

  // The room for the tokens is reserved at the start: no character of the line gives more than
  // three tokens ("1e5" gives seven), the sign at the start one more, and the end one.
  Token& Add(TokenType type, const char16_t* text, std::size_t length) {
    Token& token = *nextToken_++;
    token.Type = type;
    token.Delim = Delimiter::None;
    token.Function = FunctionId::Alias;
    token.Stop = TokenStop::End;
    token.HasShortValue = false;
    token.Length = length;
    token.Text = text;
    return token;
  }
  void Finish();

  std::u16string_view text_;
  TokenList* const tokens_;
  std::u16string* const out_;
  Token* nextToken_ = nullptr;
  char16_t* names_ = nullptr;  // where the next lower-case name goes
  std::size_t write_ = 0;
  std::size_t i_ = 0;
  char16_t previous_ = u'(';      // the last character of the rewritten text, "(" at the start
  bool joinable_ = false;         // the last token is one delimiter character
  char16_t lastNonSpace_ = 0;     // the last character before any replacement, spaces aside
  char16_t lastDelimiter_ = 0;    // the delimiter that ends the text before the current item
  std::ptrdiff_t balance_ = 0;
};

template <bool Cuts>
bool PlainLineReader<Cuts>::Run() {
  if constexpr (Cuts) {
    std::vector<Token>& room = tokens_->Room;
    if (room.size() < 3 * text_.size() + 16) room.resize(3 * text_.size() + 16);
    nextToken_ = room.data();
    std::u16string& names = tokens_->Names;
    if (names.size() < text_.size()) names.resize(text_.size());
    names_ = names.data();
  } else {
    out_->resize(text_.size() + 32);
  }
  while (i_ < text_.size()) {
    const char16_t c = text_[i_];
    bool ok = true;
    switch (KindOf(c)) {
      case Kind::Space: ++i_; break;
      case Kind::Delimiter: ok = DelimiterItem(c); break;
      case Kind::Letter: ok = NameItem(); break;
      case Kind::Digit:
      case Kind::Point: ok = NumberItem(); break;
      case Kind::Other: return false;
    }
    if (!ok) return false;
  }
  if (balance_ != 0 || lastNonSpace_ == 0) return false;
  Finish();
  return true;
}

template <bool Cuts>
void PlainLineReader<Cuts>::Finish() {
  if constexpr (Cuts) {
    Token& last = nextToken_[-1];
    if (last.Type == TokenType::Delimiter && last.Length == 2) {
      // Fewer than three characters remain where the pair begins: two delimiters.
      const char16_t second = last.Text[1];
      const Delimiter first = SingleDelimiter(last.Text[0]);
      last.Delim = first;
      last.Text = DelimiterTexts[static_cast<std::size_t>(first)].data();
      last.Length = 1;
      const Delimiter next = SingleDelimiter(second);
      Add(TokenType::Delimiter, DelimiterTexts[static_cast<std::size_t>(next)].data(), 1).Delim = next;
    }
    Token& end = *nextToken_;
    end = Token{};
  } else {
    out_->resize(write_);
  }
}

// Writes a text of names, numbers and delimiters: a replacement, which no reader changes.
template <bool Cuts>
void PlainLineReader<Cuts>::PutReplacement(std::u16string_view replacement) {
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
    if (IsNameStart(c)) {
      PutName(word, LookupFunction(word));
    } else {
      PutNumber(word, ScanDecimalRun(word.data(), word.data() + word.size()));
    }
  }
}

template <bool Cuts>
bool PlainLineReader<Cuts>::DelimiterItem(char16_t c) {
  if (c == u'(') {
    if (lastNonSpace_ == u')') return false;  // juxtaposed groups
    ++balance_;
  } else if (c == u')') {
    --balance_;
  }
  PutDelimiter(c);
  lastNonSpace_ = c;
  lastDelimiter_ = c;
  ++i_;
  return true;
}

// A name: letters, digits and "_" from a letter or "_" on, then spaces at most.
template <bool Cuts>
bool PlainLineReader<Cuts>::NameItem() {
  const std::size_t begin = i_;
  std::size_t end = begin;
  bool hasLetter = false;
  bool hasDigit = false;
  bool digitBeforeE = false;
  // The lower-case name goes where the rewritten text or the names are written next.
  char16_t* name = nullptr;
  if constexpr (Cuts) {
    name = names_;
  } else {
    Room(text_.size() - begin + 16);
    name = out_->data() + write_;
  }
  for (; end < text_.size(); ++end) {
    const char16_t c = Lower(text_[end]);
    const Kind kind = KindOf(c);
    if (kind != Kind::Letter && kind != Kind::Digit) break;
    hasLetter = hasLetter || (kind == Kind::Letter && c != u'_');
    hasDigit = hasDigit || kind == Kind::Digit;
    digitBeforeE = digitBeforeE || (c == u'e' && end > begin && IsDigit(text_[end - 1]));
    name[end - begin] = c;
  }
  std::size_t next = end;
  if (!hasLetter || digitBeforeE || !EndsItem(next)) return false;
  const std::u16string_view t(name, end - begin);
  const char16_t following = CharAt(next);
  std::optional<FunctionId> function;
  std::u16string_view replacement;
  if (IsOneLetterVariable(t)) {
    // The most frequent name, which no lookup can find.
    if (following == u'(' || lastDelimiter_ == u')') return false;
  } else {
    if (t == u"inf" || t == u"eps") return false;
    if (following == u'=' && IsConstantName(t)) return false;
    function = LookupFunction(t);
    if ((following == u'(' || lastDelimiter_ == u')') && !function) return false;
    // A function's own name is neither a word operator nor replaced; an alias is replaced.
    const bool ownName = function && *function != FunctionId::Alias;
    // Only digits split a name into several letter runs; without them the name is its one run.
    if (!ownName && (hasDigit ? HoldsWordOperator(t) : IsWordOperator(t))) return false;
    if (!ownName) replacement = NameReplacementOf(t);
  }
  if (!replacement.empty()) {
    PutReplacement(replacement);
  } else if constexpr (Cuts) {
    names_ += t.size();  // the name stays where it was written
    PutName(t, function);
  } else {
    write_ += t.size();  // the name is written in place already
    previous_ = t.back();
  }
  lastNonSpace_ = t.back();
  i_ = next;
  return true;
}

// A number: digits with at most one ".", or a scientific literal, then spaces at most.
template <bool Cuts>
bool PlainLineReader<Cuts>::NumberItem() {
  const std::size_t begin = i_;
  const DecimalRun run = ScanDecimalRun(text_.data() + begin, text_.data() + text_.size());
  const std::size_t end = begin + run.Length;
  // A number glued to a group, and a number with several points or none, are errors.
  if (lastDelimiter_ == u')' || run.Digits == 0 || CharAt(end) == u'.') return false;
  if (Lower(CharAt(end)) == u'e') return ScientificLiteral(begin, run);
  std::size_t next = end;
  if (!EndsItem(next) || CharAt(next) == u'(') return false;
  PutNumber(text_.substr(begin, run.Length), run);
  lastNonSpace_ = previous_;
  i_ = next;
  return true;
}

// mantissa "e" [sign] digits becomes mantissa "*(10^" [sign] digits ")".
template <bool Cuts>
bool PlainLineReader<Cuts>::ScientificLiteral(std::size_t begin, const DecimalRun& mantissa) {
  const std::size_t mantissaEnd = begin + mantissa.Length;
  std::size_t end = mantissaEnd + 1;
  const char16_t sign = CharAt(end);
  if (sign == u'+' || sign == u'-') ++end;
  const std::size_t digitsBegin = end;
  while (end < text_.size() && IsDigit(text_[end])) ++end;
  std::size_t next = end;
  if (end == digitsBegin || CharAt(end) == u'.' || !EndsItem(next)) return false;
  PutNumber(text_.substr(begin, mantissa.Length), mantissa);
  PutDelimiter(u'*');
  PutDelimiter(u'(');
  PutNumber(TenText, DecimalRun{2, 2, 0, 10});
  PutDelimiter(u'^');
  if (digitsBegin != mantissaEnd + 1) PutDelimiter(sign);
  PutNumber(text_.substr(digitsBegin, end - digitsBegin),
            ScanDecimalRun(text_.data() + digitsBegin, text_.data() + end));
  PutDelimiter(u')');
  lastNonSpace_ = lastDelimiter_ = u')';
  i_ = next;
  return true;
}

}  // namespace

bool CutPlainLine(std::u16string_view text, TokenList& tokens) {
  return PlainLineReader<true>(text, &tokens, nullptr).Run();
}

bool RewritePlainLine(std::u16string_view text, std::u16string& out) {
  return PlainLineReader<false>(text, nullptr, &out).Run();
}

}  // namespace numbrel
