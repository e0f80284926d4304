#pragma once
// Reads the lines of a byte stream one at a time, holding no more than the longest line.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/Encoding.h"

namespace numbrel::cli {

/// The longest sheet line the tool reads: 16 MiB of UTF-8, far beyond any line a person or a
/// program writes into a sheet. A longer line ends the run as soon as the reader has passed it.
inline constexpr std::size_t MaxSheetLineBytes = std::size_t{16} << 20;

/// What ends a line early: a line longer than MaxBytes, or one that holds a NUL byte when
/// StopAtNul is set, is handed out as far as it was read as soon as that shows, and is the last
/// line handed out (Cut() tells it), so that an endless line takes no endless memory.
struct LineLimits {
  std::size_t MaxBytes = static_cast<std::size_t>(-1);
  bool StopAtNul = false;
};

/// The limits of sheet lines: MaxSheetLineBytes, and a NUL byte, which no text holds.
inline constexpr LineLimits SheetLineLimits{MaxSheetLineBytes, true};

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

  explicit LineReader(int descriptor, LineLimits limits = {});
  /// Reads the UTF-8 text that decoder makes of its stream; decoder is not owned.
  explicit LineReader(DecodingReader& decoder, LineLimits limits = {});

  /// Reads the next line into line, valid until the next call. Returns false at the end of the
  /// stream or on a read error (then Failed() is true); a read interrupted once InterruptArrived
  /// is set counts as the end.
  bool Next(std::string_view& line);
  /// Returns true when reading failed; Error() then holds the errno value.
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  /// Returns true when the line last read was cut short by the limits: it holds a NUL byte or
  /// passed MaxBytes. No line follows it.
  bool Cut() const { return cut_; }
  /// Returns true when the line last read ended with CR LF.
  bool EndedByCrLf() const { return crLf_; }
  /// Returns the 1-based number of the line last read, 0 before the first.
  const std::size_t& LineNumber() const { return lineNumber_; }

 private:
  // Finds the LF that ends the next line among the bytes held but not yet scanned.
  bool FindLf(std::size_t& lineEnd);
  // Reads until the end of the next line: its LF, the end of the stream behind a last line
  // without one, or the point where the limits cut it. Returns false when no line is left or
  // reading failed.
  bool ReadToLineEnd(std::size_t& lineEnd);
  // Reads more bytes behind those held; returns false at the end of the stream or on error.
  bool Fill();
  // Makes room behind the bytes held: moves them to the front, or grows the buffer when they
  // fill it.
  void MakeRoom();

  // Returns true when the line being read, held but not ended, breaks the limits.
  bool BreaksLimits() const;

  int descriptor_;
  DecodingReader* decoder_ = nullptr;
  LineLimits limits_;
  bool cut_ = false;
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
