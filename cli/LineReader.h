#pragma once
// Reads the lines of a byte stream one at a time, holding no more than the longest line.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cli/Encoding.h"
#include "cli/ShortText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  [[gnu::always_inline]] bool Next(std::string_view& line) {
    // Nearly always the next line is held whole: handed out here, at once. (The first line is
    // read before anything is held, and behind a cut line nothing is held.)
    const char* const from = buffer_.get() + scanned_;
    const std::size_t held = end_ - scanned_;
    if (std::size_t size = FindLf(from, held); size < held) [[likely]] {
      start_ = scanned_ += size + 1;
      crLf_ = size != 0 && from[size - 1] == '\r';
      size -= crLf_ ? 1 : 0;
      ++lineNumber_;
      line = std::string_view(from, size);
      return true;
    }
    return NextInFull(line);
  }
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
  // Next for every line: the first, one not held whole, one behind a cut line.
  bool NextInFull(std::string_view& line);
  // The buffer holds Slack bytes behind its capacity, and the Slack bytes behind those read
  // are always set (SetSlack), so that a block of Slack bytes can be read at any place in what
  // is held.
  static constexpr std::size_t Slack = 16;
  void SetSlack() { std::memset(buffer_.get() + end_, 0, Slack); }
  // The bytes FindLf looks through itself before it calls the library.
  static constexpr std::size_t ShortLine = 4 * Slack;

  // Returns the place of the first LF among the count bytes at bytes, count when none is.
  static std::size_t FindLf(const char* bytes, std::size_t count) {
    std::size_t at = 0;
#if defined(__SSE2__)
    // A short line is found in its first blocks, without a call.
    for (; at < ShortLine; at += Slack) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
      // An LF beyond count is left from an earlier read: no line ends there.
      if (lfs != 0) return std::min(at + static_cast<std::size_t>(std::countr_zero(lfs)), count);
      if (count <= at + Slack) return count;
    }
#endif
    const void* const lf = std::memchr(bytes + at, '\n', count - at);
    return lf == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes);
  }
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

namespace detail {
// DecodeSheetLine for a line that is not ASCII (or holds a NUL byte).
LineCheck DecodeOtherSheetLine(std::string_view bytes, std::u16string& out);
}  // namespace detail

/// Decodes one line of sheet text from UTF-8 into out; when the line is no text (IsText is
/// false), out then holds no meaningful text.
[[gnu::always_inline]] inline LineCheck DecodeSheetLine(std::string_view bytes, std::u16string& out) {
  // Nearly every sheet line is ASCII, and most are short: widened here.
  out.resize(bytes.size());
  if (WidenAscii(bytes, out.data())) return LineCheck::Ascii;
  return detail::DecodeOtherSheetLine(bytes, out);
}

}  // namespace numbrel::cli
