#pragma once
// The saved layout of the demo window, read without the Windows API: the controls it holds,
// each with the entries of its property bag. The text form is the one the Linux demo reads:
//
//   numbrel-layout 1                          the header, the first line that is not blank
//   object Numbrel1 Numbrelkit.Numbrel        a control: its name and its class
//     errorshowenabled = true                 entries: true or false, a 32-bit integer, a
//     approximatebit = -1                     number with "." or an exponent, or a text in
//     errorwindowcaption = "..."              double quotes with \" \\ \n \r \t and \uXXXX
//   end
//
// Blank lines and lines starting with "#" are skipped. Any other departure from the form makes
// the whole layout unusable, with a message that names the line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace numbrel::demo::win {

inline constexpr std::string_view LayoutHeader = "numbrel-layout 1";
/// The largest layout file read: a larger one is refused unread.
inline constexpr std::size_t MaxLayoutSize = std::size_t{16} << 20;

/// An entry's value: a Boolean, a 32-bit integer, a double or a text.
using LayoutValue = std::variant<bool, std::int32_t, double, std::u16string>;

struct LayoutEntry {
  std::u16string Name;
  LayoutValue Value;
};

struct LayoutObject {
  std::u16string Name;
  /// A programmatic identifier or a braced class GUID.
  std::u16string ClassName;
  std::vector<LayoutEntry> Entries;

  /// Returns the entry named name (ASCII letter case ignored), or null.
  const LayoutEntry* Find(std::u16string_view name) const;
};

struct LayoutRead {
  /// Empty when the text was read; else why it cannot be used ("layout line N: ...").
  std::string Error;
  std::vector<LayoutObject> Objects;

  bool Ok() const { return Error.empty(); }
  /// Returns the object named name (ASCII letter case ignored), or null.
  const LayoutObject* Find(std::u16string_view name) const;
};

/// Reads the text form of a layout (UTF-8). Never throws: a lack of memory is an error.
LayoutRead ParseLayout(std::string_view text);

}  // namespace numbrel::demo::win
