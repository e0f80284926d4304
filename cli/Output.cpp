/*
 * Gathers text in one fixed buffer and drains it to a C stream, through an encoder when one is set
 * and the stream is no console. The first error is kept in error_, and from then on nothing more
 * reaches the stream.
 */
#include "cli/Output.h"

#include <algorithm>
#include <cerrno>

#include "cli/Encoding.h"
#include "cli/Platform.h"
#include "common/Unicode.h"

namespace numbrel::cli {

Output::Output(std::FILE* stream, bool blockBuffered)
    : stream_(stream),
      blockBuffered_(blockBuffered),
      buffer_(std::make_unique_for_overwrite<char[]>(Capacity)) {}

Output::~Output() { Drain(); }

bool Output::Write(std::string_view text) {
  Put(text);
  return Settle();
}

bool Output::WriteLine(std::string_view text) {
  Put(text);
  return EndLine();
}

bool Output::WriteLine(std::u16string_view text) {
  Put(text);
  return EndLine();
}

void Output::PutInParts(std::string_view text) {
  if (Failed()) return;
  while (!text.empty()) {
    if (size_ == Capacity && !Drain()) return;
    // The cut counts bytes and may fall inside a UTF-8 sequence, which then continues in the next
    // block.
    const std::size_t count = std::min(text.size(), Capacity - size_);
    std::memcpy(buffer_.get() + size_, text.data(), count);
    size_ += count;
    text.remove_prefix(count);
  }
}

void Output::PutInPieces(std::u16string_view text) {
  do {
    const std::size_t piece = Utf8PieceSize(text, PieceUnits);
    // A successful drain leaves the whole buffer free, and Capacity is sized for the largest
    // piece, so the encoding below always fits.
    if (Capacity - size_ < MaxUtf8Size(piece)) Drain();
    if (Failed()) return;
    char* const begin = buffer_.get();
    size_ = static_cast<std::size_t>(EncodeUtf8(text.substr(0, piece), begin + size_) - begin);
    text.remove_prefix(piece);
  } while (!text.empty());
}

bool Output::Flush() {
  if (!Drain()) return false;
  errno = 0;
  return Check(std::fflush(stream_) == 0);
}

bool Output::ReaderGone() const { return error_ == EPIPE; }

bool Output::Check(bool succeeded) {
  // Zero in error_ means no failure, so a failed call that left errno at 0 is recorded as EIO.
  if (!succeeded) error_ = errno != 0 ? errno : EIO;
  return succeeded;
}

bool Output::Drain() {
  if (Failed()) return false;
  if (size_ == 0) return true;
  errno = 0;
  std::string_view text(buffer_.get(), size_);
  // A console takes characters, so it is written in UTF-16 whatever the encoding asked for.
  if (encoder_ != nullptr && !IsConsole(stream_)) {
    encoded_.clear();
    encoder_->Encode(text, encoded_);
    text = encoded_;
  }
  const bool written = WriteText(stream_, text);
  size_ = 0;
  return Check(written);
}

}  // namespace numbrel::cli
