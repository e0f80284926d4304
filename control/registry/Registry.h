#pragma once
// The class registry's contents and their text form.
//
// The text form, one item per line:
//   numbrel-registry 1            the header, the first line that is not blank or a comment
//   # ...                         a comment
//   [kind key]                    a section: "class {GUID}", "progid Name.Name" or
//                                 "typelib {GUID} major.minor"
//   name = value                  a value of the current section
// Values are taken to the end of the line with surrounding spaces removed; a backslash starts
// an escape: "\\", "\n", "\r", "\t" or "\xHH" (two hex digits), which writers use for
// backslashes, control characters and surrounding spaces. Each section kind allows a fixed
// set of values, some of them required; anything else makes the text malformed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <numbrel/component.h>

namespace numbrel::registry {

inline constexpr std::string_view RegistryHeader = "numbrel-registry 1";

inline constexpr std::string_view ClassKind = "class";
inline constexpr std::string_view ProgIdKind = "progid";
inline constexpr std::string_view TypeLibKind = "typelib";

struct RegistryValue {
  std::string Name;
  std::string Value;
};

struct RegistrySection {
  std::string Kind;
  std::string Key;
  std::vector<RegistryValue> Values;

  /// Returns the value named name, or null.
  const std::string* Find(std::string_view name) const;
  /// Sets the value named name, appending it when it is new.
  void Set(std::string_view name, std::string value);
};

struct Registry {
  std::vector<RegistrySection> Sections;

  /// Returns the section of kind whose key matches key without regard to ASCII letter case,
  /// or null.
  const RegistrySection* Find(std::string_view kind, std::string_view key) const;
  /// Replaces the section of the same kind and key, or appends section.
  void Put(RegistrySection section);
  /// Removes the section of kind and key; returns whether there was one.
  bool Remove(std::string_view kind, std::string_view key);
};

struct RegistryParse {
  bool Ok = false;
  Registry Value;
  /// When not Ok: "line N: what is wrong".
  std::string Error;
};

/// Reads the text form; any departure from it is an error, and nothing of the text is used.
RegistryParse ParseRegistry(std::string_view text);
/// Returns the text form of registry, which ParseRegistry reads back as it was.
std::string FormatRegistry(const Registry& registry);

/// Returns the key of a class section.
std::string ClassKey(const NbGuid& clsid);
/// Returns the key of a type library section.
std::string TypeLibKey(const NbGuid& libid, std::uint16_t major, std::uint16_t minor);

}  // namespace numbrel::registry
