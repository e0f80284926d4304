#include "engine/DirectRewrite.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Lexical.h"
#include "engine/NumberReading.h"
#include "engine/Rewrite.h"

namespace numbrel {
namespace {

// The classes of the characters a plain line is made of; every other character (TAB, CR, LF,
// NUL, symbols outside the delimiters, anything beyond ASCII) sends the line to the full path.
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

// One pass over the line. The output is written at write_ into out_, which is kept larger than
// what is written; it is cut to its length at the end. Each token of the output is recorded as
// it is written (every item stands between delimiters, so items and delimiters are its tokens)
// into tokens_ when Cuts, else into one scratch record that nothing reads.
template <bool Cuts>
class DirectRewriter {
 public:
  DirectRewriter(std::u16string_view text, std::u16string& out, TokenList* tokens)
      : text_(text), out_(out), tokens_(tokens) {}

  bool Run();

 private:
  bool DelimiterItem(char16_t c);
  bool NameItem();
  bool NumberItem();
  bool ScientificLiteral(std::size_t begin, const DecimalRun& mantissa);
  // Skips the spaces after an item; returns false unless a delimiter or the end follows them.
  bool EndsItem(std::size_t& i) const;
  char16_t CharAt(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }
  void Room(std::size_t count) {
    if (write_ + count > out_.size()) Grow(count);
  }
  void Grow(std::size_t count);
  // Writes the characters of the line from begin to end, which have room.
  void Copy(std::size_t begin, std::size_t end) {
    char16_t* const to = out_.data() + write_;
    for (std::size_t k = begin; k < end; ++k) to[k - begin] = text_[k];
    write_ += end - begin;
  }
  // Writes c, with a "0" before a sign that begins the text or follows "(".
  void Put(char16_t c) {
    if (TakesImpliedZero(c, previous_)) out_[write_++] = u'0';
    out_[write_++] = c;
    previous_ = c;
  }
  // Writes the delimiter c, and its implied "0", as tokens.
  void PutDelimiter(char16_t c) {
    if (TakesImpliedZero(c, previous_)) PutImpliedZero();
    if (!JoinsLastDelimiter(c)) AddToken(TokenType::Delimiter, write_, 1).Delim = SingleDelimiter(c);
    out_[write_++] = c;
    previous_ = c;
  }
  bool JoinsLastDelimiter(char16_t c);
  void SplitTrailingPair();
  void PutImpliedZero();
  // The room for the tokens is reserved at the start: no character of the line gives more than
  // three tokens ("1e5" gives seven), and the sign at the start one more.
  Token& AddToken(TokenType type, std::size_t begin, std::size_t length) {
    Token& token = *nextToken_;
    if constexpr (Cuts) ++nextToken_;
    token.Type = type;
    token.Delim = numbrel::Delimiter::None;
    token.HasShortValue = false;
    token.Begin = begin;
    token.Length = length;
    return token;
  }
  void AddNumber(std::size_t begin, const DecimalRun& run);
  void AddName(std::size_t begin, std::size_t length, std::optional<FunctionId> function);
  void AddReplacement(std::u16string_view replacement);

