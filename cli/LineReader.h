#pragma once
// Reads the lines of a byte stream one at a time, holding no more than the longest line.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/Encoding.h"

namespace numbrel::cli {

/// Splits a stream into lines. A line ends at LF; a CR right before the LF is dropped, any
/// other CR stays in its line. A last line without LF is a line too; an empty stream has no
/// lines. A UTF-8 byte-order mark at the start of the stream is skipped.
///
/// The stream is a file descriptor, not owned, read from its current position a block of
/// BlockSize bytes at a time (more once a longer line has grown the buffer); nothing may have
/// been read from it through a stdio stream. Each read takes what is there, so that lines typed
/// or piped in are handed out as they arrive.
class LineReader {
 public:
  /// The size of the reads; a longer line grows the buffer to hold it.
  static constexpr std::size_t BlockSize = 64 * 1024;

  explicit LineReader(int descriptor);
  /// Reads the UTF-8 text that decoder makes of its stream; decoder is not owned.
  explicit LineReader(DecodingReader& decoder);

  /// Reads the next line into line, valid until the next call. Returns false at the end of the
  /// stream or on a read error (then Failed() is true); a read interrupted once InterruptArrived
  /// is set counts as the end.
  bool Next(std::string_view& line);
  /// Returns true when reading failed; Error() then holds the errno value.
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  /// Returns true when the line last read ended with CR LF.
  bool EndedByCrLf() const { return crLf_; }
  /// Returns the 1-based number of the line last read, 0 before the first.
  const std::size_t& LineNumber() const { return lineNumber_; }

 private:
  // Finds the LF that ends the next line among the bytes held but not yet scanned.
  bool FindLf(std::size_t& lineEnd);
  // Reads until the end of the next line: its LF, or the end of the stream behind a last line
  // without one. Returns false when no line is left or reading failed.
  bool ReadToLineEnd(std::size_t& lineEnd);
  // Reads more bytes behind those held; returns false at the end of the stream or on error.
  bool Fill();
  // Makes room behind the bytes held: moves them to the front, or grows the buffer when they
  // fill it.
  void MakeRoom();

  int descriptor_;
  DecodingReader* decoder_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = BlockSize;
  std::size_t start_ = 0;    // the first byte not handed out
  std::size_t scanned_ = 0;  // the bytes from start_ up to here hold no LF
  std::size_t end_ = 0;      // the end of the bytes read
  bool atEnd_ = false;
  bool crLf_ = false;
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
