#pragma once
// Which product-page addresses the control hands to the system's opener, for both faces: an
// http or https URL with a host, or a file: URL, and nothing holding a control character. The
// Windows face also takes an absolute path; neither takes anything the opener could run.

#include <cstddef>
#include <string_view>

namespace numbrel::control {

/// Returns whether text begins with prefix once A to Z in text are mapped onto a to z (prefix is
/// lower case).
constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr bool HasControlCharacter(std::string_view address) {
  for (const char c : address) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

/// An http or https URL with a host, or a file: URL (file:/path and file:///path, an empty host,
/// are both absolute); false for anything holding a control character.
constexpr bool IsOpenableUrl(std::string_view address) {
  if (HasControlCharacter(address)) return false;
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithIgnoringCase(address, scheme)) return address.size() > scheme.size() && address[scheme.size()] != '/';
  }
  return StartsWithIgnoringCase(address, "file:/");
}

}  // namespace numbrel::control
