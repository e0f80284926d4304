/*
 * Hands out lines from one growing buffer and decodes the sheet lines that the inline ASCII path
 * turns down. When no complete line is held, NextInFull takes over from the inline Next, and
 * ReadToLineEnd alternates Fill with the LF search until the line ends or breaks the limits. They
 * share three offsets, kept as start_ <= scanned_ <= end_. Lines are views into the buffer, which
 * a later Fill may move or replace.
 */
#include "cli/LineReader.h"

#include <cerrno>
#include <cstring>

#include "cli/Interrupt.h"
#include "cli/Platform.h"
#include "cli/Text.h"
#include "common/SheetRules.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(int descriptor, LineLimits limits)
    : descriptor_(descriptor),
      limits_(limits),
      buffer_(std::make_unique_for_overwrite<char[]>(BlockSize + Slack)) {
  // The first search runs before any read and may still load a whole block, so the uninitialised
  // slack has to be set here.
  SetSlack();
}

LineReader::LineReader(DecodingReader& decoder, LineLimits limits)
    : descriptor_(-1),
      decoder_(&decoder),
      limits_(limits),
      buffer_(std::make_unique_for_overwrite<char[]>(BlockSize + Slack)) {
  SetSlack();
}

bool LineReader::FindLf(std::size_t& lineEnd) {
  const std::size_t held = end_ - scanned_;
  const std::size_t lf = FindLf(buffer_.get() + scanned_, held);
  if (lf == held) return false;
  lineEnd = scanned_ + lf;
  return true;
}

bool LineReader::NextInFull(std::string_view& line) {
  if (cut_) return false;
  std::size_t lineEnd = 0;
  if (!FindLf(lineEnd) && !ReadToLineEnd(lineEnd)) return false;
  std::string_view raw(buffer_.get() + start_, lineEnd - start_);
  const bool endedByLf = lineEnd < end_;
  start_ = scanned_ = endedByLf ? lineEnd + 1 : end_;
  crLf_ = endedByLf && common::EndBeforeLf(raw) == common::LineEnding::CrLf;
  if (lineNumber_ == 0 && raw.starts_with(ByteOrderMark)) {
    raw.remove_prefix(ByteOrderMark.size());
    if (raw.empty() && !endedByLf) return false;  // a stream of the mark alone has no lines
  }
  ++lineNumber_;
  line = raw;
  return true;
}


bool LineReader::ReadToLineEnd(std::size_t& lineEnd) {
  for (;;) {
    // Everything held has been searched, so the next FindLf and the NUL check look only at what
    // Fill adds.
    scanned_ = end_;
    if (!Fill()) {
      lineEnd = end_;
      // After a read error the partial line is withheld; at a plain end of stream, leftover bytes
      // form the last line.
      return !Failed() && start_ < end_;
    }
    if (FindLf(lineEnd)) return true;
    if (BreaksLimits()) {
      cut_ = true;
      lineEnd = end_;
      return true;
    }
  }
}

bool LineReader::BreaksLimits() const {
  // The bytes from scanned_ on are those the last read brought; the ones before were checked.
  if (end_ - start_ > limits_.MaxBytes) return true;
  return limits_.StopAtNul && std::memchr(buffer_.get() + scanned_, '\0', end_ - scanned_) != nullptr;
}

bool LineReader::Fill() {
  if (atEnd_ || Failed()) return false;
  MakeRoom();
  ssize_t count = 0;
  do {
    char* const room = buffer_.get() + end_;
    count = decoder_ != nullptr ? decoder_->Read(room, capacity_ - end_)
                                : ReadBytes(descriptor_, room, capacity_ - end_);
  } while (count < 0 && errno == EINTR && InterruptArrived == 0);
  // An interrupted read ends the stream: what was read before it is handed out.
  const bool interrupted = count < 0 && errno == EINTR;
  // A zero errno becomes EIO, because error_ == 0 means that nothing failed.
  if (count < 0 && !interrupted) error_ = errno != 0 ? errno : EIO;
  if (interrupted) count = 0;
  atEnd_ = count == 0;
  if (count <= 0) return false;
  end_ += static_cast<std::size_t>(count);
  SetSlack();
  return true;
}

void LineReader::MakeRoom() {
  if (start_ == 0 && end_ < capacity_) return;
  // Bytes are moved at most once a line: after the move the line starts the buffer, and it
  // grows in place from then on.
  const std::size_t held = end_ - start_;
  // A full buffer implies start_ == 0 here, so only a single unfinished line doubles it. Otherwise
  // the rest moves down: with start_ 60000 and end_ 65536, 5536 bytes go to the front and 60000
  // become free.
  if (held == capacity_) {
    auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity_ + Slack);
    std::memcpy(larger.get(), buffer_.get() + start_, held);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  } else {
    std::memmove(buffer_.get(), buffer_.get() + start_, held);
  }
  // Must precede the reset of start_, whose old value is the distance moved.
  scanned_ -= start_;
  start_ = 0;
  end_ = held;
  SetSlack();
}

LineCheck detail::DecodeOtherSheetLine(std::string_view bytes, std::u16string& out) {
  // NUL is valid UTF-8, so it is looked for before decoding; a line that is also malformed counts
  // as Binary.
  if (bytes.find('\0') != std::string_view::npos) return LineCheck::Binary;
  return TryFromUtf8(bytes, out) ? LineCheck::Utf8 : LineCheck::MalformedUtf8;
}

}  // namespace numbrel::cli
