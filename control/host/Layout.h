#pragma once
// The saved layout: the controls of a window with their property bags. Its text form, UTF-8 in
// the line format, is common/LayoutText.h's:
//
//   numbrel-layout 1
//   object Numbrel1 Numbrelkit.Numbrel        a control: its name and its class
//     errorshowenabled = true                 (a programmatic identifier or a braced GUID)
//     errorwindowcaption = "[云舟表达式求值控件]发现错误：("
//     approximatebit = -1
//   end
//
// A Boolean, a 32-bit integer, a double or a text is read as a variant of that type. 16-bit
// integers are written as integers and so read back as 32-bit ones.

#include <string>
#include <string_view>
#include <vector>

#include "control/host/Outcome.h"
#include "control/host/PropertyBag.h"

namespace numbrel::host {

struct LayoutObject {
  std::u16string Name;
  /// A programmatic identifier or a braced class GUID.
  std::u16string ClassName;
  PropertyBag Properties;
};

struct Layout {
  std::vector<LayoutObject> Objects;

  /// Returns the object named name (ASCII letter case ignored), or null.
  const LayoutObject* Find(std::u16string_view name) const;
};

struct LayoutRead {
  /// NB_E_LAYOUT_MALFORMED with "line N: ..." for a malformed text; NB_E_FAIL with the reason
  /// for a file that cannot be read, that is not a regular file or that is larger than
  /// registry::MaxFileSize (16 MiB); NB_E_OUT_OF_MEMORY when memory runs out.
  Outcome Result;
  Layout Value;
};

/// Reads the text form; any departure from it fails as a whole. Never throws: a lack of
/// memory gives NB_E_OUT_OF_MEMORY.
LayoutRead ParseLayout(std::string_view text);
/// Stores the text form of layout in text; fails (NB_E_INVALID_ARG) for names that are not
/// identifiers and for values that are empty, by reference or not finite. Never throws.
Outcome FormatLayout(const Layout& layout, std::string& text);

/// Reads the layout file at path. Never blocks on a named pipe or a device; never throws.
LayoutRead ReadLayoutFile(const std::string& path);
/// Writes the text form to path atomically (registry::WriteFileAtomically), keeping the old
/// file's mode and group and writing through a symbolic link to its target. Every failure
/// message names the file and carries the system's reason. Never throws.
Outcome WriteLayoutFile(const std::string& path, const Layout& layout);

}  // namespace numbrel::host
