// The class registry's contents: lookup, change, and the strict reading and writing of its
// text form.

#include "control/registry/Registry.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_set>

#include "common/AsciiText.h"
#include "common/LineFormat.h"
#include "control/layer/Layer.h"

namespace numbrel::registry {
namespace {

// Holds the registry in memory and converts it to and from its text, with constant tables deciding
// which sections and values the text may contain. Parsing goes line by line: a section header
// selects a rule, the values after it are checked against that rule, and the next header or the
// end of the text checks that the required ones were present. Comments are gathered until the item
// below them arrives and takes them, so formatting can write them back in place. Look-up,
// replacement and removal are linear searches that compare kinds exactly and keys without regard
// to letter case. Changes made in memory are not checked against the tables; only parsing does
// that.
enum class Form { Text, AbsolutePath, Guid, HexFlags, Decimal, Threading, BitmapRef, ProgId };
enum class KeyForm { Guid, ProgId, GuidVersion };

// One value a section may hold. A name without such a rule makes the text malformed.
struct ValueRule {
  std::string_view Name;
  Form ValueForm;
  bool Required;
};

// One section kind, with the form of its key and its permitted values. Values is a view of a
// constant array, which lives as long as the program.
struct SectionRule {
  std::string_view Kind;
  KeyForm Key;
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
// A new section kind needs a row here, and a new value a row in its kind's array. A new Form or
// KeyForm also needs a case in HasForm or HasKeyForm, which otherwise refuse it.
constexpr SectionRule SectionRules[] = {
    {ClassKind, KeyForm::Guid, ClassValues},
    {ProgIdKind, KeyForm::ProgId, ProgIdValues},
    {TypeLibKind, KeyForm::GuidVersion, TypeLibValues},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The key under which the parser finds a section again: its kind and its key in lower case.
std::string SectionIndexKey(std::string_view kind, std::string_view key) {
  // The kind was cut at the first space and so holds none, which makes the separator unambiguous.
  std::string folded(kind);
  folded += ' ';
  // Folding agrees with the comparison in Registry::Find: "progid A.B" and "progid a.b" count as
  // one section, so a look-up cannot depend on which came first.
  for (const char c : key) folded += FoldCase(c);
  return folded;
}

// Reads all of text as a decimal number no larger than limit.
bool ReadDecimal(std::string_view text, std::uint32_t limit, std::uint32_t& value) {
  // Ten digits are enough for 4294967295, and the largest ten-digit number, 9999999999, still fits
  // the 64-bit variable, so the conversion cannot overflow. Leading zeros count towards the ten.
  // The digit test is needed because from_chars would stop quietly at the first other character.
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) {
    return false;
  }
  std::uint64_t wide = 0;
  std::from_chars(text.data(), text.data() + text.size(), wide);
  // Written even when the limit is exceeded: 4294967296 becomes 0 here and the result is false, so
  // value means something only on success.
  value = static_cast<std::uint32_t>(wide);
  return wide <= limit;
}

// Uses the same parser as the class look-up, so a GUID accepted in the text can be read again
// later.
bool IsGuid(std::string_view text) {
  NbGuid guid{};
  return layer::ParseGuid(text, guid);
}

bool IsProgId(std::string_view text) {
  // At most 39 characters. The leading letter also keeps a braced GUID from passing as a
  // programmatic identifier.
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
  // The split is at the first point, so "1.2.3" leaves "2.3" for the second part and fails the
  // digit test; "1." fails because its second part is empty. The limit 0xFFFF matches the 16-bit
  // parts that TypeLibKey takes.
  return point != std::string_view::npos && ReadDecimal(version.substr(0, point), 0xFFFF, part) &&
         ReadDecimal(version.substr(point + 1), 0xFFFF, part);
}

bool IsAbsolutePath(std::string_view text) {
  // A NUL is refused because system calls take the path as a C string and would end it there.
  return !text.empty() && text.front() == '/' && text.find('\0') == std::string_view::npos;
}

bool IsHexFlags(std::string_view text) {
  // One to eight digits after a lower-case "0x", which is at most 32 bits: "0x1F" passes, "0x" and
  // "0X1F" do not.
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
      // The last comma separates the number, so the path may contain commas itself: "/a,b.so,101"
      // gives the path "/a,b.so" and the number 101.
      const std::size_t comma = text.rfind(',');
      return comma != std::string_view::npos && IsAbsolutePath(text.substr(0, comma)) &&
             ReadDecimal(text.substr(comma + 1), 0xFFFF, number);
    }
    case Form::ProgId: return IsProgId(text);
  }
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

// Returns a pointer into the constant table, or null for an unknown kind. The comparison is exact,
// so "Class" is unknown.
const SectionRule* RuleOf(std::string_view kind) {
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

// Reads the text form line by line; the first error ends it.
class RegistryParser {
 public:
  explicit RegistryParser(std::string_view text) : lines_(text, RegistryHeader, "line") {}

  RegistryParse Run() {
    RegistryParse result;
    bool ok = true;
    while (ok && lines_.Next()) ok = ReadLine();
    // Reached without an error when the text has no header, as with an empty text; there is no
    // offending line to name.
    if (ok && !lines_.Failed() && !lines_.HeaderSeen()) lines_.FailWithoutLine(lines_.HeaderMissing());
    // No header follows the last section, so its required values are checked here.
    if (ok && !lines_.Failed() && CloseSection()) {
      // Comments still waiting at the end had no section or value below them.
      registry_.Closing = std::move(comments_);
      result.Ok = true;
      result.Value = std::move(registry_);
    }
    result.Error = lines_.Error();
    return result;
  }

 private:
  bool ReadLine() {
    switch (lines_.Kind()) {
      case lines::LineKind::Comment: comments_.emplace_back(lines_.Comment()); return true;
      case lines::LineKind::Header:
        // Replaces the default preamble that a new Registry starts with, even when no comment
        // stood above the header.
        registry_.Preamble = std::move(comments_);
        comments_.clear();
        return true;
      case lines::LineKind::Content: break;
    }
    const std::string_view line = lines_.Text();
    if (line.front() == '[') return OpenSection(line);
    return ReadValue(line);
  }

  bool OpenSection(std::string_view line) {
    // The finished section must be checked before rule_ and sectionLine_ are overwritten for the
    // new one.
    if (!CloseSection()) return false;
    // This also guarantees two characters for the substr below: a lone "[" ends in "[" and is
    // refused here, and the shortest line that passes is "[]".
    if (line.back() != ']') return lines_.Fail("a section header must end with \"]\"");
    const std::string_view inner = line.substr(1, line.size() - 2);
    // Only the first space divides kind from key, so "typelib {GUID} 1.0" keeps "{GUID} 1.0" as
    // its key. Without a space the key is empty, which every key form refuses.
    const std::size_t space = inner.find(' ');
    const std::string_view kind = inner.substr(0, space);
    rule_ = RuleOf(kind);
    if (rule_ == nullptr) return lines_.Fail("unknown section kind \"" + std::string(kind) + "\"");
    const std::string_view key = space == std::string_view::npos ? "" : inner.substr(space + 1);
    if (!HasKeyForm(key, rule_->Key)) {
      return lines_.Fail("malformed key \"" + std::string(key) + "\" of a " + std::string(kind) + " section");
    }
    if (!sectionKeys_.insert(SectionIndexKey(kind, key)).second) {
      return lines_.Fail("the section [" + std::string(inner) + "] appears twice");
    }
    // Added before its values are read; ReadValue appends them to the last section.
    registry_.Sections.push_back({std::string(kind), std::string(key), {}, std::move(comments_)});
    comments_.clear();
    sectionLine_ = lines_.Number();
    return true;
  }

  bool ReadValue(std::string_view line) {
    if (rule_ == nullptr) return lines_.Fail("a value outside any section");
    lines::Pair pair;
    if (!lines::SplitPair(line, pair)) return lines_.Fail("expected \"name = value\"");
    const std::string name(pair.Name);
    const ValueRule* valueRule = ValueRuleOf(*rule_, name);
    if (valueRule == nullptr) {
      return lines_.Fail("unknown value \"" + name + "\" in a " + std::string(rule_->Kind) + " section");
    }
    RegistrySection& section = registry_.Sections.back();
    if (section.Find(name) != nullptr) return lines_.Fail("the value \"" + name + "\" appears twice");
    std::string value;
    // Unescaped before the form is checked, so that the check sees the bytes that will be stored
    // and used.
    if (!lines::UnescapeBytes(pair.Value, lines::Quoting::Bare, value)) return lines_.Fail("malformed escape");
    if (!HasForm(value, valueRule->ValueForm)) return lines_.Fail("malformed value of \"" + name + "\"");
    section.Values.push_back({name, std::move(value), std::move(comments_)});
    comments_.clear();
    return true;
  }

  // Checks that the section just finished has its required values.
  bool CloseSection() {
    if (rule_ == nullptr) return true;
    const RegistrySection& section = registry_.Sections.back();
    for (const ValueRule& value : rule_->Values) {
      if (value.Required && section.Find(value.Name) == nullptr) {
        // Reported at the section's header, since the current line may already belong to the next
        // section or be the end of the text.
        return lines_.Fail(sectionLine_, "the section [" + section.Kind + " " + section.Key + "] lacks \"" +
                                             std::string(value.Name) + "\"");
      }
    }
    rule_ = nullptr;
    return true;
  }

  lines::LineReader lines_;
  std::uint64_t sectionLine_ = 0;
  // Null while no section is open. Otherwise it is the rule of the last entry in
  // registry_.Sections, which ReadValue and CloseSection rely on.
  const SectionRule* rule_ = nullptr;
  Registry registry_;
  // The comments read since the last section or value.
  RegistryComments comments_;
  // The sections read so far, for finding a repeated one without a search.
  std::unordered_set<std::string> sectionKeys_;
};

}  // namespace

// The pointer leads into Values and may dangle once a value is appended.
const std::string* RegistrySection::Find(std::string_view name) const {
  for (const RegistryValue& value : Values) {
    if (value.Name == name) return &value.Value;
  }
  return nullptr;
}

// Neither name nor value is checked against the section's rule; one that breaks it is written out
// by FormatRegistry and then refused by ParseRegistry.
void RegistrySection::Set(std::string_view name, std::string value) {
  for (RegistryValue& entry : Values) {
    if (entry.Name == name) {
      entry.Value = std::move(value);
      return;
    }
  }
  Values.push_back({std::string(name), std::move(value)});
}

// The pointer leads into Sections, so it must not be used after Put or Remove has changed them.
const RegistrySection* Registry::Find(std::string_view kind, std::string_view key) const {
  for (const RegistrySection& section : Sections) {
    if (section.Kind == kind && EqualsIgnoringCase(section.Key, key)) return &section;
  }
  return nullptr;
}

namespace {

// Gives section the comments of the section it replaces where it brings none of its own.
void KeepComments(RegistrySection& existing, RegistrySection& section) {
  // Moves comments out of existing, which is acceptable only because Put overwrites it directly
  // afterwards.
  if (section.Comments.empty()) section.Comments = std::move(existing.Comments);
  for (RegistryValue& value : section.Values) {
    if (!value.Comments.empty()) continue;
    // Comments follow the value's name: those above an old "file" go to the new "file", while
    // those of a name that section no longer has are dropped.
    for (RegistryValue& old : existing.Values) {
      if (old.Name == value.Name) value.Comments = std::move(old.Comments);
    }
  }
}

}  // namespace

void Registry::Put(RegistrySection section) {
  for (RegistrySection& existing : Sections) {
    if (existing.Kind == section.Kind && EqualsIgnoringCase(existing.Key, section.Key)) {
      KeepComments(existing, section);
      // Assigned in place, so the section keeps its position in the text but takes the letter case
      // of the new key.
      existing = std::move(section);
      return;
    }
  }
  Sections.push_back(std::move(section));
}

bool Registry::Remove(std::string_view kind, std::string_view key) {
  const auto removed = std::remove_if(Sections.begin(), Sections.end(), [&](const RegistrySection& s) {
    return s.Kind == kind && EqualsIgnoringCase(s.Key, key);
  });
  // Compared before the erase, which invalidates the iterator.
  const bool found = removed != Sections.end();
  Sections.erase(removed, Sections.end());
  return found;
}

RegistryParse ParseRegistry(std::string_view text) { return RegistryParser(text).Run(); }

namespace {

void AppendComments(std::string& text, const RegistryComments& comments) {
  for (const std::string& comment : comments) text += comment + '\n';
}

}  // namespace

std::string FormatRegistry(const Registry& registry) {
  std::string text;
  AppendComments(text, registry.Preamble);
  text += RegistryHeader;
  text += '\n';
  for (const RegistrySection& section : registry.Sections) {
    // A blank line before each section is for the reader only; the parser does not keep blank
    // lines.
    text += '\n';
    AppendComments(text, section.Comments);
    text += "[" + section.Kind + ' ' + section.Key + "]\n";
    for (const RegistryValue& value : section.Values) {
      AppendComments(text, value.Comments);
      // Escaping here is undone by UnescapeBytes with the same quoting in ReadValue, and both must
      // change together for a value to survive being written and read.
      lines::AppendPair(text, "", value.Name, lines::EscapeBytes(value.Value, lines::Quoting::Bare));
    }
  }
  if (!registry.Closing.empty()) text += '\n';
  AppendComments(text, registry.Closing);
  return text;
}

std::string ClassKey(const NbGuid& clsid) { return layer::GuidText(clsid); }

// Keys are compared as text, so the spelling matters: this writes decimal parts without leading
// zeros, and 1 and 10 give "{GUID} 1.10", which differs from both "1.1" and "01.10".
std::string TypeLibKey(const NbGuid& libid, std::uint16_t major, std::uint16_t minor) {
  return layer::GuidText(libid) + ' ' + std::to_string(major) + '.' + std::to_string(minor);
}

}  // namespace numbrel::registry
