// GUID comparison, text form and the layer's interface identifiers. The Numbrel control's
// identifiers are in NumbrelIdentifiers.cpp.

#include <cstdio>
#include <cstring>

#include "control/layer/Layer.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // -1 lies outside the digit values 0 to 15, so ReadHex can tell a bad character by its sign.
  return -1;
}

// Reads the count hex digits at text[pos] into value; false when one is no hex digit.
bool ReadHex(const char* text, std::size_t pos, int count, std::uint32_t& value) {
  // NbGuidParse passes the same variable for several groups, so digits left from the previous one
  // must be cleared first.
  value = 0;
  for (int i = 0; i < count; ++i) {
    const int digit = HexDigit(text[pos + static_cast<std::size_t>(i)]);
    if (digit < 0) return false;
    // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 | 15 = 31. Eight
    // digits fill the 32 bits exactly, so count must not exceed 8.
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return true;
}

// Positions of the byte pairs of Data4 in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr std::size_t Data4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
// NB_GUID_TEXT_SIZE has room for the terminating NUL, which NbGuidParse does not count in size.
constexpr std::size_t GuidTextLength = NB_GUID_TEXT_SIZE - 1;

}  // namespace

extern "C" {

const NbGuid NbIidUnknown = {0xE6387BEE, 0xE3C1, 0x441C, {0xAF, 0xC6, 0x5B, 0x23, 0x76, 0xD1, 0x07, 0x77}};
const NbGuid NbIidDispatch = {0xDE73F02C, 0xFC44, 0x4BC5, {0xB5, 0xC0, 0xB0, 0x59, 0xD4, 0x23, 0x9D, 0x26}};
const NbGuid NbIidClassFactory = {0x6FF09160, 0xB07B, 0x4C23, {0xA4, 0xB5, 0xB8, 0x8B, 0x8B, 0xB0, 0xDE, 0x75}};
const NbGuid NbIidControl = {0x87B3D3EA, 0xDD2A, 0x42C7, {0x8B, 0x02, 0x5F, 0x2F, 0xEE, 0xE9, 0x68, 0x4F}};
const NbGuid NbIidSite = {0x602E351C, 0xE49A, 0x482A, {0xBF, 0xE2, 0x8C, 0x82, 0xF9, 0x93, 0x54, 0xCC}};
const NbGuid NbIidPropertyBag = {0x126504D6, 0x9EBF, 0x4578, {0xB5, 0x98, 0xE1, 0x00, 0x41, 0x74, 0x66, 0x4E}};
const NbGuid NbIidTypeInfo = {0xD23849FD, 0x6445, 0x4E6F, {0xA6, 0x7E, 0xE0, 0xED, 0xD6, 0x00, 0xA0, 0x59}};
const NbGuid NbIidTypeLib = {0x90225CF2, 0x2073, 0x48A0, {0xA9, 0xBC, 0x65, 0xDA, 0x34, 0x50, 0xEB, 0x89}};

// Both pointers must be non-null, as they are read unchecked.
int NbGuidEqual(const NbGuid* a, const NbGuid* b) {
  return a->Data1 == b->Data1 && a->Data2 == b->Data2 && a->Data3 == b->Data3 &&
         std::memcmp(a->Data4, b->Data4, sizeof a->Data4) == 0;
}

void NbGuidFormat(const NbGuid* guid, char text[NB_GUID_TEXT_SIZE]) {
  // The widths pad with zeros, so a Data1 of 0x1F prints as 0000001F and the text has the fixed
  // positions NbGuidParse relies on.
  std::snprintf(text, NB_GUID_TEXT_SIZE, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid->Data1), unsigned{guid->Data2}, unsigned{guid->Data3},
                unsigned{guid->Data4[0]}, unsigned{guid->Data4[1]}, unsigned{guid->Data4[2]},
                unsigned{guid->Data4[3]}, unsigned{guid->Data4[4]}, unsigned{guid->Data4[5]},
                unsigned{guid->Data4[6]}, unsigned{guid->Data4[7]});
}

NbStatus NbGuidParse(const char* text, std::size_t size, NbGuid* guid) {
  if (guid == nullptr || text == nullptr) return NB_E_POINTER;
  // The length is compared first, so the fixed indexes up to 37 are read only when text is that
  // long; it needs no NUL.
  if (size != GuidTextLength || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return NB_E_INVALID_ARG;
  }
  // The fields are gathered in a local, so *guid keeps its old value when a later group turns out
  // bad.
  NbGuid result{};
  std::uint32_t part = 0;
  if (!ReadHex(text, 1, 8, result.Data1)) return NB_E_INVALID_ARG;
  if (!ReadHex(text, 10, 4, part)) return NB_E_INVALID_ARG;
  // Four hex digits reach at most 0xFFFF, so the narrowing loses nothing.
  result.Data2 = static_cast<std::uint16_t>(part);
  if (!ReadHex(text, 15, 4, part)) return NB_E_INVALID_ARG;
  result.Data3 = static_cast<std::uint16_t>(part);
  for (std::size_t i = 0; i < 8; ++i) {
    // The position table steps over the hyphen at 24: the second pair starts at 22, the third at
    // 25.
    if (!ReadHex(text, Data4Positions[i], 2, part)) return NB_E_INVALID_ARG;
    result.Data4[i] = static_cast<std::uint8_t>(part);
  }
  *guid = result;
  return NB_S_OK;
}

}  // extern "C"
