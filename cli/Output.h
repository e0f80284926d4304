#pragma once
// The tool's result stream: writes that remember their first failure, so that a reader that
// went away (a closed pipe) ends the run quietly and any other failure is reported once.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cli/ShortText.h"
#include "common/Unicode.h"

namespace numbrel::cli {

class Encoder;

/// Writes to a stream that is not owned. After the first failed write or flush every further
/// call does nothing and returns false.
///
/// A block-buffered Output gathers its text in a buffer of its own and hands it to the stream
/// in blocks of about BlockSize bytes, so that a long run of short lines costs one write per
/// block; text is then only sure to have reached the stream after Flush (or the end of the
/// Output). An Output that is not block-buffered hands each write and each line to the stream
/// at once.
class Output {
 public:
  /// The size of the blocks a block-buffered Output writes.
  static constexpr std::size_t BlockSize = 64 * 1024;

  explicit Output(std::FILE* stream, bool blockBuffered = false);
  /// Hands any buffered text to the stream, without reporting a failure.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  /// Writes text; returns false when this or an earlier write failed.
  bool Write(std::string_view text);
  /// Writes text and an LF.
  bool WriteLine(std::string_view text);
  /// Writes text converted to UTF-8 (a lone surrogate as U+FFFD) and an LF.
  bool WriteLine(std::u16string_view text);

  /// Adds text to the line being built; nothing reaches the stream before EndLine, unless the
  /// line outgrows the buffer.
  void Put(std::string_view text) {
    if (text.size() <= Capacity - size_ && !Failed()) {
      if (!text.empty()) std::memcpy(buffer_.get() + size_, text.data(), text.size());
      size_ += text.size();
    } else {
      PutInParts(text);
    }
  }
  /// Adds text converted to UTF-8 (a lone surrogate as U+FFFD) to the line being built.
  void Put(std::u16string_view text) {
    if (text.size() <= PieceUnits && MaxUtf8Size(text.size()) <= Capacity - size_ && !Failed()) {
      char* const begin = buffer_.get();
      size_ = static_cast<std::size_t>(EncodeUtf8(text, begin + size_) - begin);
    } else {
      PutInPieces(text);
    }
  }
  /// Writes a line of three parts: front and middle as they are, back converted to UTF-8 (a
  /// lone surrogate as U+FFFD), then CR LF when crLf is set, LF otherwise; returns as EndLine
  /// does. Made for a sheet's output line: a short back that holds ASCII characters only (a
  /// result) is narrowed here, the whole line put in place with one test of the room.
  [[gnu::always_inline]] bool WriteLine(std::string_view front, std::string_view middle,
                                        std::u16string_view back, bool crLf) {
    if (back.size() <= ShortUnits &&
        front.size() + middle.size() + MaxUtf8Size(ShortUnits) + 2 <= Capacity - size_) {
      // (After a failure the line goes into the buffer, which is never written again.)
      char* const out = buffer_.get() + size_;
      CopyBytes(out, front.data(), front.size());
      return FinishLine(out + front.size(), middle, back, crLf);
    }
    Put(front);
    return EndLineInPieces(middle, back, crLf);
  }
  /// The same for a front converted to UTF-8 (a lone surrogate as U+FFFD).
  bool WriteLine(std::u16string_view front, std::string_view middle, std::u16string_view back,
                 bool crLf) {
    if (front.size() <= PieceUnits && back.size() <= ShortUnits &&
        MaxUtf8Size(front.size()) + middle.size() + MaxUtf8Size(ShortUnits) + 2 <= Capacity - size_) {
      // The line as the engine left it is most often ASCII (its comment cut, its full-width
      // characters made half-width): narrowed here.
      char* const out = buffer_.get() + size_;
      return FinishLine(NarrowAscii(front, out) ? out + front.size() : EncodeUtf8(front, out), middle, back, crLf);
    }
    Put(front);
    return EndLineInPieces(middle, back, crLf);
  }

  /// Ends the line being built with an LF and writes it; returns false when this or an earlier
  /// write failed.
  bool EndLine() {
    Put(std::string_view("\n", 1));
    return Settle();
  }
  /// Ends the line being built with CR LF and writes it, as EndLine does.
  bool EndLineWithCrLf() {
    Put(std::string_view("\r\n", 2));
    return Settle();
  }

  /// Hands the buffered text to the system; returns false on failure.
  bool Flush();

  /// Makes the text reach the stream converted by encoder (not owned), or unconverted (UTF-8)
  /// when encoder is null.
  void SetEncoder(Encoder* encoder) { encoder_ = encoder; }

  bool Failed() const { return error_ != 0; }
  /// Returns true when the failure was a closed pipe: the reader has gone.
  bool ReaderGone() const;
  /// Returns the errno value of the failure, 0 while nothing failed.
  int Error() const { return error_; }
  std::FILE* Stream() const { return stream_; }

 private:
  // UTF-16 text goes into the buffer in pieces of at most PieceUnits units (one more where a
  // surrogate pair would be split), so that the room set aside for their UTF-8 stays small.
  static constexpr std::size_t PieceUnits = 4096;
  // The longest back that WriteLine puts in place itself.
  static constexpr std::size_t ShortUnits = 32;
  // Behind a block's worth of text the buffer keeps room for the largest piece.
  static constexpr std::size_t Capacity = BlockSize + MaxUtf8Size(PieceUnits + 1);

  bool Check(bool succeeded);
  // Puts middle, back and the line end at out, in the buffer's room behind the text held, and
  // settles the line.
  [[gnu::always_inline]] bool FinishLine(char* out, std::string_view middle, std::u16string_view back,
                                         bool crLf) {
    std::memcpy(out, middle.data(), middle.size());
    out += middle.size();
    out = NarrowAscii(back, out) ? out + back.size() : EncodeUtf8(back, out);
    // CR LF, or an LF written over the CR.
    out[0] = '\r';
    out[crLf ? 1 : 0] = '\n';
    size_ = static_cast<std::size_t>(out - buffer_.get()) + (crLf ? 2 : 1);
    return Settle();
  }
  // Puts middle and back and ends the line, a piece at a time.
  bool EndLineInPieces(std::string_view middle, std::u16string_view back, bool crLf) {
    Put(middle);
    Put(back);
    return crLf ? EndLineWithCrLf() : EndLine();
  }
  // Put for text that does not fit behind the text held: the buffer is drained as it fills.
  void PutInParts(std::string_view text);
  void PutInPieces(std::u16string_view text);
  // Writes the buffer to the stream and empties it.
  bool Drain();
  // Drains the buffer once it holds a block, or at once when not block-buffered.
  bool Settle() { return blockBuffered_ && size_ < BlockSize ? !Failed() : Drain(); }

  std::FILE* stream_;
  bool blockBuffered_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  int error_ = 0;
  Encoder* encoder_ = nullptr;
  std::string encoded_;  // the buffer converted, while an encoder is set
};

}  // namespace numbrel::cli