  std::u16string_view text_;
  std::u16string& out_;
  TokenList* const tokens_;
  Token scratch_;
  Token* nextToken_ = &scratch_;
  std::size_t write_ = 0;
  std::size_t i_ = 0;
  char16_t previous_ = u'(';      // the last character written, "(" at the start
  char16_t lastNonSpace_ = 0;     // the last character before any replacement, spaces aside
  char16_t lastDelimiter_ = 0;    // the delimiter that ends the text before the current item
  std::ptrdiff_t balance_ = 0;
};

template <bool Cuts>
void DirectRewriter<Cuts>::Grow(std::size_t count) {
  out_.resize(out_.size() + out_.size() / 4 + count + 64);
}

template <bool Cuts>
bool DirectRewriter<Cuts>::Run() {
  out_.resize(text_.size() + 32);
  if constexpr (Cuts) {
    std::vector<Token>& room = tokens_->Room;
    if (room.size() < 3 * text_.size() + 16) room.resize(3 * text_.size() + 16);
    nextToken_ = room.data();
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
  if (balance_ != 0 || write_ == 0) return false;
  out_.resize(write_);
  if constexpr (Cuts) {
    tokens_->Count = static_cast<std::size_t>(nextToken_ - tokens_->Room.data());
    SplitTrailingPair();
  }
  return true;
}

template <bool Cuts>
void DirectRewriter<Cuts>::PutImpliedZero() {
  AddNumber(write_, DecimalRun{1, 1, 0, 0});
  out_[write_++] = u'0';
}

template <bool Cuts>
void DirectRewriter<Cuts>::AddNumber(std::size_t begin, const DecimalRun& run) {
  Token& token = AddToken(TokenType::Number, begin, run.Length);
  if (IsShortDecimal(run)) {
    token.HasShortValue = true;
    token.ShortValue = ShortDecimalValue(run);
  }
}

// A name is the function it names, or a variable, resolved when it is read.
template <bool Cuts>
void DirectRewriter<Cuts>::AddName(std::size_t begin, std::size_t length, std::optional<FunctionId> function) {
  Token& token = AddToken(function ? TokenType::Function : TokenType::Variable, begin, length);
  if (function) token.Function = *function;
}

// Writes a text of names, numbers and delimiters (a replacement, the parts of a scientific
// literal) as its tokens.
template <bool Cuts>
void DirectRewriter<Cuts>::AddReplacement(std::u16string_view replacement) {
  std::size_t k = 0;
  while (k < replacement.size()) {
    const char16_t c = replacement[k];
    if (SingleDelimiter(c) != Delimiter::None) {
      PutDelimiter(c);
      ++k;
      continue;
    }
    const std::size_t begin = write_;
    const std::size_t first = k;
    while (k < replacement.size() && SingleDelimiter(replacement[k]) == Delimiter::None) {
      out_[write_++] = replacement[k++];
    }
    previous_ = replacement[k - 1];
    if (IsNameStart(c)) {
      AddName(begin, k - first, LookupFunction({out_.data() + begin, k - first}));
    } else {
      AddNumber(begin, ScanDecimalRun(out_.data() + begin, out_.data() + write_));
    }
  }
}

// Two delimiters side by side are the one delimiter they form when at least one character of
// the text follows them, as the tokenizer reads them; left to right, each joins at most once.
// A delimiter is joined to the one token before it when that is a single delimiter; the pair
// that ends the text is parted again at the end.
template <bool Cuts>
bool DirectRewriter<Cuts>::JoinsLastDelimiter(char16_t c) {
  if constexpr (Cuts) {
    const Delimiter pair = DoubleDelimiter(previous_, c);
    if (pair == Delimiter::None || nextToken_ == tokens_->Room.data()) return false;
    Token& last = nextToken_[-1];
    if (last.Type != TokenType::Delimiter || last.Length != 1) return false;
    last.Delim = pair;
    last.Length = 2;
    return true;
  } else {
    return false;
  }
}

template <bool Cuts>
void DirectRewriter<Cuts>::SplitTrailingPair() {
  Token& last = tokens_->Room[tokens_->Count - 1];
  if (last.Type != TokenType::Delimiter || last.Length != 2) return;
  last.Delim = SingleDelimiter(out_[last.Begin]);
  last.Length = 1;
  Token& second = tokens_->Room[tokens_->Count++];
  second = last;
  second.Delim = SingleDelimiter(out_[last.Begin + 1]);
  second.Begin = last.Begin + 1;
}

template <bool Cuts>
bool DirectRewriter<Cuts>::DelimiterItem(char16_t c) {
  if (c == u'(') {
    if (lastNonSpace_ == u')') return false;  // juxtaposed groups
    ++balance_;
  } else if (c == u')') {
    --balance_;
  }
  Room(2);
  PutDelimiter(c);
  lastNonSpace_ = c;
  lastDelimiter_ = c;
  ++i_;
  return true;
}

template <bool Cuts>
inline bool DirectRewriter<Cuts>::EndsItem(std::size_t& i) const {
  while (i < text_.size() && text_[i] == u' ') ++i;
  return i == text_.size() || KindOf(text_[i]) == Kind::Delimiter;
}

// A name: letters, digits and "_" from a letter or "_" on, then spaces at most.
template <bool Cuts>
bool DirectRewriter<Cuts>::NameItem() {
  const std::size_t begin = i_;
  std::size_t end = begin;
  bool hasLetter = false;
  bool hasDigit = false;
  bool digitBeforeE = false;
  Room(text_.size() - begin + 16);
  char16_t* const name = out_.data() + write_;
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
  if (IsOneLetterVariable(t)) {
    // The most frequent name, which no lookup can find.
    if (following == u'(' || lastDelimiter_ == u')') return false;
    AddName(write_, 1, std::nullopt);
    ++write_;
    previous_ = lastNonSpace_ = t[0];
    i_ = next;
    return true;
  }
  if (t == u"inf" || t == u"eps") return false;
  if (following == u'=' && IsConstantName(t)) return false;
  const std::optional<FunctionId> function = LookupFunction(t);
  if ((following == u'(' || lastDelimiter_ == u')') && !function) return false;
  // A function's own name is neither a word operator nor replaced; an alias is replaced.
  const bool ownName = function && *function != FunctionId::Alias;
  // Only digits split a name into several letter runs; without them the name is its one run.
  if (!ownName && (hasDigit ? HoldsWordOperator(t) : IsWordOperator(t))) return false;
  const std::u16string_view replacement = ownName ? std::u16string_view() : NameReplacementOf(t);
  if (replacement.empty()) {
    AddName(write_, t.size(), function);
    write_ += t.size();
    previous_ = t.back();
  } else {
    AddReplacement(replacement);
  }
  lastNonSpace_ = t.back();
  i_ = next;
  return true;
}

// A number: digits with at most one ".", or a scientific literal, then spaces at most.
template <bool Cuts>
bool DirectRewriter<Cuts>::NumberItem() {
  const std::size_t begin = i_;
  const DecimalRun run = ScanDecimalRun(text_.data() + begin, text_.data() + text_.size());
  const std::size_t end = begin + run.Length;
  // A number glued to a group, and a number with several points or none, are errors.
  if (lastDelimiter_ == u')' || run.Digits == 0 || CharAt(end) == u'.') return false;
  if (Lower(CharAt(end)) == u'e') return ScientificLiteral(begin, run);
  std::size_t next = end;
  if (!EndsItem(next) || CharAt(next) == u'(') return false;
  Room(run.Length);
  AddNumber(write_, run);
  Copy(begin, end);
  previous_ = lastNonSpace_ = text_[end - 1];
  i_ = next;
  return true;
}

// mantissa "e" [sign] digits becomes mantissa "*(10^" [sign] digits ")".
template <bool Cuts>
bool DirectRewriter<Cuts>::ScientificLiteral(std::size_t begin, const DecimalRun& mantissa) {
  const std::size_t mantissaEnd = begin + mantissa.Length;
  std::size_t end = mantissaEnd + 1;
  const char16_t first = CharAt(end);
  if (first == u'+' || first == u'-') ++end;
  const std::size_t digitsBegin = end;
  while (end < text_.size() && IsDigit(text_[end])) ++end;
  std::size_t next = end;
  if (end == digitsBegin || CharAt(end) == u'.' || !EndsItem(next)) return false;
  Room(end - begin + 8);
  AddNumber(write_, mantissa);
  Copy(begin, mantissaEnd);
  previous_ = text_[mantissaEnd - 1];
  PutDelimiter(u'*');
  PutDelimiter(u'(');
  AddNumber(write_, DecimalRun{2, 2, 0, 10});
  out_[write_++] = u'1';
  out_[write_++] = u'0';
  previous_ = u'0';
  PutDelimiter(u'^');
  if (digitsBegin != mantissaEnd + 1) PutDelimiter(first);
  AddNumber(write_, ScanDecimalRun(text_.data() + digitsBegin, text_.data() + end));
  Copy(digitsBegin, end);
  PutDelimiter(u')');
  previous_ = lastNonSpace_ = lastDelimiter_ = u')';
  i_ = next;
  return true;
}

}  // namespace

bool TryRewriteDirectly(std::u16string_view text, std::u16string& out, TokenList& tokens) {
  return DirectRewriter<true>(text, out, &tokens).Run();
}

bool TryRewriteDirectly(std::u16string_view text, std::u16string& out) {
  return DirectRewriter<false>(text, out, nullptr).Run();
}

}  // namespace numbrel
