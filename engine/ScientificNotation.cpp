#include "engine/Rewrite.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/AsciiText.h"
#include "engine/Lexical.h"
#include "engine/NumberReading.h"

namespace numbrel {
namespace {

// Removes the leading and trailing spaces of text and puts A to Z in lower case, in place.
void LowerCaseTrimmed(std::u16string& text) {
  const std::u16string_view kept = TrimSpaces(text);
  const auto first = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(first + kept.size());
  text.erase(0, first);
  for (char16_t& c : text) c = FoldCase(c);
}

// Expands the literals of a text from left to right in one pass. The expanded text is the
// output so far followed by the source from copied_ on; the output ends in the ")" of the last
// expansion, and what an expansion inserts holds no "e", so each search goes on in the source.
class LiteralExpander {
 public:
  explicit LiteralExpander(std::u16string source) : source_(std::move(source)) {}

  // Handles the next "e" of the source. Returns false when the scan has ended: no "e" is left,
  // the "e" is the last character, or the literal was malformed (after raising its error).
  bool ExpandNext(ErrorSink& errors);

  // Returns the expanded text; the part after a malformed literal stays as it was.
  std::u16string Finish() && {
    if (copied_ == 0) return std::move(source_);
    output_.append(source_, copied_);
    return std::move(output_);
  }

 private:
  bool Expand(std::size_t e, ErrorSink& errors);
  // The malformed literal whose mantissa begins at begin and whose "e" stands at e: up to the
  // next character that is no letter, digit or "." (a sign right after the "e" included).
  std::u16string_view MalformedLiteral(std::size_t begin, std::size_t e) const {
    std::size_t end = e + 1;
    if (end < source_.size() && (source_[end] == u'+' || source_[end] == u'-')) ++end;
    while (end < source_.size() && (IsNameStart(source_[end]) || IsNumberStart(source_[end]))) ++end;
    return std::u16string_view(source_).substr(begin, end - begin);
  }

  std::u16string source_;
  std::u16string output_;
  std::size_t copied_ = 0;  // the source before this position is in output_
  std::size_t search_ = 0;  // where the search for the next "e" starts
};

bool LiteralExpander::ExpandNext(ErrorSink& errors) {
  const std::size_t e = source_.find(u'e', search_);
  if (e == std::u16string::npos || e + 1 == source_.size()) return false;
  // The character before an "e" at copied_ is the ")" of the previous expansion.
  if (e == copied_ || !StartsExponent(source_[e - 1], source_[e])) {
    search_ = e + 1;  // the "e" belongs to a name
    return true;
  }
  return Expand(e, errors);
}

// Replaces mantissa "e" exponent around the "e" at position e, which follows a digit or ".".
bool LiteralExpander::Expand(std::size_t e, ErrorSink& errors) {
  const char16_t first = source_[e + 1];
  std::size_t mantissaBegin = e - 1;
  while (mantissaBegin > copied_ && IsNumberStart(source_[mantissaBegin - 1])) --mantissaBegin;
  if (first != u'-' && first != u'+' && !IsNumberStart(first)) {
    errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, MalformedLiteral(mantissaBegin, e));
    return false;
  }
  const char16_t* const end = source_.data() + source_.size();
  const std::size_t exponentEnd = e + 1 + ScanExponent(source_.data() + e + 1, end).Length;
  const std::u16string_view text = source_;
  const std::u16string_view mantissa = text.substr(mantissaBegin, e - mantissaBegin);
  const std::u16string_view exponent = text.substr(e + 1, exponentEnd - e - 1);
  // A point right after the exponent's digits belongs to it: no exponent holds one.
  if ((exponentEnd < text.size() && text[exponentEnd] == u'.') || mantissa == u".") {
    errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, MalformedLiteral(mantissaBegin, e));
    return false;
  }
  output_.append(text.substr(copied_, e - copied_)).append(u"*(10^").append(exponent) += u')';
  copied_ = exponentEnd;
  search_ = exponentEnd;
  return true;
}

}  // namespace

void ExpandScientificNotation(std::u16string& s, ErrorSink& errors) {
  LowerCaseTrimmed(s);
  if (s.find(u'e') == std::u16string::npos) return;
  LiteralExpander expander(std::move(s));
  while (expander.ExpandNext(errors)) {
  }
  s = std::move(expander).Finish();
}

}  // namespace numbrel
