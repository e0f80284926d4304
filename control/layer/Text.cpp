// Length-prefixed UTF-16 texts and their conversions from and to UTF-8.

#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/Unicode.h"
#include "control/layer/Layer.h"

namespace {

using numbrel::layer::TextView;

// The byte length prefix sits in the four bytes before the first code unit.
constexpr std::size_t PrefixSize = sizeof(std::uint32_t);
// The prefix counts bytes in 32 bits, so it holds at most this many code units.
constexpr std::uint32_t MaxLength = NB_STRING_MAX_LENGTH;
static_assert(std::uint64_t{MaxLength} * sizeof(NbChar) <= std::numeric_limits<std::uint32_t>::max());

std::uint32_t* PrefixOf(NbString text) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(text) - PrefixSize);
}

}  // namespace

extern "C" {

NbString NbStringAlloc(const NbChar* units, std::uint32_t length) {
  if (length > MaxLength) return nullptr;
  const std::size_t bytes = std::size_t{length} * sizeof(NbChar);
  if (bytes > std::numeric_limits<std::size_t>::max() - PrefixSize - sizeof(NbChar)) return nullptr;
  // calloc leaves a large zero-filled text to the system's zero pages instead of writing it.
  void* block = units != nullptr ? std::malloc(PrefixSize + bytes + sizeof(NbChar))
                                 : std::calloc(1, PrefixSize + bytes + sizeof(NbChar));
  if (block == nullptr) return nullptr;
  auto* prefix = static_cast<std::uint32_t*>(block);
  *prefix = static_cast<std::uint32_t>(bytes);
  auto* text = reinterpret_cast<NbChar*>(static_cast<unsigned char*>(block) + PrefixSize);
  if (units != nullptr) std::memcpy(text, units, bytes);
  text[length] = 0;
  return text;
}

void NbStringFree(NbString text) {
  if (text != nullptr) std::free(PrefixOf(text));
}

std::uint32_t NbStringLength(NbString text) {
  return text == nullptr ? 0 : *PrefixOf(text) / static_cast<std::uint32_t>(sizeof(NbChar));
}

NbStatus NbStringFromUtf8(const char* bytes, std::size_t size, NbString* text) {
  if (text == nullptr || (bytes == nullptr && size != 0)) return NB_E_POINTER;
  *text = nullptr;
  try {
    std::u16string units;
    if (!numbrel::TryFromUtf8(std::string_view(bytes == nullptr ? "" : bytes, size), units)) {
      return NB_E_BAD_TEXT;
    }
    *text = numbrel::layer::NewText(units);
    return NB_S_OK;
  } catch (...) {
    return NB_E_OUT_OF_MEMORY;
  }
}

NbStatus NbStringToUtf8(NbString text, char* buffer, std::size_t capacity, std::size_t* size) {
  if (size == nullptr || (buffer == nullptr && capacity != 0)) return NB_E_POINTER;
  try {
    std::string utf8;
    if (!numbrel::TryToUtf8(TextView(text), utf8)) return NB_E_BAD_TEXT;
    *size = utf8.size();
    if (capacity < utf8.size() + 1) return NB_E_BAD_INDEX;
    std::memcpy(buffer, utf8.data(), utf8.size());
    buffer[utf8.size()] = '\0';
    return NB_S_OK;
  } catch (...) {
    return NB_E_OUT_OF_MEMORY;
  }
}

}  // extern "C"
