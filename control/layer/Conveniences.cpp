// The C++ conveniences of Layer.h: views and copies of texts, UTF-8 and UTF-16 conversions, and
// GUID texts. They sit apart from the layer's C functions so that the control file and the
// host library can link them without a second copy of the runtime.

#include <limits>

#include "control/layer/Layer.h"

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Returns the length of a lead byte's sequence (0 for a byte that cannot lead one).
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the sequence at utf8[pos], advancing pos; false for a malformed sequence.
bool DecodeOne(std::string_view utf8, std::size_t& pos, char32_t& point) {
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  const int length = SequenceLength(lead);
  if (length == 0 || pos + static_cast<std::size_t>(length) > utf8.size()) return false;
  point = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return false;
    point = (point << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(length);
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return point >= Smallest[length] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// Converts utf16; unpaired surrogates become U+FFFD when lossy, fail otherwise.
bool ConvertToUtf8(std::u16string_view utf16, std::string& out, bool lossy) {
  out.clear();
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t point = utf16[i];
    if (IsHighSurrogate(point) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      point = 0x10000 + ((point - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(point) || IsLowSurrogate(point)) {
      if (!lossy) return false;
      point = 0xFFFD;
    }
    AppendUtf8(out, point);
  }
  return true;
}

}  // namespace

namespace numbrel::layer {

std::u16string_view TextView(NbString text) {
  if (text == nullptr) return {};
  return {text, NbStringLength(text)};
}

NbString NewText(std::u16string_view units) {
  // NbStringAlloc refuses lengths beyond what its prefix can state.
  if (units.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  NbString text = NbStringAlloc(units.data(), static_cast<std::uint32_t>(units.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::u16string_view NulTerminated(const NbChar* units) {
  if (units == nullptr) return {};
  return std::u16string_view(units);
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t point = 0;
    if (!DecodeOne(utf8, pos, point)) return false;
    if (point >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(point);
    }
  }
  return true;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string& out) {
  return ConvertToUtf8(utf16, out, false);
}

std::string ToUtf8Lossy(std::u16string_view utf16) {
  std::string out;
  ConvertToUtf8(utf16, out, true);
  return out;
}

std::string GuidText(const NbGuid& guid) {
  char text[NB_GUID_TEXT_SIZE];
  NbGuidFormat(&guid, text);
  return text;
}

bool ParseGuid(std::string_view text, NbGuid& guid) {
  return NbGuidParse(text.data(), text.size(), &guid) == NB_S_OK;
}

}  // namespace numbrel::layer
