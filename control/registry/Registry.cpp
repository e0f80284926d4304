// The class registry's contents: lookup, change, and the strict reading and writing of its
// text form.

#include "control/registry/Registry.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_set>

#include "common/AsciiText.h"
#include "control/layer/Layer.h"

namespace numbrel::registry {
namespace {

// Turns the registry's text into sections of named values and back, and finds, replaces and
// removes sections in between. Static rule tables say which section kinds exist, what form each
// key and value takes and which values are required. RegistryParser feeds each line to ReadLine,
// which opens a section or adds a value to the last one, and the first failure stops the run.
// Comments gather in one list until the next header, section or value takes them, so
// FormatRegistry can write them back in place. Reading checks the rules, while Put and Set store
// what they are given.
enum class Form { Text, AbsolutePath, Guid, HexFlags, Decimal, Threading, BitmapRef, ProgId };
enum class KeyForm { Guid, ProgId, GuidVersion };

// One permitted value of a section kind. A name without a rule is refused on reading, so a new
// value must be added to its table before a file may contain it.
struct ValueRule {
  std::string_view Name;
  Form ValueForm;
  bool Required;
};

struct SectionRule {
  std::string_view Kind;
  KeyForm Key;
  // A view, not a copy: the arrays it points to must have static lifetime, as the constexpr tables
  // below do.
  std::span<const ValueRule> Values;
};

constexpr ValueRule ClassValues[] = {
    {"file", Form::AbsolutePath, true},      {"threading", Form::Threading, false},
    {"misc-status", Form::HexFlags, false},  {"toolbox-bitmap", Form::BitmapRef, false},
    {"progid", Form::ProgId, false},         {"typelib", Form::Guid, false},
    {"version", Form::Text, false},
};
constexpr ValueRule ProgIdValues[] = {{"class", Form::Guid, true}};
constexpr ValueRule TypeLibValues[] = {
    {"file", Form::AbsolutePath, true}, {"name", Form::Text, false},
    {"help", Form::Text, false},        {"locale", Form::Decimal, false},
    {"flags", Form::HexFlags, false},
};
constexpr SectionRule SectionRules[] = {
    {ClassKind, KeyForm::Guid, ClassValues},
    {ProgIdKind, KeyForm::ProgId, ProgIdValues},
    {TypeLibKind, KeyForm::GuidVersion, TypeLibValues},
};

// Plain range tests do not depend on the locale and, unlike std::isalpha, are well defined for a
// negative char.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The key under which the parser finds a section again: its kind and its key in lower case.
std::string SectionIndexKey(std::string_view kind, std::string_view key) {
  // The kind stays as it is because RuleOf matches it exactly. It holds no space, since the parser
  // cuts it at the first one, so the joined text cannot be ambiguous.
  std::string folded(kind);
  folded += ' ';
  for (const char c : key) folded += FoldCase(c);
  return folded;
}

// Reads all of text as a decimal number no larger than limit.
bool ReadDecimal(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
  // Ten digits are enough for any 32-bit number, and the largest such text, 9999999999, still fits
  // the 64-bit variable, so from_chars cannot overflow and its result needs no check.
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) {
    return false;
  }
  std::uint64_t wide = 0;
  std::from_chars(text.data(), text.data() + text.size(), wide);
  // Written even when the limit is exceeded: "70000" with limit 0xFFFF stores 70000 and returns
  // false, so callers must use value only after true.
  value = static_cast<std::uint32_t>(wide);
  return wide <= limit;
}

bool IsGuid(std::string_view text) {
  NbGuid guid{};
  return layer::ParseGuid(text, guid);
}

bool IsProgId(std::string_view text) {
  // The empty test must come first, because front() and back() need at least one character.
  if (text.empty() || text.size() > 39 || !IsAsciiLetter(text.front()) || text.back() == '.') {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '_';
  });
}

// "{GUID} major.minor"
bool IsGuidVersion(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos || !IsGuid(text.substr(0, space))) return false;
  const std::string_view version = text.substr(space + 1);
  const std::size_t point = version.find('.');
  std::uint32_t part = 0;
  // Splitting at the first point refuses a third part: "1.2.3" leaves "2.3", which is not all
  // digits. Each part may be at most 65535, the range of the 16-bit numbers TypeLibKey takes.
  return point != std::string_view::npos && ReadDecimal(version.substr(0, point), 0xFFFF, part) &&
         ReadDecimal(version.substr(point + 1), 0xFFFF, part);
}

