#pragma once
// The class registry's contents and their text form.
//
// The text form, one item per line, in the line format (common/LineFormat.h):
//   numbrel-registry 1            the header, the first line that is not blank or a comment
//   # ...                         a comment, kept where it stands: it belongs to the section or
//                                 value below it (or, after the last one, to the end)
//   [kind key]                    a section: "class {GUID}", "progid Name.Name" or
//                                 "typelib {GUID} major.minor"
//   name = value                  a value of the current section
// Values are taken to the end of the line with the blanks around them removed, and hold bytes;
// writers escape backslashes, control characters and a space at either end (\\, \n, \r, \t,
// \uXXXX), and the older \xHH is read too. Each section kind allows a fixed set of values, some
// of them required; anything else makes the text malformed.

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

/// Comment lines as read, each starting with "#", without their line ends and without the
/// blanks and CRs before them.
using RegistryComments = std::vector<std::string>;

struct RegistryValue {
  std::string Name;
  std::string Value;
  /// The comments just above the value.
  RegistryComments Comments = {};
};

struct RegistrySection {
  std::string Kind;
  std::string Key;
  std::vector<RegistryValue> Values;
  /// The comments just above the section's header; they go with the section when it is
  /// removed.
  RegistryComments Comments = {};

  /// Returns the value named name, or null.
  const std::string* Find(std::string_view name) const;
  /// Sets the value named name (its comments stay), appending it when it is new.
  void Set(std::string_view name, std::string value);
};

struct Registry {
  /// The comments above the header; a registry that was never written starts with one.
  RegistryComments Preamble = {"# The Numbrel class registry. Written by component registration."};
  std::vector<RegistrySection> Sections;
  /// The comments after the last section.
  RegistryComments Closing = {};

  /// Returns the section of kind whose key matches key without regard to ASCII letter case,
  /// or null.
  const RegistrySection* Find(std::string_view kind, std::string_view key) const;
  /// Replaces the section of the same kind and key, or appends section. A replaced section
  /// keeps its comments and those of the values that section names again, unless section
  /// brings comments of its own.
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
/// Returns the text form of registry, which ParseRegistry reads back as it was, comments
/// included.
std::string FormatRegistry(const Registry& registry);

/// Returns the key of a class section.
std::string ClassKey(const NbGuid& clsid);
/// Returns the key of a type library section.
std::string TypeLibKey(const NbGuid& libid, std::uint16_t major, std::uint16_t minor);

}  // namespace numbrel::registry
