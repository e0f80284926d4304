// Reading and writing the saved layout: its text form is common/LayoutText's; this file turns
// its values into variants and property bags and back, and reads and replaces the files.

#include "control/host/Layout.h"

#include <cerrno>
#include <new>

#include "common/AsciiText.h"
#include "common/LayoutText.h"
#include "common/Unicode.h"
#include "control/layer/Layer.h"
#include "control/registry/FileAccess.h"

namespace numbrel::host {
namespace {

// Converts saved layouts between text, property bags and files, reporting failures as Outcomes.
// Reading runs from ReadLayoutFile through ParseLayout, which turns each parsed value into a
// variant with ToVariant. Writing runs from WriteLayoutFile through FormatLayout to FormatObjects,
// where ToLayoutValue does the reverse, and the file is replaced only after the whole text is
// ready. The public functions catch std::bad_alloc themselves, so running out of memory becomes a
// status.
static_assert(layout::MaxLayoutSize == registry::MaxFileSize, "the Windows demo refuses the layout files that the host library refuses");

// Tests the alternatives in turn and takes text as the last case; std::get would throw for an
// alternative not tested above, so a new value type needs its own branch here.
Variant ToVariant(const layout::LayoutValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return Variant::Bool(*flag);
  if (const std::int32_t* whole = std::get_if<std::int32_t>(&value)) return Variant::Int32(*whole);
  if (const double* number = std::get_if<double>(&value)) return Variant::Double(*number);
  return Variant::FromText(std::get<std::u16string>(value));
}

// The layout value of a variant; false for a type that the text form cannot hold. A 16-bit
// integer is written as an integer, and so reads back as a 32-bit one.
bool ToLayoutValue(const NbVariant& value, layout::LayoutValue& out) {
  switch (value.Type) {
    case NB_VT_BOOL: out = value.Value.Bool != NB_FALSE; return true;
    case NB_VT_INT16: out = std::int32_t{value.Value.Int16}; return true;
    case NB_VT_INT32: out = value.Value.Int32; return true;
    case NB_VT_DOUBLE: out = value.Value.Double; return true;
    case NB_VT_TEXT: out = std::u16string(layer::TextView(value.Value.Text)); return true;
    default: return false;
  }
}

}  // namespace

// Searches in stored order, so the first of several matching names wins. The pointer refers into
// Objects and becomes invalid when that vector reallocates or the layout goes.
const LayoutObject* Layout::Find(std::u16string_view name) const {
  for (const LayoutObject& object : Objects) {
    if (numbrel::EqualsIgnoringCase(object.Name, name)) return &object;
  }
  return nullptr;
}

LayoutRead ParseLayout(std::string_view text) {
  LayoutRead result;
  try {
    layout::LayoutRead read = layout::ParseLayout(text);
    if (!read.Ok()) {
      // The parser reports lack of memory apart from malformed text, and the two keep different
      // statuses here.
      result.Result = {read.OutOfMemory ? NB_E_OUT_OF_MEMORY : NB_E_LAYOUT_MALFORMED, std::move(read.Error)};
      return result;
    }
    for (layout::LayoutObject& object : read.Objects) {
      LayoutObject& kept = result.Value.Objects.emplace_back();
      kept.Name = std::move(object.Name);
      kept.ClassName = std::move(object.ClassName);
      // Set matches names without regard to ASCII letter case, so of two entries differing only in
      // case the later one's name and value remain.
      for (const layout::LayoutEntry& entry : object.Entries) kept.Properties.Set(entry.Name, ToVariant(entry.Value));
    }
  } catch (const std::bad_alloc&) {
    // Memory may run out after some objects were added; clearing them keeps a failed read from
    // carrying half a layout.
    result.Value = {};
    result.Result = {NB_E_OUT_OF_MEMORY, "out of memory"};
  }
  return result;
}

namespace {

// Stops at the first object or entry that cannot be written, leaving in text what was appended so
// far; text is complete only when the Outcome is a success.
Outcome FormatObjects(const Layout& layout, std::string& text) {
  text.clear();
  layout::AppendLayoutStart(text);
  for (const LayoutObject& object : layout.Objects) {
    const std::string name = ToUtf8(object.Name);
    if (!layout::AppendObjectStart(text, object.Name, object.ClassName)) {
      return {NB_E_INVALID_ARG, "the object " + name + " has a malformed name or class"};
    }
    for (const PropertyBag::Entry& entry : object.Properties.Entries()) {
      layout::LayoutValue value;
      // The conversion comes first because value is meaningful only when it succeeds; AppendEntry
      // can still refuse the name or the value.
      if (!ToLayoutValue(entry.Value.Raw(), value) || !layout::AppendEntry(text, entry.Name, value)) {
        return {NB_E_INVALID_ARG, "the entry " + ToUtf8(entry.Name) + " of " + name + " cannot be saved"};
      }
    }
    layout::AppendObjectEnd(text);
  }
  return {};
}

}  // namespace

Outcome FormatLayout(const Layout& layout, std::string& text) {
  try {
    return FormatObjects(layout, text);
  } catch (const std::bad_alloc&) {
    return {NB_E_OUT_OF_MEMORY, "out of memory"};
  }
}

LayoutRead ReadLayoutFile(const std::string& path) {
  LayoutRead result;
  try {
    registry::FileRead file = registry::ReadRegularFile(path);
    if (file.Error != 0) {
      result.Result = {file.Error == ENOMEM ? NB_E_OUT_OF_MEMORY : NB_E_FAIL, path + ": the layout cannot be read: " + file.Reason};
      return result;
    }
    result = ParseLayout(file.Text);
    if (!result.Result) result.Result.Message = path + ": " + result.Result.Message;
  } catch (const std::bad_alloc&) {
    result.Value = {};
    result.Result = {NB_E_OUT_OF_MEMORY, "out of memory"};
  }
  return result;
}

Outcome WriteLayoutFile(const std::string& path, const Layout& layout) {
  try {
    std::string text;
    // Formatting comes before any file access, so a layout that cannot be saved leaves the
    // existing file untouched.
    if (Outcome formatted = FormatLayout(layout, text); !formatted) return formatted;
    // The link is resolved first so that the check and the replacement both act on the target and
    // the link itself stays. An empty result means that the links could not be followed to an end.
    const std::string target = registry::FollowLinks(path);
    if (target.empty()) return {NB_E_FAIL, path + ": too many levels of symbolic links"};
    // An empty reason lets the write go ahead; any other text is the refusal reported to the
    // caller.
    if (const std::string reason = registry::NotRegularReason(target); !reason.empty()) {
      return {NB_E_FAIL, target + ": " + reason};
    }
    const registry::FileWrite written = registry::WriteFileAtomically(target, text);
    if (written.Error != 0) {
      return {written.Error == ENOMEM ? NB_E_OUT_OF_MEMORY : NB_E_FAIL, target + ": " + written.Reason};
    }
    return {};
  } catch (const std::bad_alloc&) {
    return {NB_E_OUT_OF_MEMORY, path + ": out of memory"};
  }
}

}  // namespace numbrel::host
