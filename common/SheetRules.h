#pragma once
// The rules of a sheet, shared by the tool and the demo window: how a text splits into lines,
// which lines are evaluated, and how a result is written behind its line so that the output
// is a sheet again.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace numbrel::common {

/// The marker that stands before each result written into a sheet.
inline constexpr std::u16string_view ResultMarker = u"'结果为:";
/// What stands between a line and its result: twelve spaces, then the marker.
inline constexpr std::u16string_view ResultSeparator = u"            '结果为:";
static_assert(ResultSeparator.size() == 12 + ResultMarker.size(),
              "the separator is twelve spaces and the marker");
/// ResultSeparator in UTF-8.
inline constexpr std::string_view ResultSeparatorUtf8 = "            '结果为:";

/// Returns true when utf8 is the UTF-8 form of the text utf16 (which holds no lone surrogate).
constexpr bool IsUtf8Of(std::u16string_view utf16, std::string_view utf8) {
  std::size_t at = 0;
  const auto put = [&](unsigned byte) {
    return at < utf8.size() && static_cast<unsigned char>(utf8[at++]) == byte;
  };
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size()) c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    const bool ok = c < 0x80      ? put(c)
                    : c < 0x800   ? put(0xC0 | c >> 6) && put(0x80 | (c & 0x3F))
                    : c < 0x10000 ? put(0xE0 | c >> 12) && put(0x80 | (c >> 6 & 0x3F)) && put(0x80 | (c & 0x3F))
                                  : put(0xF0 | c >> 18) && put(0x80 | (c >> 12 & 0x3F)) &&
                                        put(0x80 | (c >> 6 & 0x3F)) && put(0x80 | (c & 0x3F));
    if (!ok) return false;
  }
  return at == utf8.size();
}

static_assert(IsUtf8Of(ResultSeparator, ResultSeparatorUtf8), "the separator is one text in both encodings");
static_assert(IsUtf8Of(u"a\u00E9\u4E2D\U0001F600", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80") && !IsUtf8Of(u"ab", "a"),
              "the check itself");

/// How a line of a sheet ended; each output line takes its input line's ending.
enum class LineEnding { None, Lf, CrLf };

/// Returns the ending of a line that stood before an LF, and drops from it the CR that belongs
/// to a CR LF ending. Any other CR stays in its line.
template <class Char>
LineEnding EndBeforeLf(std::basic_string_view<Char>& line) {
  if (!line.empty() && line.back() == Char('\r')) {
    line.remove_suffix(1);
    return LineEnding::CrLf;
  }
  return LineEnding::Lf;
}

/// Takes the first line off text and returns it without its ending, which goes to ending. A
/// line ends at LF (CR LF counts as one ending); a last line without LF is a line too, and
/// text that ends with a line end has no line after it.
template <class Char>
std::basic_string_view<Char> TakeLine(std::basic_string_view<Char>& text, LineEnding& ending) {
  const std::size_t lf = text.find(Char('\n'));
  std::basic_string_view<Char> line = text.substr(0, lf);
  if (lf == std::basic_string_view<Char>::npos) {
    ending = LineEnding::None;
    text = {};
  } else {
    ending = EndBeforeLf(line);
    text.remove_prefix(lf + 1);
  }
  return line;
}

/// What becomes of one input line of a sheet.
enum class SheetLineKind {
  /// The line is empty or holds spaces only: its output line is empty, it is not evaluated.
  Blank,
  /// Once an earlier result is cut off, nothing but spaces, tabs and CR LF pairs remains: the
  /// line has no output line.
  Vanished,
  /// The line is evaluated.
  Evaluate,
};

/// Returns the part of line before an earlier run's result (its marker and all behind it),
/// trimmed of spaces, or line itself when it holds no marker. asciiOnly tells that line holds
/// ASCII characters only, and so no marker.
std::u16string_view StripEarlierResult(std::u16string_view line, bool asciiOnly = false);

/// Returns true when line holds nothing but spaces, tabs and CR LF pairs.
bool HoldsNothingToEvaluate(std::u16string_view line);

namespace detail {
SheetLineKind ClassifyAnySheetLine(std::u16string_view& line, bool asciiOnly);
}  // namespace detail

/// Sorts one line of a sheet, and for a line to evaluate narrows line to what is evaluated
/// (without an earlier result). asciiOnly as for StripEarlierResult.
inline SheetLineKind ClassifySheetLine(std::u16string_view& line, bool asciiOnly = false) {
  // Most lines are ASCII and begin with a character that no blank begins with, nor a CR LF
  // pair (all those are at most a space): evaluated whole.
  if (asciiOnly && !line.empty() && line[0] > u' ') {
    return SheetLineKind::Evaluate;
  }
  return detail::ClassifyAnySheetLine(line, asciiOnly);
}

}  // namespace numbrel::common
