#include "demo/win/LayoutText.h"

#include <charconv>
#include <cmath>
#include <new>
#include <system_error>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/Unicode.h"

namespace numbrel::demo::win {
namespace {

bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsIdentifier(std::string_view text) {
  if (text.empty() || !IsIdentifierStart(text[0])) return false;
  for (const char c : text) {
    if (!IsIdentifierPart(c)) return false;
  }
  return true;
}

/// A braced GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
bool IsBracedGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

bool IsClassName(std::string_view text) {
  if (IsBracedGuid(text)) return true;
  if (text.empty() || !IsIdentifierStart(text[0])) return false;
  for (const char c : text) {
    if (!IsIdentifierPart(c) && c != '.') return false;
  }
  return text.back() != '.';
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool ReadUnicodeEscape(std::string_view text, std::size_t pos, char16_t& unit) {
  if (pos + 4 > text.size()) return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + 4, value, 16);
  if (error != std::errc() || end != text.data() + pos + 4) return false;
  unit = static_cast<char16_t>(value);
  return true;
}

/// Decodes the inside of a quoted text; false for a malformed escape, a bare quote or UTF-8
/// that is not valid.
bool ReadQuoted(std::string_view inner, std::u16string& out) {
  std::string plain;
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
        i += 4;
        break;
      }
      default: return false;
    }
  }
  return flush();
}

bool IsInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// Returns the finite double that the whole of text spells, if any.
bool ReadDouble(std::string_view text, double& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(number);
}

/// Reads a value; an empty message means success.
std::string ReadValue(std::string_view text, LayoutValue& value) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::u16string units;
    if (!ReadQuoted(text.substr(1, text.size() - 2), units)) return "malformed quoted text";
    value = std::move(units);
    return {};
  }
  if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "false")) {
    value = EqualsIgnoringCase(text, "true");
    return {};
  }
  double number = 0;
  if (IsInteger(text)) {
    std::int32_t whole = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (error == std::errc() && end == text.data() + text.size()) {
      value = whole;
      return {};
    }
    // A whole number beyond 32 bits is kept as a double; a setting that wants a 32-bit integer
    // finds it unconvertible and skips it.
    if (!ReadDouble(text, number)) return "integer out of range";
    value = number;
    return {};
  }
  if (!text.empty() && text.front() != '+' && text.find_first_of(".eE") != std::string_view::npos &&
      ReadDouble(text, number)) {
    value = number;
    return {};
  }
  return "malformed value \"" + std::string(text) + "\"";
}

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : text_(text) {}

  LayoutRead Run() {
    bool ok = true;
    while (ok && NextLine()) ok = ReadLine(TrimBlanks(line_));
    if (ok && !headerSeen_) ok = Fail("the header \"" + std::string(LayoutHeader) + "\" is missing");
    if (ok && open_ != nullptr) ok = Fail("the object " + ToUtf8(open_->Name) + " lacks its \"end\"");
    if (!ok) result_.Objects.clear();
    return std::move(result_);
  }

 private:
  bool NextLine() {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  bool ReadLine(std::string_view line) {
    if (line.empty() || line.front() == '#') return true;
    if (!headerSeen_) {
      headerSeen_ = line == LayoutHeader;
      return headerSeen_ || Fail("expected the header \"" + std::string(LayoutHeader) + "\"");
    }
    if (open_ == nullptr) return OpenObject(line);
    if (line == "end") {
      open_ = nullptr;
      return true;
    }
    return ReadEntry(line);
  }

  bool OpenObject(std::string_view line) {
    if (line.substr(0, 7) != "object ") return Fail("expected \"object NAME CLASS\"");
    const std::string_view rest = TrimBlanks(line.substr(7));
    const std::size_t space = rest.find(' ');
    const std::string_view name = rest.substr(0, space);
    const std::string_view className =
        space == std::string_view::npos ? "" : TrimBlanks(rest.substr(space));
    if (!IsIdentifier(name)) return Fail("malformed object name \"" + std::string(name) + "\"");
    if (!IsClassName(className)) return Fail("malformed class \"" + std::string(className) + "\"");
    if (!seen_.insert(LowerCaseAscii(name)).second) {
      return Fail("the object " + std::string(name) + " appears twice");
    }
    result_.Objects.push_back({Widen(name), Widen(className), {}});
    open_ = &result_.Objects.back();
    return true;
  }

  bool ReadEntry(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("expected \"name = value\" or \"end\"");
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    if (!IsIdentifier(name)) return Fail("malformed entry name \"" + std::string(name) + "\"");
    // An entry is known by its object's number and its folded name, so that a layout of many
    // entries is read in time proportional to its size.
    const std::string key =
        std::to_string(result_.Objects.size()) + ' ' + LowerCaseAscii(name);
    if (!seen_.insert(key).second) {
      return Fail("the entry " + std::string(name) + " appears twice");
    }
    LayoutValue value;
    const std::string problem = ReadValue(TrimBlanks(line.substr(equals + 1)), value);
    if (!problem.empty()) return Fail(problem);
    open_->Entries.push_back({Widen(name), std::move(value)});
    return true;
  }

  bool Fail(const std::string& message) {
    result_.Error = "layout line " + std::to_string(lineNumber_) + ": " + message;
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view line_;
  std::uint64_t lineNumber_ = 0;
  bool headerSeen_ = false;
  LayoutRead result_;
  LayoutObject* open_ = nullptr;
  // The folded names of the objects, and the entries of each object, read so far.
  std::unordered_set<std::string> seen_;
};

}  // namespace

const LayoutEntry* LayoutObject::Find(std::u16string_view name) const {
  for (const LayoutEntry& entry : Entries) {
    if (EqualsIgnoringCase(entry.Name, name)) return &entry;
  }
  return nullptr;
}

const LayoutObject* LayoutRead::Find(std::u16string_view name) const {
  for (const LayoutObject& object : Objects) {
    if (EqualsIgnoringCase(object.Name, name)) return &object;
  }
  return nullptr;
}

LayoutRead ParseLayout(std::string_view text) {
  try {
    return LayoutParser(text).Run();
  } catch (const std::bad_alloc&) {
    LayoutRead failure;
    failure.Error = "out of memory";
    return failure;
  }
}

}  // namespace numbrel::demo::win
