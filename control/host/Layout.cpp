// Reading and writing the saved layout.

#include "control/host/Layout.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "control/layer/Layer.h"
#include "control/registry/FileAccess.h"

namespace numbrel::host {
namespace {

// Converts a layout between its text form and its objects in memory, and moves that text to and
// from files. Reading walks the text line by line through one parser object, which tracks the
// header, the object now open and the first error; one bad line fails the whole layout. Writing
// checks names and values by the same identifier and class rules that the parser applies. The
// public functions turn running out of memory into a status, and the file functions build on the
// text functions and add the path to messages.
bool IsIdentifierStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsIdentifierPart(char16_t c) { return IsIdentifierStart(c) || (c >= u'0' && c <= u'9'); }

// Serves both UTF-8 and UTF-16 text: a byte of a multi-byte UTF-8 character lands outside the
// ASCII ranges after the cast, so it is refused like other foreign characters. Empty text is not
// an identifier.
template <class Text>
bool IsIdentifier(const Text& text) {
  if (text.empty() || !IsIdentifierStart(static_cast<char16_t>(text[0]))) return false;
  for (const auto c : text) {
    if (!IsIdentifierPart(static_cast<char16_t>(c))) return false;
  }
  return true;
}

// A braced GUID is tried first, since its punctuation would fail the identifier rules. Otherwise
// dots may join the parts, as in "Numbrelkit.Numbrel", but not begin or end the name.
bool IsClassName(std::string_view text) {
  NbGuid guid{};
  if (layer::ParseGuid(text, guid)) return true;
  if (text.empty() || !IsIdentifierStart(static_cast<char16_t>(text[0]))) return false;
  for (const char c : text) {
    if (!IsIdentifierPart(static_cast<char16_t>(c)) && c != '.') return false;
  }
  return text.back() != '.';
}

// Makes one 16-bit unit of each byte, which is right for ASCII only. Names go through IsIdentifier
// or IsClassName before they are widened into the layout.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The name under which the parser finds an object again: A to Z mapped onto a to z.
std::string FoldedName(std::string_view name) { return LowerCaseAscii(name); }

// The inner call must stay qualified: this function hides the one of the same name in the outer
// namespace.
bool EqualsIgnoringCase(std::string_view text, std::u16string_view word) {
  return numbrel::EqualsIgnoringCase(Widen(text), word);
}

// Decodes "\uXXXX" at text[pos] (just after the "u"); false when malformed.
bool ReadUnicodeEscape(std::string_view text, std::size_t pos, char16_t& unit) {
  // Keeps the four digits inside text, so an escape cut short by the end of the text is refused
  // before any byte is read.
  if (pos + 4 > text.size()) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + 4, value, 16);
  // The conversion stops quietly at the first character that is not a hexadecimal digit: "12G4"
  // yields 0x12 after two characters, and only the end check refuses it.
  if (error != std::errc() || end != text.data() + pos + 4) return false;
  unit = static_cast<char16_t>(value);
  return true;
}

// Decodes the inside of a quoted text; false for a malformed escape, a bare quote or UTF-8
// that is not valid.
bool ReadQuoted(std::string_view inner, std::u16string& out) {
  out.clear();
  std::string plain;
  // Plain bytes are collected and decoded as a run, because a multi-byte UTF-8 character cannot be
  // decoded byte by byte. An escape ends the run, so a character split by an escape counts as
  // invalid.
  const auto flush = [&]() {
    std::u16string units;
    if (!TryFromUtf8(plain, units)) return false;
    out += units;
    plain.clear();
    return true;
  };
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') return false;
    if (inner[i] != '\\') {
      plain += inner[i];
      continue;
    }
    // Refuses a backslash that ends the text, and decodes the run before it so that the escaped
    // character lands after it in order.
    if (++i == inner.size() || !flush()) return false;
    switch (inner[i]) {
      case '"': out += u'"'; break;
      case '\\': out += u'\\'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'u': {
        char16_t unit = 0;
        if (!ReadUnicodeEscape(inner, i + 1, unit)) return false;
        out += unit;
        // Stops on the last of the four digits; the loop's own step then moves past it. Two
        // escapes in a row can form a surrogate pair, since each adds its unit unchanged.
        i += 4;
        break;
      }
      default: return false;
    }
  }
  // Decodes the run after the last escape, or the whole text if it had none.
  return flush();
}