bool IsAbsolutePath(std::string_view text) {
  // A NUL can get in through the escape \x00, and a path used as a C string would end there.
  return !text.empty() && text.front() == '/' && text.find('\0') == std::string_view::npos;
}

bool IsHexFlags(std::string_view text) {
  // One to eight digits after a lower-case "0x", so the flags fit in 32 bits.
  return text.size() > 2 && text.size() <= 10 && text.substr(0, 2) == "0x" &&
         std::all_of(text.begin() + 2, text.end(), IsHexDigit);
}

bool HasForm(std::string_view text, Form form) {
  std::uint32_t number = 0;
  switch (form) {
    case Form::Text: return true;
    case Form::AbsolutePath: return IsAbsolutePath(text);
    case Form::Guid: return IsGuid(text);
    case Form::HexFlags: return IsHexFlags(text);
    case Form::Decimal: return ReadDecimal(text, 0xFFFFFFFF, number);
    case Form::Threading:
      return text == "Apartment" || text == "Free" || text == "Both" || text == "Neutral";
    case Form::BitmapRef: {
      // The last comma separates the number, so the path may contain commas: "/a,b.so,101" gives
      // the path "/a,b.so" and the number 101.
      const std::size_t comma = text.rfind(',');
      return comma != std::string_view::npos && IsAbsolutePath(text.substr(0, comma)) &&
             ReadDecimal(text.substr(comma + 1), 0xFFFF, number);
    }
    case Form::ProgId: return IsProgId(text);
  }
  // Reached only by a value that is no enumerator. With no default label, compilers can warn when
  // a new form lacks its case.
  return false;
}

bool HasKeyForm(std::string_view key, KeyForm form) {
  switch (form) {
    case KeyForm::Guid: return IsGuid(key);
    case KeyForm::ProgId: return IsProgId(key);
    case KeyForm::GuidVersion: return IsGuidVersion(key);
  }
  return false;
}

const SectionRule* RuleOf(std::string_view kind) {
  // The returned pointer refers to a static table, so the parser can keep it for as long as a
  // section is open.
  for (const SectionRule& rule : SectionRules) {
    if (rule.Kind == kind) return &rule;
  }
  return nullptr;
}

const ValueRule* ValueRuleOf(const SectionRule& rule, std::string_view name) {
  for (const ValueRule& value : rule.Values) {
    if (value.Name == name) return &value;
  }
  return nullptr;
}

// Decodes the escapes of a value; false for a malformed escape.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash at the very end has none and is
    // malformed.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Both digits must lie inside the text: in "\x41" i is 1 at the x, and i + 2 = 3 is the
        // last valid index of the four characters.
        if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
          return false;
        }
        unsigned byte = 0;
        std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
        out += static_cast<char>(byte);
        // Skips the two digits; the loop's own increment then moves past the last of them.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

bool NeedsEscape(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The reader trims blanks around a value, so a space at either end would be lost unless escaped.
  // Inner spaces survive: " a b " is written as "\x20a b\x20".
  const bool edge = i == 0 || i + 1 == text.size();
  return c < 0x20 || c == 0x7F || c == '\\' || (c == ' ' && edge);
}

std::string Escape(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The unsigned type matters: a negative char would give a wrong index into Hex, and bytes from
    // 0x80 up would count as control characters and be escaped.
    const auto c = static_cast<unsigned char>(text[i]);
    if (!NeedsEscape(text, i)) {
      out += text[i];
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 0xF];
    }
  }
  return out;
}

// Returns a comment line without the blanks and CRs at its end. The writer ends each line with
// a bare LF, and the reader drops a CR just before an LF, so a comment that kept a CR at its end
// would read back without it.
std::string_view CommentText(std::string_view line) {
  // If nothing but blanks were found, npos + 1 would wrap to 0 and give an empty view.
  return line.substr(0, line.find_last_not_of(" \t\r") + 1);
}

// Reads the text form line by line; the first error ends it.
class RegistryParser {
 public:
  explicit RegistryParser(std::string_view text) : lines_(text) {}

  RegistryParse Run() {
    RegistryParse result;
    bool ok = true;
    while (ok && NextLine()) ok = ReadLine(TrimBlanks(line_));
    // Text that is empty or holds only comments ends the loop without an error, so the header
    // needs this check of its own.
    if (ok && !headerSeen_) {
      error_ = "the header \"" + std::string(RegistryHeader) + "\" is missing";
      ok = false;
    }
    // The last section has no following header to close it, so its required values are checked
    // here. After an error CloseSection must not run, since OpenSection may have set rule_ without
    // adding its section.
    if (ok && CloseSection()) {
      registry_.Closing = std::move(comments_);
      result.Ok = true;
      result.Value = std::move(registry_);
    }
    result.Error = std::move(error_);
    return result;
  }

