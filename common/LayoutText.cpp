// The saved layout's text form: its objects, entry names and value forms, read and written
// through the line format.

#include "common/LayoutText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <system_error>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/LineFormat.h"
#include "common/Unicode.h"

namespace numbrel::layout {
namespace {

bool IsIdentifierStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsIdentifierPart(char16_t c) { return IsIdentifierStart(c) || (c >= u'0' && c <= u'9'); }
bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The names of objects and entries; Text is a string view of char or char16_t.
template <class Text>
bool IsIdentifier(Text text) {
  if (text.empty() || !IsIdentifierStart(static_cast<char16_t>(text[0]))) return false;
  for (const auto c : text) {
    if (!IsIdentifierPart(static_cast<char16_t>(c))) return false;
  }
  return true;
}

// A braced GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
template <class Text>
bool IsBracedGuid(Text text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !IsHexDigit(static_cast<char16_t>(text[i]))) return false;
  }
  return true;
}

// A programmatic identifier (identifiers joined by ".") or a braced GUID.
template <class Text>
bool IsClassName(Text text) {
  if (IsBracedGuid(text)) return true;
  if (text.empty() || !IsIdentifierStart(static_cast<char16_t>(text[0]))) return false;
  for (const auto c : text) {
    if (!IsIdentifierPart(static_cast<char16_t>(c)) && c != '.') return false;
  }
  return text.back() != '.';
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// An optional "-", digits with at most one "." and at least one digit, and an optional
// exponent: "e" or "E", an optional sign and digits.
bool HasNumberForm(std::string_view text) {
  std::size_t pos = !text.empty() && text.front() == '-' ? 1 : 0;
  const auto digits = [&]() {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos - start;
  };
  std::size_t mantissa = digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (digits() == 0) return false;
  }
  return pos == text.size();
}

// For a number text of that form that no double holds: whether it lies below the smallest one
// (rather than beyond the largest), judged by the power of ten of its first significant digit.
bool IsBelowRange(std::string_view text) {
  if (text.front() == '-') text.remove_prefix(1);
  const std::size_t exponentAt = std::min(text.find_first_of("eE"), text.size());
  std::int64_t exponent = 0;
  if (exponentAt < text.size()) {
    std::string_view digits = text.substr(exponentAt + 1);
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || negative) digits.remove_prefix(1);
    for (const char c : digits) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), std::int64_t{1} << 40);
    if (negative) exponent = -exponent;
  }
  const std::string_view mantissa = text.substr(0, exponentAt);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return true;
  const std::int64_t lead = first < point ? static_cast<std::int64_t>(point - first - 1)
                                          : -static_cast<std::int64_t>(first - point);
  return lead + exponent < 0;
}

// Reads a number text of that form as the nearest double: one below the smallest double is 0
// of its sign, as the C library reads it; one beyond the largest fails.
bool ReadDouble(std::string_view text, double& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (end != text.data() + text.size()) return false;
  if (error == std::errc::result_out_of_range && IsBelowRange(text)) {
    number = text.front() == '-' ? -0.0 : 0.0;
    return true;
  }
  return error == std::errc() && std::isfinite(number);
}

