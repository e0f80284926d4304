#pragma once
// Reads the lines of a byte stream one at a time, holding no more than the longest line.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace numbrel::cli {

/// Splits a stream into lines. A line ends at LF; a CR right before the LF is dropped, any
/// other CR stays in its line. A last line without LF is a line too; an empty stream has no
/// lines. A UTF-8 byte-order mark at the start of the stream is skipped. The stream is not
/// owned and is read from its current position.
class LineReader {
 public:
  explicit LineReader(std::FILE* stream);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Reads the next line into line, valid until the next call. Returns false at the end of the
  /// stream or on a read error (then Failed() is true).
  bool Next(std::string_view& line);
  /// Returns true when reading failed; Error() then holds the errno value.
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  /// Returns the 1-based number of the line last read, 0 before the first.
  std::size_t LineNumber() const { return lineNumber_; }

 private:
  std::FILE* stream_;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t lineNumber_ = 0;
  int error_ = 0;
};

/// How a line of sheet text decoded.
enum class LineCheck {
  /// Valid text of ASCII characters only.
  Ascii,
  /// Valid text with characters beyond ASCII.
  Utf8,
  /// A NUL byte.
  Binary,
  /// An invalid UTF-8 sequence (overlong forms and encoded surrogates included).
  MalformedUtf8,
};

/// Returns true when the line decoded to text.
constexpr bool IsText(LineCheck check) {
  return check == LineCheck::Ascii || check == LineCheck::Utf8;
}

/// Decodes one line of sheet text from UTF-8 into out; when the line is no text (IsText is
/// false), out then holds no meaningful text.
LineCheck DecodeSheetLine(std::string_view bytes, std::u16string& out);

}  // namespace numbrel::cli
