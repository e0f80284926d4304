// The line format shared by the class registry and the saved layout: reading its lines and
// pairs, and its escapes both ways.

#include "common/LineFormat.h"

#include <algorithm>

#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::lines {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Returns the value of the hex digit c, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the count hex digits at text[pos]; false when there are fewer.
bool ReadHex(std::string_view text, std::size_t pos, int count, unsigned& value) {
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const int digit = HexValue(text[pos + static_cast<std::size_t>(i)]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return true;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks the escapes of text, handing sink each byte that stands for itself (plain bytes, the
// named escapes and \xHH) and each code unit of a \u escape, in order. Sink::Byte(char) and
// Sink::Unit(char16_t) return false to end the walk as malformed; Sink::End() judges the end.
template <class Sink>
bool WalkEscapes(std::string_view text, Quoting quoting, Sink& sink) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && quoting == Quoting::Quoted) return false;
    if (c != '\\') {
      if (!sink.Byte(c)) return false;
      continue;
    }
    if (++i == text.size()) return false;
    unsigned value = 0;
    bool ok = true;
    switch (text[i]) {
      case '\\': ok = sink.Byte('\\'); break;
      case '"': ok = sink.Byte('"'); break;
      case 'n': ok = sink.Byte('\n'); break;
      case 'r': ok = sink.Byte('\r'); break;
      case 't': ok = sink.Byte('\t'); break;
      case 'u':
        ok = ReadHex(text, i + 1, 4, value) && sink.Unit(static_cast<char16_t>(value));
        i += 4;
        break;
      case 'x':
        ok = ReadHex(text, i + 1, 2, value) && sink.Byte(static_cast<char>(value));
        i += 2;
        break;
      default: return false;
    }
    if (!ok) return false;
  }
  return sink.End();
}

// Collects bytes; a \u escape becomes the UTF-8 of its character.
class ByteSink {
 public:
  explicit ByteSink(std::string& out) : out_(out) {}
  bool Byte(char c) {
    out_ += c;
    return high_ == 0;
  }
  bool Unit(char16_t unit) {
    if (high_ != 0) {
      if (!IsLowSurrogate(unit)) return false;
      const char16_t pair[] = {high_, unit};
      out_ += ToUtf8(std::u16string_view(pair, 2));
      high_ = 0;
      return true;
    }
    if (IsLowSurrogate(unit)) return false;
    if (IsHighSurrogate(unit)) {
      high_ = unit;
      return true;
    }
    out_ += ToUtf8(std::u16string_view(&unit, 1));
    return true;
  }
  bool End() const { return high_ == 0; }

 private:
  std::string& out_;
  // The high half of a pair whose low half must come next.
  char16_t high_ = 0;
};

// Collects UTF-16 units: runs of bytes are decoded as UTF-8, a \u escape is its unit.
class TextSink {
 public:
  explicit TextSink(std::u16string& out) : out_(out) {}
  bool Byte(char c) {
    bytes_ += c;
    return true;
  }
  bool Unit(char16_t unit) {
    if (!Flush()) return false;
    out_ += unit;
    return true;
  }
  bool End() { return Flush(); }

 private:
  bool Flush() {
    std::u16string units;
    if (!TryFromUtf8(bytes_, units)) return false;
    out_ += units;
    bytes_.clear();
    return true;
  }

  std::u16string& out_;
  std::string bytes_;
};

void AppendUnitEscape(std::string& out, char16_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(unit >> shift) & 0xF];
}

// Appends the written form of the ASCII character c; edge: c is the first or the last of the
// value.
void AppendAscii(std::string& out, char c, bool edge, Quoting quoting) {
  switch (c) {
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '"':
      if (quoting == Quoting::Quoted) {
        out += "\\\"";
        return;
      }
      break;
    case ' ':
      if (edge && quoting == Quoting::Bare) {
        AppendUnitEscape(out, u' ');
        return;
      }
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        AppendUnitEscape(out, static_cast<char16_t>(c));
        return;
      }
  }
  out += c;
}

}  // namespace

bool LineReader::Next() {
  while (pos_ < text_.size()) {
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    line_ = TrimBlanks(line);
    if (line_.empty()) continue;
    if (line_.front() == '#') {
      kind_ = LineKind::Comment;
    } else if (headerSeen_) {
      kind_ = LineKind::Content;
    } else if (line_ == header_) {
      kind_ = LineKind::Header;
      headerSeen_ = true;
    } else {
      return Fail("expected the header \"" + std::string(header_) + "\"");
    }
    return true;
  }
  return false;
}

std::string_view LineReader::Comment() const {
  // The writers end each line with a bare LF, and the reader drops a CR just before an LF, so
  // a comment that kept a CR at its end would read back without it.
  return line_.substr(0, line_.find_last_not_of(" \t\r") + 1);
}

std::string LineReader::HeaderMissing() const {
  return "the header \"" + std::string(header_) + "\" is missing";
}

bool LineReader::Fail(std::uint64_t line, std::string_view reason) {
  error_ = std::string(where_) + ' ' + std::to_string(line) + ": ";
  error_ += reason;
  return false;
}

bool LineReader::FailWithoutLine(std::string_view reason) {
  error_ = reason;
  return false;
}

bool SplitPair(std::string_view line, Pair& pair) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  pair.Name = TrimBlanks(line.substr(0, equals));
  pair.Value = TrimBlanks(line.substr(equals + 1));
  return true;
}

void AppendPair(std::string& out, std::string_view indent, std::string_view name, std::string_view value) {
  out += indent;
  out += name;
  out += " = ";
  out += value;
  out += '\n';
}

bool UnescapeBytes(std::string_view text, Quoting quoting, std::string& out) {
  out.clear();
  ByteSink sink(out);
  return WalkEscapes(text, quoting, sink);
}

bool UnescapeText(std::string_view text, Quoting quoting, std::u16string& out) {
  out.clear();
  TextSink sink(out);
  return WalkEscapes(text, quoting, sink);
}

std::string EscapeBytes(std::string_view bytes, Quoting quoting) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
      out += bytes[i];
    } else {
      AppendAscii(out, bytes[i], i == 0 || i + 1 == bytes.size(), quoting);
    }
  }
  return out;
}

std::string EscapeText(std::u16string_view text, Quoting quoting) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      AppendAscii(out, static_cast<char>(unit), i == 0 || i + 1 == text.size(), quoting);
      continue;
    }
    const bool paired = IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    if (!paired && (IsHighSurrogate(unit) || IsLowSurrogate(unit))) {
      AppendUnitEscape(out, unit);
      continue;
    }
    out += ToUtf8(text.substr(i, paired ? 2 : 1));
    if (paired) ++i;
  }
  return out;
}

}  // namespace numbrel::lines
