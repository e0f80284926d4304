#pragma once
// The saved layout of a window: the controls it holds, each with the entries of its property
// bag, as UTF-8 text in the line format (common/LineFormat.h). Both demos read it, the Linux
// host library reads and writes it (control/host/Layout.h); nothing here needs a platform.
//
//   # a comment
//   numbrel-layout 1                          the header, the first line that is not blank
//   object Numbrel1 Numbrelkit.Numbrel        a control: its name and its class
//     extentx = 1164                          (a programmatic identifier or a braced GUID)
//     extenty = 1164
//     errorshowenabled = true
//     errorwindowcaption = "[云舟表达式求值控件]发现错误：("
//     approximatebit = -1
//   end
//
// Object and entry names are ASCII letters, digits and "_" (not first a digit); objects are
// unique within the layout and entries within their object, without regard to letter case.
// Values: true or false (any letter case) is a Boolean; an integer is a 32-bit integer (a
// larger one is kept as a double); a number with "." or an exponent is a finite double; a text
// stands in double quotes, with the escapes of the line format. Any other departure from the
// form makes the whole layout unusable, with a message that names the line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace numbrel::layout {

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
  /// Whether the reading ran out of memory (Error then says so).
  bool OutOfMemory = false;
  std::vector<LayoutObject> Objects;

  bool Ok() const { return Error.empty(); }
  /// Returns the object named name (ASCII letter case ignored), or null.
  const LayoutObject* Find(std::u16string_view name) const;
};

/// Reads the text form of a layout. Never throws: a lack of memory is an error.
LayoutRead ParseLayout(std::string_view text);

// Writing, a piece at a time, so that a writer whose values come in other types checks and
// converts each where it stands. Each piece appends to text; one that fails appends nothing.

/// The comment and the header that begin a layout.
void AppendLayoutStart(std::string& text);
/// "object NAME CLASS"; false when name is no object name or className no class.
bool AppendObjectStart(std::string& text, std::u16string_view name, std::u16string_view className);
/// One entry; false when name is no entry name or value a double that is not finite.
bool AppendEntry(std::string& text, std::u16string_view name, const LayoutValue& value);
/// The "end" of an object.
void AppendObjectEnd(std::string& text);

}  // namespace numbrel::layout
