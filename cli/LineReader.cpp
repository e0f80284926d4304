#include "cli/LineReader.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Text.h"
#include "engine/Conversions.h"

namespace numbrel::cli {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(std::FILE* stream) : stream_(stream) {}

LineReader::~LineReader() { std::free(buffer_); }

bool LineReader::Next(std::string_view& line) {
  errno = 0;
  const ssize_t length = ::getline(&buffer_, &capacity_, stream_);
  if (length < 0) {
    if (std::ferror(stream_)) error_ = errno != 0 ? errno : EIO;
    return false;
  }
  std::string_view raw(buffer_, static_cast<std::size_t>(length));
  const bool endedByLf = raw.ends_with('\n');
  if (endedByLf) raw.remove_suffix(raw.ends_with("\r\n") ? 2 : 1);
  if (lineNumber_ == 0 && raw.starts_with(ByteOrderMark)) {
    raw.remove_prefix(ByteOrderMark.size());
    if (raw.empty() && !endedByLf) return false;  // a stream of the mark alone has no lines
  }
  ++lineNumber_;
  line = raw;
  return true;
}

LineCheck DecodeSheetLine(std::string_view bytes, std::u16string& out) {
  // Nearly every sheet line is ASCII, widened in blocks; any other line is decoded in full.
  out.resize(bytes.size());
  if (WidenAsciiText(bytes, out.data())) return LineCheck::Ascii;
  if (bytes.find('\0') != std::string_view::npos) return LineCheck::Binary;
  return TryFromUtf8(bytes, out) ? LineCheck::Utf8 : LineCheck::MalformedUtf8;
}

}  // namespace numbrel::cli
