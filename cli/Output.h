#pragma once
// The tool's result stream: writes that remember their first failure, so that a reader that
// went away (a closed pipe) ends the run quietly and any other failure is reported once.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace numbrel::cli {

/// Writes to a stream that is not owned. After the first failed write or flush every further
/// call does nothing and returns false.
///
/// A block-buffered Output gathers its text in a buffer of its own and hands it to the stream
/// in blocks of BlockSize bytes, so that a long run of short lines costs one write per block;
/// text is then only sure to have reached the stream after Flush (or the end of the Output).
/// An Output that is not block-buffered hands each write to the stream at once.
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
  /// Hands the buffered text to the system; returns false on failure.
  bool Flush();

  bool Failed() const { return error_ != 0; }
  /// Returns true when the failure was a closed pipe: the reader has gone.
  bool ReaderGone() const;
  /// Returns the errno value of the failure, 0 while nothing failed.
  int Error() const { return error_; }
  std::FILE* Stream() const { return stream_; }

 private:
  bool Check(bool succeeded);
  // Writes the buffer to the stream and empties it.
  bool Drain();
  // Drains the buffer once it holds a block, or at once when not block-buffered.
  bool Settle();

  std::FILE* stream_;
  bool blockBuffered_;
  std::string buffer_;
  int error_ = 0;
};

}  // namespace numbrel::cli