 private:
  bool NextLine() {
    if (!lines_.Next()) return false;
    line_ = lines_.Line();
    lineNumber_ = lines_.Number();
    return true;
  }

  bool ReadLine(std::string_view line) {
    if (line.empty()) return true;
    // Only a line that starts with "#" is a comment; a "#" further along belongs to the value.
    if (line.front() == '#') {
      comments_.emplace_back(CommentText(line));
      return true;
    }
    if (!headerSeen_) {
      if (line != RegistryHeader) {
        return Error("expected the header \"" + std::string(RegistryHeader) + "\"");
      }
      headerSeen_ = true;
      registry_.Preamble = std::move(comments_);
      // Brings the moved-from list back to a known empty state before it collects again.
      comments_.clear();
      return true;
    }
    if (line.front() == '[') return OpenSection(line);
    return ReadValue(line);
  }

  bool OpenSection(std::string_view line) {
    // The previous section must be checked first, while it is still the last in Sections and rule_
    // still describes it.
    if (!CloseSection()) return false;
    // This also refuses a lone "[", so the line has at least two characters and size() - 2 below
    // cannot wrap.
    if (line.back() != ']') return Error("a section header must end with \"]\"");
    const std::string_view inner = line.substr(1, line.size() - 2);
    const std::size_t space = inner.find(' ');
    const std::string_view kind = inner.substr(0, space);
    rule_ = RuleOf(kind);
    if (rule_ == nullptr) return Error("unknown section kind \"" + std::string(kind) + "\"");
    const std::string_view key = space == std::string_view::npos ? "" : inner.substr(space + 1);
    if (!HasKeyForm(key, rule_->Key)) {
      return Error("malformed key \"" + std::string(key) + "\" of a " + std::string(kind) +
                   " section");
    }
    // The set compares keys without regard to letter case, as Registry::Find does, so two
    // spellings of one key count as a repeat.
    if (!sectionKeys_.insert(SectionIndexKey(kind, key)).second) {
      return Error("the section [" + std::string(inner) + "] appears twice");
    }
    registry_.Sections.push_back({std::string(kind), std::string(key), {}, std::move(comments_)});
    comments_.clear();
    sectionLine_ = lineNumber_;
    return true;
  }

  bool ReadValue(std::string_view line) {
    if (rule_ == nullptr) return Error("a value outside any section");
    // Only the first "=" separates, so "name = a=b" gives the value "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Error("expected \"name = value\"");
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    const ValueRule* valueRule = ValueRuleOf(*rule_, name);
    if (valueRule == nullptr) {
      return Error("unknown value \"" + std::string(name) + "\" in a " + std::string(rule_->Kind) +
                   " section");
    }
    RegistrySection& section = registry_.Sections.back();
    if (section.Find(name) != nullptr) return Error("the value \"" + std::string(name) + "\" appears twice");
    std::string value;
    // Trimming comes before decoding, so a space written as \x20 at an edge is kept. The form is
    // then checked on the decoded text.
    if (!Unescape(TrimBlanks(line.substr(equals + 1)), value)) return Error("malformed escape");
    if (!HasForm(value, valueRule->ValueForm)) {
      return Error("malformed value of \"" + std::string(name) + "\"");
    }
    section.Values.push_back({std::string(name), std::move(value), std::move(comments_)});
    comments_.clear();
    return true;
  }

  // Checks that the section just finished has its required values.
  bool CloseSection() {
    // True as well when no section is open, as before the first one.
    if (rule_ == nullptr) return true;
    const RegistrySection& section = registry_.Sections.back();
    for (const ValueRule& value : rule_->Values) {
      if (value.Required && section.Find(value.Name) == nullptr) {
        lineNumber_ = sectionLine_;
        return Error("the section [" + section.Kind + " " + section.Key + "] lacks \"" +
                     std::string(value.Name) + "\"");
      }
    }
    rule_ = nullptr;
    return true;
  }

  // Returns false so that a caller can report and stop in one statement.
  bool Error(const std::string& message) {
    error_ = "line " + std::to_string(lineNumber_) + ": " + message;
    return false;
  }