// Accepts one optional minus and then at least one digit, so "-" alone and "+5" are refused.
bool IsInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reads a value; an empty message means success.
std::string ReadValue(std::string_view text, Variant& value) {
  // The length check keeps a lone quote from serving as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::u16string units;
    if (!ReadQuoted(text.substr(1, text.size() - 2), units)) return "malformed quoted text";
    value = Variant::FromText(units);
    return {};
  }
  if (EqualsIgnoringCase(text, u"true") || EqualsIgnoringCase(text, u"false")) {
    value = Variant::Bool(EqualsIgnoringCase(text, u"true"));
    return {};
  }
  if (IsInteger(text)) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Takes the number only if it fits 32 bits: 2147483647 becomes an Int32, while 2147483648
    // reports a range error and goes on to the double below.
    if (error == std::errc() && end == text.data() + text.size()) {
      value = Variant::Int32(number);
      return {};
    }
    // A whole number beyond 32 bits is still a number: it is kept as a double, and a setting
    // that wants a 32-bit integer finds it unconvertible and skips it.
    const std::optional<double> wide = Variant::FromText(Widen(text)).AsDouble();
    // Enough digits exceed even the range of a double, and such a number fails the layout.
    if (!wide || !std::isfinite(*wide)) return "integer out of range";
    value = Variant::Double(*wide);
    return {};
  }
  // Only a text with a point or an exponent letter may be a double, so words such as "inf" and
  // "nan" end as malformed. A result that is not finite, as from "1e999", falls through to the
  // same error.
  if (!text.empty() && text.front() != '+' && text.find_first_of(".eE") != std::string_view::npos) {
    const std::optional<double> number = Variant::FromText(Widen(text)).AsDouble();
    if (number && std::isfinite(*number)) {
      value = Variant::Double(*number);
      return {};
    }
  }
  return "malformed value \"" + std::string(text) + "\"";
}

// Holds the state of one reading. Run moves the layout out at the end, so a parser serves for one
// call.
class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : lines_(text) {}

  // Stops at the first line that fails, then checks what only the end of the text can show: a
  // missing header or an object still open. The layout is handed over only on success; on failure
  // Value stays empty.
  LayoutRead Run() {
    LayoutRead result;
    bool ok = true;
    while (ok && NextLine()) ok = ReadLine(TrimBlanks(line_));
    if (ok && !headerSeen_) ok = Error("the header \"" + std::string(LayoutHeader) + "\" is missing");
    if (ok && open_ != nullptr) ok = Error("the object " + ToUtf8(open_->Name) + " lacks its \"end\"");
    if (ok) {
      result.Value = std::move(layout_);
    } else {
      result.Result = {NB_E_LAYOUT_MALFORMED, error_};
    }
    return result;
  }

 private:
  // The line number is left alone when no line remains, so errors found at the end name the last
  // line read.
  bool NextLine() {
    if (!lines_.Next()) return false;
    line_ = lines_.Line();
    lineNumber_ = lines_.Number();
    return true;
  }

  bool ReadLine(std::string_view line) {
    // Skipped in any state, even before the header; the comment line that FormatObjects puts above
    // the header depends on this.
    if (line.empty() || line.front() == '#') return true;
    if (!headerSeen_) {
      headerSeen_ = line == LayoutHeader;
      return headerSeen_ || Error("expected the header \"" + std::string(LayoutHeader) + "\"");
    }
    // With no object open, a line can only open one; with one open, it is either "end" or an
    // entry. Objects therefore do not nest.
    if (open_ == nullptr) return OpenObject(line);
    if (line == "end") {
      open_ = nullptr;
      return true;
    }
    return ReadEntry(line);
  }

  bool OpenObject(std::string_view line) {
    // The line is already trimmed, so a bare "object" lacks the trailing space and fails here. A
    // line shorter than seven characters just compares unequal.
    if (line.substr(0, 7) != "object ") return Error("expected \"object NAME CLASS\"");
    const std::string_view rest = TrimBlanks(line.substr(7));
    const std::size_t space = rest.find(' ');
    // Without a space the whole rest is the name and the class is empty, which IsClassName
    // refuses. Only a space ends the name; a tab would become part of it and fail the identifier
    // check.
    const std::string_view name = rest.substr(0, space);
    const std::string_view className = space == std::string_view::npos ? "" : TrimBlanks(rest.substr(space));
    if (!IsIdentifier(name)) return Error("malformed object name \"" + std::string(name) + "\"");
    if (!IsClassName(className)) return Error("malformed class \"" + std::string(className) + "\"");
    // Names that differ only in letter case, such as "Form1" and "FORM1", count as repeated,
    // because Layout::Find could reach only the first.
    if (!objectNames_.insert(FoldedName(name)).second) {
      return Error("the object " + std::string(name) + " appears twice");
    }
    layout_.Objects.push_back({Widen(name), Widen(className), {}});
    // The pointer into the vector stays valid because no object is added until "end" has cleared
    // it.
    open_ = &layout_.Objects.back();
    return true;
  }

  bool ReadEntry(std::string_view line) {
    // Splits at the first equals sign, so a quoted value may contain others.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Error("expected \"name = value\" or \"end\"");
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    if (!IsIdentifier(name)) return Error("malformed entry name \"" + std::string(name) + "\"");
    // Must come before Set, which would silently replace the earlier entry instead of reporting
    // the repetition.
    if (open_->Properties.Find(Widen(name)) != nullptr) {
      return Error("the entry " + std::string(name) + " appears twice");
    }
    Variant value;
    const std::string problem = ReadValue(TrimBlanks(line.substr(equals + 1)), value);
    if (!problem.empty()) return Error(problem);
    open_->Properties.Set(Widen(name), std::move(value));
    return true;
  }

  // Returns false so that a caller can record the error and stop reading in one statement.
  bool Error(const std::string& message) {
    error_ = "layout line " + std::to_string(lineNumber_) + ": " + message;
    return false;
  }

  layer::LineCursor lines_;
  std::string_view line_;
  std::uint64_t lineNumber_ = 0;
  bool headerSeen_ = false;
  Layout layout_;
  // The objects read so far, for finding a repeated one without a search.
  std::unordered_set<std::string> objectNames_;
  // The object that receives entries, or null between objects; it points into layout_.Objects.
  LayoutObject* open_ = nullptr;
  std::string error_;
};

