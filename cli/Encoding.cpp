#include "cli/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/Interrupt.h"
#include "cli/Platform.h"
#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::cli {
namespace {

constexpr std::string_view Utf8 = "UTF-8";
constexpr std::size_t ReadSize = 64 * 1024;
// More than the UTF-8 bytes of any one character (4), with room for what a conversion writes
// for one input character that stands for several.
constexpr std::size_t MaxCharacterBytes = 32;

}  // namespace

bool IsUtf8Name(std::string_view name) {
  return EqualsIgnoringCase(name, "UTF-8") || EqualsIgnoringCase(name, "UTF8");
}

#if !defined(_WIN32)
bool IsKnownEncoding(const std::string& name) {
  return Conversion(std::string(Utf8), name).Valid() && Conversion(name, std::string(Utf8)).Valid();
}

std::string_view KnownEncodingsHint() { return "iconv -l lists them"; }
#endif

bool ReadsAs(std::string_view bytes, const std::string& name) {
  Conversion conversion(std::string(Utf8), name);
  if (!conversion.Valid()) return false;
  std::string room(4 * bytes.size() + 4, '\0');
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* out = room.data();
  std::size_t outLeft = room.size();
  return conversion.Convert(in, inLeft, out, outLeft) == 0;
}

#if !defined(_WIN32)
Conversion::Conversion(const std::string& to, const std::string& from)
    : descriptor_(::iconv_open(to.c_str(), from.c_str())) {}

Conversion::~Conversion() {
  if (Valid()) ::iconv_close(descriptor_);
}

int Conversion::Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
  char* input = const_cast<char*>(in);  // iconv's input is not written, whatever its type says
  const std::size_t done = ::iconv(descriptor_, &input, &inLeft, &out, &outLeft);
  in = input;
  return done == static_cast<std::size_t>(-1) ? errno : 0;
}
#endif

DecodingReader::DecodingReader(int descriptor, const std::string& encoding)
    : descriptor_(descriptor), conversion_(std::string(Utf8), encoding) {}

bool DecodingReader::Fill() {
  const std::size_t held = pending_.size();
  pending_.resize(held + ReadSize);
  ssize_t count = 0;
  do {
    count = ReadBytes(descriptor_, pending_.data() + held, ReadSize);
  } while (count < 0 && errno == EINTR && InterruptArrived == 0);
  pending_.resize(held + static_cast<std::size_t>(count > 0 ? count : 0));
  if (count < 0 && errno != EINTR) error_ = errno;
  atEnd_ = count <= 0;
  return count > 0;
}

ssize_t DecodingReader::Read(char* out, std::size_t size) {
  if (size == 0) return 0;
  if (!spill_.empty()) {
    const std::size_t count = std::min(size, spill_.size());
    std::memcpy(out, spill_.data(), count);
    spill_.erase(0, count);
    return static_cast<ssize_t>(count);
  }
  for (;;) {
    if (error_ != 0) {
      errno = error_;
      return -1;
    }
    // A room too small for the longest character the conversion may write at once is served
    // from a room of that size, the rest kept for the next read: iconv writes no part of a
    // character, and would otherwise answer "no room" for ever.
    char small[MaxCharacterBytes];
    const bool tight = size < sizeof small;
    char* const room = tight ? small : out;
    const char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    char* written = room;
    std::size_t outLeft = tight ? sizeof small : size;
    const int stop = conversion_.Convert(in, inLeft, written, outLeft);
    pending_.erase(0, pending_.size() - inLeft);
    const auto count = static_cast<std::size_t>(written - room);
    if (stop == EILSEQ || (stop == EINVAL && atEnd_)) error_ = EILSEQ;
    // No room even for one character: nothing the conversion could ever write; refused rather
    // than read on without end.
    if (stop == E2BIG && count == 0) error_ = EILSEQ;
    if (count > 0) {
      if (!tight) return static_cast<ssize_t>(count);
      const std::size_t given = std::min(size, count);
      std::memcpy(out, room, given);
      spill_.assign(room + given, count - given);
      return static_cast<ssize_t>(given);
    }
    if (error_ != 0) continue;
    if (atEnd_ || !Fill()) {
      if (error_ == 0 && !pending_.empty()) error_ = EILSEQ;  // a last character cut short
      if (error_ == 0) return 0;
    }
  }
}

Encoder::Encoder(const std::string& encoding) : conversion_(encoding, std::string(Utf8)) {}

void Encoder::Encode(std::string_view text, std::string& out) {
  pending_.append(text);
  const char* in = pending_.data();
  std::size_t inLeft = pending_.size();
  while (inLeft > 0) {
    const std::size_t start = out.size();
    // E2BIG needs no branch below: the loop comes round again with new room behind what was
    // written.
    out.resize(start + 4 * inLeft + 16);
    char* written = out.data() + start;
    std::size_t outLeft = out.size() - start;
    const int stop = conversion_.Convert(in, inLeft, written, outLeft);
    out.resize(out.size() - outLeft);
    if (stop == EILSEQ) {
      // A character the encoding has no form for.
      const int length = Utf8SequenceLength(static_cast<unsigned char>(*in));
      // Skipping the whole character gives one "?" for a two-byte character, not two. Where the
      // length is 0, one byte is skipped so that the loop still advances.
      const std::size_t skipped = std::min(inLeft, static_cast<std::size_t>(length == 0 ? 1 : length));
      in += skipped;
      inLeft -= skipped;
      out += '?';
    } else if (stop == EINVAL) {
      break;  // a character cut short: the next piece completes it
    }
  }
  pending_.erase(0, pending_.size() - inLeft);
}

}  // namespace numbrel::cli