  layer::LineCursor lines_;
  std::string_view line_;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t sectionLine_ = 0;
  bool headerSeen_ = false;
  // The rule of the open section, or null for none. Between lines, a non-null rule means that
  // Sections.back() is that section.
  const SectionRule* rule_ = nullptr;
  Registry registry_;
  // The comments read since the last section or value.
  RegistryComments comments_;
  // The sections read so far, for finding a repeated one without a search.
  std::unordered_set<std::string> sectionKeys_;
  std::string error_;
};

}  // namespace

const std::string* RegistrySection::Find(std::string_view name) const {
  for (const RegistryValue& value : Values) {
    if (value.Name == name) return &value.Value;
  }
  return nullptr;
}

// Replacing keeps the entry's place and comments. The value's form is not checked here, but
// ParseRegistry will refuse a malformed one when the written text is read back.
void RegistrySection::Set(std::string_view name, std::string value) {
  for (RegistryValue& entry : Values) {
    if (entry.Name == name) {
      entry.Value = std::move(value);
      return;
    }
  }
  Values.push_back({std::string(name), std::move(value)});
}

// The pointer refers into Sections, so a later Put or Remove may invalidate it.
const RegistrySection* Registry::Find(std::string_view kind, std::string_view key) const {
  for (const RegistrySection& section : Sections) {
    if (section.Kind == kind && EqualsIgnoringCase(section.Key, key)) return &section;
  }
  return nullptr;
}

namespace {

// Gives section the comments of the section it replaces where it brings none of its own.
void KeepComments(RegistrySection& existing, RegistrySection& section) {
  if (section.Comments.empty()) section.Comments = std::move(existing.Comments);
  for (RegistryValue& value : section.Values) {
    if (!value.Comments.empty()) continue;
    for (RegistryValue& old : existing.Values) {
      // Moving is allowed because Put overwrites the old section straight afterwards. Comments of
      // values that the new section lacks are dropped with them.
      if (old.Name == value.Name) value.Comments = std::move(old.Comments);
    }
  }
}

}  // namespace

// Replaces the whole section in its place: old values missing from the new one are not merged in.
void Registry::Put(RegistrySection section) {
  for (RegistrySection& existing : Sections) {
    if (existing.Kind == section.Kind && EqualsIgnoringCase(existing.Key, section.Key)) {
      KeepComments(existing, section);
      existing = std::move(section);
      return;
    }
  }
  Sections.push_back(std::move(section));
}

// The views must not refer to strings inside Sections, because remove_if overwrites elements while
// it still compares against them.
bool Registry::Remove(std::string_view kind, std::string_view key) {
  const auto removed = std::remove_if(Sections.begin(), Sections.end(), [&](const RegistrySection& s) {
    return s.Kind == kind && EqualsIgnoringCase(s.Key, key);
  });
  // Must be read before erase, which invalidates the iterator.
  const bool found = removed != Sections.end();
  Sections.erase(removed, Sections.end());
  return found;
}

RegistryParse ParseRegistry(std::string_view text) { return RegistryParser(text).Run(); }

namespace {

void AppendComments(std::string& text, const RegistryComments& comments) {
  // Comments are written unescaped, so each must be a single line starting with "#" to be read
  // back as a comment.
  for (const std::string& comment : comments) text += comment + '\n';
}

}  // namespace

std::string FormatRegistry(const Registry& registry) {
  std::string text;
  AppendComments(text, registry.Preamble);
  text += RegistryHeader;
  text += '\n';
  for (const RegistrySection& section : registry.Sections) {
    text += '\n';
    // Comments go ahead of their section or value because the parser attaches them to whatever
    // follows. The blank lines are skipped on reading.
    AppendComments(text, section.Comments);
    text += "[" + section.Kind + ' ' + section.Key + "]\n";
    for (const RegistryValue& value : section.Values) {
      AppendComments(text, value.Comments);
      text += value.Name + " = " + Escape(value.Value) + '\n';
    }
  }
  if (!registry.Closing.empty()) text += '\n';
  AppendComments(text, registry.Closing);
  return text;
}

std::string ClassKey(const NbGuid& clsid) { return layer::GuidText(clsid); }

std::string TypeLibKey(const NbGuid& libid, std::uint16_t major, std::uint16_t minor) {
  // The numbers are written in decimal without leading zeros, so version 1, 1 ends the key with "
  // 1.1".
  return layer::GuidText(libid) + ' ' + std::to_string(major) + '.' + std::to_string(minor);
}

}  // namespace numbrel::registry