void AppendEscape(std::string& out, char16_t unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04X", unsigned{unit});
  out += escape;
}

// Writes text so that ReadQuoted restores the same units. Quotes, backslashes and control
// characters become escapes. A surrogate without its partner is escaped too, since UTF-8 cannot
// carry it, while a full pair is written as one UTF-8 character.
std::string Quote(std::u16string_view units) {
  std::string out = "\"";
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool paired = high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit == u'\n') {
      out += "\\n";
    } else if (unit == u'\r') {
      out += "\\r";
    } else if (unit == u'\t') {
      out += "\\t";
    } else if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF && !paired)) {
      AppendEscape(out, unit);
    } else {
      out += ToUtf8(units.substr(i, paired ? 2 : 1));
      // Skips the low half, which was written together with the high one.
      if (paired) ++i;
    }
  }
  return out + "\"";
}

// Writes one value; false for a value that the text form cannot hold.
bool FormatValue(const NbVariant& value, std::string& out) {
  switch (value.Type) {
    case NB_VT_BOOL: out += value.Value.Bool != NB_FALSE ? "true" : "false"; return true;
    case NB_VT_INT16: out += std::to_string(value.Value.Int16); return true;
    case NB_VT_INT32: out += std::to_string(value.Value.Int32); return true;
    case NB_VT_DOUBLE: {
      // The parser accepts no value that is not finite, so none is written.
      if (!std::isfinite(value.Value.Double)) return false;
      char digits[32];
      // Gives the shortest digits that read back as the same double, so saving loses no precision.
      const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.Value.Double);
      std::string number(digits, end);
      // A double such as 3.0 comes out as "3", which would read back as an Int32; the suffix makes
      // it "3.0". Forms with a point or an exponent are left as they are.
      if (number.find_first_of(".e") == std::string::npos) number += ".0";
      out += number;
      return true;
    }
    case NB_VT_TEXT: out += Quote(layer::TextView(value.Value.Text)); return true;
    default: return false;
  }
}

}  // namespace

// Searches in order and returns the first match. The pointer holds only until Objects is changed.
const LayoutObject* Layout::Find(std::u16string_view name) const {
  for (const LayoutObject& object : Objects) {
    if (numbrel::EqualsIgnoringCase(object.Name, name)) return &object;
  }
  return nullptr;
}

LayoutRead ParseLayout(std::string_view text) {
  try {
    return LayoutParser(text).Run();
  } catch (const std::bad_alloc&) {
    LayoutRead failure;
    failure.Result = {NB_E_OUT_OF_MEMORY, "out of memory"};
    return failure;
  }
}

namespace {

// Replaces text from the start and appends as it goes. After a failure text holds the part written
// so far, so callers use it only on success.
Outcome FormatObjects(const Layout& layout, std::string& text) {
  text = "# Numbrel saved layout\n";
  text += LayoutHeader;
  text += '\n';
  for (const LayoutObject& object : layout.Objects) {
    const std::string name = ToUtf8(object.Name);
    if (!IsIdentifier(object.Name) || !IsClassName(ToUtf8(object.ClassName))) {
      return {NB_E_INVALID_ARG, "the object " + name + " has a malformed name or class"};
    }
    text += "object " + name + ' ' + ToUtf8(object.ClassName) + '\n';
    for (const PropertyBag::Entry& entry : object.Properties.Entries()) {
      const std::string entryName = ToUtf8(entry.Name);
      text += "  " + entryName + " = ";
      if (!IsIdentifier(entry.Name) || !FormatValue(entry.Value.Raw(), text)) {
        return {NB_E_INVALID_ARG, "the entry " + entryName + " of " + name + " cannot be saved"};
      }
      text += '\n';
    }
    text += "end\n";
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
      // Keeps a lack of memory apart from other read errors, so callers can tell them apart by
      // status.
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
    // Formats everything before touching the file, so a layout that cannot be saved leaves the old
    // file as it was.
    if (Outcome formatted = FormatLayout(layout, text); !formatted) return formatted;
    // Resolved first so that the check and the write both act on the link's target and the link
    // itself stays in place.
    const std::string target = registry::FollowLinks(path);
    if (target.empty()) return {NB_E_FAIL, path + ": too many levels of symbolic links"};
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