// Reads a value; an empty message means success.
std::string ReadValue(std::string_view text, LayoutValue& value) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::u16string units;
    if (!lines::UnescapeText(text.substr(1, text.size() - 2), lines::Quoting::Quoted, units)) {
      return "malformed quoted text";
    }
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
  if (text.find_first_of(".eE") != std::string_view::npos && HasNumberForm(text) && ReadDouble(text, number)) {
    value = number;
    return {};
  }
  return "malformed value \"" + std::string(text) + "\"";
}

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : lines_(text, LayoutHeader, "layout line") {}

  LayoutRead Run() {
    bool ok = true;
    while (ok && lines_.Next()) ok = lines_.Kind() != lines::LineKind::Content || ReadLine(lines_.Text());
    if (ok && !lines_.Failed() && !lines_.HeaderSeen()) lines_.Fail(lines_.HeaderMissing());
    if (ok && !lines_.Failed() && open_ != nullptr) {
      lines_.Fail("the object " + ToUtf8(open_->Name) + " lacks its \"end\"");
    }
    if (lines_.Failed()) {
      result_.Objects.clear();
      result_.Error = lines_.Error();
    }
    return std::move(result_);
  }

 private:
  bool ReadLine(std::string_view line) {
    if (open_ == nullptr) return OpenObject(line);
    if (line == "end") {
      open_ = nullptr;
      return true;
    }
    return ReadEntry(line);
  }

  bool OpenObject(std::string_view line) {
    if (line.substr(0, 7) != "object ") return lines_.Fail("expected \"object NAME CLASS\"");
    const std::string_view rest = TrimBlanks(line.substr(7));
    const std::size_t space = rest.find(' ');
    const std::string_view name = rest.substr(0, space);
    const std::string_view className = space == std::string_view::npos ? "" : TrimBlanks(rest.substr(space));
    if (!IsIdentifier(name)) return lines_.Fail("malformed object name \"" + std::string(name) + "\"");
    if (!IsClassName(className)) return lines_.Fail("malformed class \"" + std::string(className) + "\"");
    if (!seen_.insert(LowerCaseAscii(name)).second) {
      return lines_.Fail("the object " + std::string(name) + " appears twice");
    }
    result_.Objects.push_back({Widen(name), Widen(className), {}});
    open_ = &result_.Objects.back();
    return true;
  }

  bool ReadEntry(std::string_view line) {
    lines::Pair pair;
    if (!lines::SplitPair(line, pair)) return lines_.Fail("expected \"name = value\" or \"end\"");
    if (!IsIdentifier(pair.Name)) return lines_.Fail("malformed entry name \"" + std::string(pair.Name) + "\"");
    // An entry is known by its object's number and its folded name, so that a layout of many
    // entries is read in time proportional to its size.
    const std::string key = std::to_string(result_.Objects.size()) + ' ' + LowerCaseAscii(pair.Name);
    if (!seen_.insert(key).second) return lines_.Fail("the entry " + std::string(pair.Name) + " appears twice");
    LayoutValue value;
    const std::string problem = ReadValue(pair.Value, value);
    if (!problem.empty()) return lines_.Fail(problem);
    open_->Entries.push_back({Widen(pair.Name), std::move(value)});
    return true;
  }

  lines::LineReader lines_;
  LayoutRead result_;
  LayoutObject* open_ = nullptr;
  // The folded names of the objects, and the entries of each object, read so far.
  std::unordered_set<std::string> seen_;
};

// The text of a finite double that reads back as the same double, and as a double.
std::string DoubleText(double number) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  std::string text(digits, end);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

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
    failure.OutOfMemory = true;
    return failure;
  }
}

void AppendLayoutStart(std::string& text) {
  text += "# Numbrel saved layout\n";
  text += LayoutHeader;
  text += '\n';
}

bool AppendObjectStart(std::string& text, std::u16string_view name, std::u16string_view className) {
  if (!IsIdentifier(name) || !IsClassName(className)) return false;
  text += "object " + ToUtf8(name) + ' ' + ToUtf8(className) + '\n';
  return true;
}

bool AppendEntry(std::string& text, std::u16string_view name, const LayoutValue& value) {
  if (!IsIdentifier(name)) return false;
  std::string written;
  if (const bool* flag = std::get_if<bool>(&value)) {
    written = *flag ? "true" : "false";
  } else if (const std::int32_t* whole = std::get_if<std::int32_t>(&value)) {
    written = std::to_string(*whole);
  } else if (const double* number = std::get_if<double>(&value)) {
    if (!std::isfinite(*number)) return false;
    written = DoubleText(*number);
  } else {
    written = '"' + lines::EscapeText(std::get<std::u16string>(value), lines::Quoting::Quoted) + '"';
  }
  lines::AppendPair(text, "  ", ToUtf8(name), written);
  return true;
}

void AppendObjectEnd(std::string& text) { text += "end\n"; }

}  // namespace numbrel::layout
