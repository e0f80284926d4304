#include "engine/DirectRewrite.h"

#include <array>
#include <cstddef>
#include <cstdint>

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
// what is written; it is cut to its length at the end.
class DirectRewriter {
 public:
  DirectRewriter(std::u16string_view text, std::u16string& out) : text_(text), out_(out) {}

  bool Run();

 private:
  bool Delimiter(char16_t c);
  bool NameItem();
  bool NumberItem();
  bool ScientificLiteral(std::size_t begin, std::size_t mantissaEnd);
  // Skips the spaces after an item; returns false unless a delimiter or the end follows them.
  bool EndsItem(std::size_t& i) const;
  char16_t CharAt(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }
  void Room(std::size_t count) {
    if (write_ + count > out_.size()) Grow(count);
  }
  void Grow(std::size_t count);
  // Writes c, with a "0" before a sign that begins the text or follows "(".
  void Put(char16_t c) {
    if (TakesImpliedZero(c, previous_)) out_[write_++] = u'0';
    out_[write_++] = c;
    previous_ = c;
  }

  std::u16string_view text_;
  std::u16string& out_;
  std::size_t write_ = 0;
  std::size_t i_ = 0;
  char16_t previous_ = u'(';      // the last character written, "(" at the start
  char16_t lastNonSpace_ = 0;     // the last character before any replacement, spaces aside
  char16_t lastDelimiter_ = 0;    // the delimiter that ends the text before the current item
  std::ptrdiff_t balance_ = 0;
};

void DirectRewriter::Grow(std::size_t count) {
  out_.resize(out_.size() + out_.size() / 4 + count + 64);
}

bool DirectRewriter::Run() {
  out_.resize(text_.size() + 32);
  while (i_ < text_.size()) {
    const char16_t c = text_[i_];
    bool ok = true;
    switch (KindOf(c)) {
      case Kind::Space: ++i_; break;
      case Kind::Delimiter: ok = Delimiter(c); break;
      case Kind::Letter: ok = NameItem(); break;
      case Kind::Digit:
      case Kind::Point: ok = NumberItem(); break;
      case Kind::Other: return false;
    }
    if (!ok) return false;
  }
  if (balance_ != 0 || write_ == 0) return false;
  out_.resize(write_);
  return true;
}

bool DirectRewriter::Delimiter(char16_t c) {
  if (c == u'(') {
    if (lastNonSpace_ == u')') return false;  // juxtaposed groups
    ++balance_;
  } else if (c == u')') {
    --balance_;
  }
  Room(2);
  Put(c);
  lastNonSpace_ = c;
  lastDelimiter_ = c;
  ++i_;
  return true;
}

bool DirectRewriter::EndsItem(std::size_t& i) const {
  while (i < text_.size() && text_[i] == u' ') ++i;
  return i == text_.size() || KindOf(text_[i]) == Kind::Delimiter;
}

// A name: letters, digits and "_" from a letter or "_" on, then spaces at most.
bool DirectRewriter::NameItem() {
  const std::size_t begin = i_;
  std::size_t end = begin;
  bool hasLetter = false;
  bool digitBeforeE = false;
  Room(text_.size() - begin + 16);
  char16_t* const name = out_.data() + write_;
  for (; end < text_.size(); ++end) {
    const char16_t c = Lower(text_[end]);
    const Kind kind = KindOf(c);
    if (kind != Kind::Letter && kind != Kind::Digit) break;
    hasLetter = hasLetter || (kind == Kind::Letter && c != u'_');
    digitBeforeE = digitBeforeE || (c == u'e' && end > begin && IsDigit(text_[end - 1]));
    name[end - begin] = c;
  }
  std::size_t next = end;
  if (!hasLetter || digitBeforeE || !EndsItem(next)) return false;
  const std::u16string_view t(name, end - begin);
  const char16_t following = CharAt(next);
  if (t == u"inf" || t == u"eps") return false;
  if (following == u'=' && IsConstantName(t)) return false;
  if ((following == u'(' || lastDelimiter_ == u')') && !IsFunctionName(t)) return false;
  if (HoldsWordOperator(t)) return false;
  const std::u16string_view replacement = NameReplacementOf(t);
  if (replacement.empty()) {
    write_ += t.size();
    previous_ = t.back();
  } else {
    for (const char16_t c : replacement) Put(c);
  }
  lastNonSpace_ = t.back();
  i_ = next;
  return true;
}

// A number: digits with at most one ".", or a scientific literal, then spaces at most.
bool DirectRewriter::NumberItem() {
  const std::size_t begin = i_;
  const DecimalRun run = ScanDecimalRun(text_.data() + begin, text_.data() + text_.size());
  const std::size_t end = begin + run.Length;
  // A number glued to a group, and a number with several points or none, are errors.
  if (lastDelimiter_ == u')' || run.Digits == 0 || CharAt(end) == u'.') return false;
  if (Lower(CharAt(end)) == u'e') return ScientificLiteral(begin, end);
  std::size_t next = end;
  if (!EndsItem(next) || CharAt(next) == u'(') return false;
  Room(run.Length);
  for (std::size_t k = begin; k < end; ++k) out_[write_++] = text_[k];
  previous_ = lastNonSpace_ = text_[end - 1];
  i_ = next;
  return true;
}

// mantissa "e" [sign] digits becomes mantissa "*(10^" [sign] digits ")".
bool DirectRewriter::ScientificLiteral(std::size_t begin, std::size_t mantissaEnd) {
  std::size_t end = mantissaEnd + 1;
  const char16_t first = CharAt(end);
  if (first == u'+' || first == u'-') ++end;
  const std::size_t digitsBegin = end;
  while (end < text_.size() && IsDigit(text_[end])) ++end;
  std::size_t next = end;
  if (end == digitsBegin || CharAt(end) == u'.' || !EndsItem(next)) return false;
  Room(end - begin + 8);
  for (std::size_t k = begin; k < mantissaEnd; ++k) out_[write_++] = text_[k];
  for (const char16_t c : std::u16string_view(u"*(10^")) out_[write_++] = c;
  for (std::size_t k = mantissaEnd + 1; k < end; ++k) out_[write_++] = text_[k];
  out_[write_++] = u')';
  previous_ = lastNonSpace_ = lastDelimiter_ = u')';
  i_ = next;
  return true;
}

}  // namespace

bool TryRewriteDirectly(std::u16string_view text, std::u16string& out) {
  return DirectRewriter(text, out).Run();
}

}  // namespace numbrel
