#include "cli/Output.h"

#include <cerrno>

#include "cli/Text.h"

namespace numbrel::cli {

Output::Output(std::FILE* stream, bool blockBuffered)
    : stream_(stream), blockBuffered_(blockBuffered) {
  if (blockBuffered_) buffer_.reserve(BlockSize + BlockSize / 4);
}

Output::~Output() { Drain(); }

bool Output::Write(std::string_view text) {
  if (Failed()) return false;
  if (!blockBuffered_) {
    errno = 0;
    return Check(std::fwrite(text.data(), 1, text.size(), stream_) == text.size());
  }
  buffer_.append(text);
  return Settle();
}

bool Output::WriteLine(std::string_view text) {
  if (!blockBuffered_) return Write(text) && Write("\n");
  if (Failed()) return false;
  buffer_.append(text);
  buffer_ += '\n';
  return Settle();
}

bool Output::WriteLine(std::u16string_view text) {
  if (Failed()) return false;
  AppendUtf8(text, buffer_);
  buffer_ += '\n';
  return Settle();
}

bool Output::Flush() {
  if (!Drain()) return false;
  errno = 0;
  return Check(std::fflush(stream_) == 0);
}

bool Output::ReaderGone() const { return error_ == EPIPE; }

bool Output::Check(bool succeeded) {
  if (!succeeded) error_ = errno != 0 ? errno : EIO;
  return succeeded;
}

bool Output::Drain() {
  if (Failed()) return false;
  if (buffer_.empty()) return true;
  errno = 0;
  const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) == buffer_.size();
  buffer_.clear();
  // A line far longer than a block leaves no buffer of its size behind.
  if (buffer_.capacity() > 4 * BlockSize) buffer_ = std::string();
  return Check(written);
}

bool Output::Settle() {
  return blockBuffered_ && buffer_.size() < BlockSize ? true : Drain();
}

}  // namespace numbrel::cli
