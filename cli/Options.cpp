/*
 * Turns the argument list into an Options value or one error text, and later stores the chosen
 * settings in an engine. The parser looks each option up in a table that says how it is spelled
 * and whether it takes a value, then hands its id and value to Store, which fills the field.
 * Trouble travels as a non-empty string, and the first one ends the parse; clashing modes are
 * checked only after a clean parse. ApplyMessagesVariable belongs between ParseCommandLine and
 * ApplySettings: it fills the language only where the command line left it unset, and
 * ApplySettings reads the outcome.
 */
#include "cli/Options.h"

#include <array>

#include "cli/Encoding.h"
#include "cli/ManualText.h"
#include "cli/Text.h"
#include "common/Unicode.h"
#include "common/SettingTable.h"
#include "numbrel/version.h"

namespace numbrel::cli {
namespace {

// Version has to stay last, because the size check below the table counts from it. A new id goes
// before it and needs a table row and a case in Store.
enum class OptionId {
  Expression,
  Jsonl,
  Vars,
  ApproximateBit,
  ErrorShow,
  Quiet,
  Caption,
  Messages,
  Encoding,
  Help,
  Language,
  Version
};

struct OptionEntry {
  OptionId Id;
  char Short;  // '\0' when the option has no short form
  std::string_view Long;
  bool TakesValue;
};

// The options that set a setting take its name from the settings table.
constexpr std::string_view OptionOf(Setting setting) { return InfoOf(setting).Option; }

constexpr std::array<OptionEntry, 12> OptionTable = {{
    {OptionId::Expression, 'e', "expression", true},
    {OptionId::Jsonl, '\0', "jsonl", false},
    {OptionId::Vars, '\0', "vars", false},
    {OptionId::ApproximateBit, 'a', OptionOf(Setting::ApproximateBit), true},
    {OptionId::ErrorShow, '\0', OptionOf(Setting::ErrorShowEnabled), true},
    {OptionId::Quiet, 'q', "quiet", false},
    {OptionId::Caption, '\0', OptionOf(Setting::ErrorWindowCaption), true},
    {OptionId::Messages, '\0', "messages", true},
    {OptionId::Encoding, '\0', "encoding", true},
    {OptionId::Help, 'h', "help", false},
    {OptionId::Language, '\0', "language", false},
    {OptionId::Version, 'V', "version", false},
}};
// Version has the value 11, so the table must have 12 rows; adding an id before it stops the build
// until the array grows too.
static_assert(OptionTable.size() == static_cast<std::size_t>(OptionId::Version) + 1,
              "every option needs its entry");

// Only the whole name matches, so "--enc" does not stand for "--encoding". The pointer leads into
// the constant table and stays valid for the whole run.
const OptionEntry* FindLong(std::string_view name) {
  for (const OptionEntry& entry : OptionTable) {
    if (entry.Long == name) return &entry;
  }
  return nullptr;
}

const OptionEntry* FindShort(char name) {
  for (const OptionEntry& entry : OptionTable) {
    // Without the '\0' test, a NUL character in a group would match the first row that has no
    // short form.
    if (entry.Short != '\0' && entry.Short == name) return &entry;
  }
  return nullptr;
}

// Appends, so repeated -e options keep their order; a value that is refused leaves the list as it
// was.
std::string StoreText(std::vector<std::string>& list, std::string_view value,
                      std::string_view what) {
  if (!IsValidUtf8(value)) return std::string(what) + " is not valid UTF-8";
  list.emplace_back(value);
  return "";
}

// The one wording of a setting's value that cannot be read, behind the option and the value
// that gave it (a value that is no text is not repeated).
std::string SettingProblem(Setting setting, std::string_view value) {
  const std::string shown = IsValidUtf8(value) ? " '" + std::string(value) + "'" : "";
  return "--" + std::string(InfoOf(setting).Option) + shown + ": " +
         std::string(InfoOf(setting).Problem);
}

// Reads the value of a setting's option as the settings table reads a text.
std::string StoreSetting(Options& options, Setting setting, std::string_view value) {
  options.ValueOf(setting) = ReadSettingText(setting, value);
  // This tests whether a value is present, not what it is: a setting read as false still counts as
  // given.
  return options.ValueOf(setting) ? "" : SettingProblem(setting, value);
}

// "en" or "zh", as the C interface names the languages.
std::optional<MessageLanguage> ParseLanguage(std::string_view value) {
  if (value == "en") return MessageLanguage::English;
  if (value == "zh") return MessageLanguage::Chinese;
  return std::nullopt;
}

// Serves both the option and the environment variable, with source naming the one at fault:
// "--messages" and "fr" give "--messages 'fr': must be en or zh". Bytes that are not UTF-8 are
// left out, so that the message stays readable text.
std::string LanguageProblem(std::string_view source, std::string_view value) {
  const std::string shown = IsValidUtf8(value) ? " '" + std::string(value) + "'" : "";
  return std::string(source) + shown + ": must be en or zh";
}

std::string StoreMessages(Options& options, std::string_view value) {
  options.Messages = ParseLanguage(value);
  return options.Messages ? "" : LanguageProblem("--messages", value);
}

std::string StoreEncoding(Options& options, std::string_view value) {
  const std::string name(value);
  if (IsUtf8Name(name)) {
    // UTF-8 is kept as the empty name. This also undoes an earlier --encoding and lets the option
    // pass the --jsonl test in CheckModes.
    options.Encoding.clear();
  } else if (IsKnownEncoding(name)) {
    options.Encoding = name;
  } else {
    return "--encoding '" + (IsValidUtf8(value) ? name : std::string("?")) +
           "': no such encoding (" + std::string(KnownEncodingsHint()) + ")";
  }
  return "";
}

// Records one option; returns what is wrong with its value, or the empty text.
std::string Store(Options& options, OptionId id, std::string_view value) {
  switch (id) {
    case OptionId::Expression: return StoreText(options.Expressions, value, "-e: the expression");
    case OptionId::Jsonl: options.Jsonl = true; return "";
    case OptionId::Vars: options.ShowVars = true; return "";
    case OptionId::ApproximateBit: return StoreSetting(options, Setting::ApproximateBit, value);
    case OptionId::ErrorShow: return StoreSetting(options, Setting::ErrorShowEnabled, value);
    // Writes the same field as the ErrorShow option, so whichever of the two comes later on the
    // command line wins.
    case OptionId::Quiet: options.ValueOf(Setting::ErrorShowEnabled) = SettingValue(false); return "";
    case OptionId::Caption: return StoreSetting(options, Setting::ErrorWindowCaption, value);
    case OptionId::Messages: return StoreMessages(options, value);
    case OptionId::Encoding: return StoreEncoding(options, value);
    case OptionId::Help: options.Help = true; return "";
    case OptionId::Language: options.Language = true; return "";
    case OptionId::Version: options.Version = true; return "";
  }
  return "unknown option";
}

// Reads the arguments in order; index points at the current one and moves past what is used.
class ArgumentParser {
 public:
  explicit ArgumentParser(std::span<const std::string_view> args) : args_(args) {}

  // The position is a member because StoreNextValue moves it onto a value it uses up; the loop's
  // own step then passes that value. With "-e", "1+2", "--vars" the loop sees positions 0 and 2.
  std::string Run(Options& options) {
    for (index_ = 0; index_ < args_.size(); ++index_) {
      std::string error = ParseOne(options, args_[index_]);
      if (!error.empty()) return error;
    }
    return "";
  }

 private:
  std::string ParseOne(Options& options, std::string_view arg) {
    // The lone "-" has to be caught here, before the dash tests, or it would be taken for an empty
    // group of short options.
    if (onlyFiles_ || arg == "-" || !arg.starts_with('-')) {
      options.Files.emplace_back(arg);  // file names are bytes, whatever their encoding
      return "";
    }
    // Tested before the "--" prefix, which would otherwise look up a long option with an empty
    // name. From here on even "--vars" is a file name.
    if (arg == "--") {
      onlyFiles_ = true;
      return "";
    }
    if (arg.starts_with("--")) return ParseLong(options, arg.substr(2));
    return ParseShortGroup(options, arg.substr(1));
  }

  std::string ParseLong(Options& options, std::string_view body) {
    const std::size_t equals = body.find('=');
    // Without a '=' equals is npos, and substr then returns the whole body. Only the first '='
    // splits: "caption=a=b" gives the value "a=b".
    const std::string_view name = body.substr(0, equals);
    const OptionEntry* entry = FindLong(name);
    if (entry == nullptr) return "unknown option '--" + std::string(name) + "'";
    if (!entry->TakesValue && equals != std::string_view::npos) {
      return "option '--" + std::string(name) + "' takes no value";
    }
    if (!entry->TakesValue) return Store(options, entry->Id, "");
    if (equals != std::string_view::npos) return Store(options, entry->Id, body.substr(equals + 1));
    return StoreNextValue(options, *entry, "--" + std::string(name));
  }

  // Letters without a value may be followed by more letters; the first one that takes a value ends
  // the group. "-qe1+2" stores q, then e with "1+2", while "-qe" takes the next argument as the
  // expression. A '=' is not a separator here: "-e=1" gives "=1".
  std::string ParseShortGroup(Options& options, std::string_view group) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      const OptionEntry* entry = FindShort(group[i]);
      if (entry == nullptr) return std::string("unknown option '-") + group[i] + "'";
      if (!entry->TakesValue) {
        if (std::string error = Store(options, entry->Id, ""); !error.empty()) return error;
        continue;
      }
      if (i + 1 < group.size()) return Store(options, entry->Id, group.substr(i + 1));
      return StoreNextValue(options, *entry, std::string{'-', group[i]});
    }
    return "";
  }

  std::string StoreNextValue(Options& options, const OptionEntry& entry, const std::string& shown) {
    if (index_ + 1 >= args_.size()) return "option '" + shown + "' needs a value";
    // The next argument is taken whatever it looks like, so "-e -5" gives the expression "-5", and
    // a "--" in this place is a value that does not end the options.
    return Store(options, entry.Id, args_[++index_]);
  }

  std::span<const std::string_view> args_;
  std::size_t index_ = 0;
  bool onlyFiles_ = false;
};

// Returns what is wrong with a combination of modes, or the empty text.
std::string CheckModes(const Options& options) {
  // These three are let through with any mix of modes, but a bad option or value is still an
  // error, since the parse comes first.
  if (options.Help || options.Version || options.Language) return "";
  if (!options.Expressions.empty() && !options.Files.empty()) {
    return "-e cannot be combined with FILE arguments";
  }
  if (options.Jsonl && (!options.Files.empty() || !options.Expressions.empty())) {
    return "--jsonl reads standard input only: it cannot be combined with FILE or -e";
  }
  if (options.Jsonl && options.ShowVars) return "--vars cannot be combined with --jsonl";
  if (options.Jsonl && !options.Encoding.empty()) {
    return "--encoding cannot be combined with --jsonl: the protocol is UTF-8";
  }
  return "";
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
  ParsedCommandLine parsed;
  // After an error Values still holds what was stored before the fault, so Error has to be looked
  // at first.
  parsed.Error = ArgumentParser(args).Run(parsed.Values);
  if (parsed.Error.empty()) parsed.Error = CheckModes(parsed.Values);
  return parsed;
}

std::string ApplyMessagesVariable(Options& options, const char* value) {
  // When --messages was given, the variable is not even checked, so a bad value in the environment
  // cannot stop such a run.
  if (options.Messages || value == nullptr) return "";
  options.Messages = ParseLanguage(value);
  return options.Messages ? "" : LanguageProblem("NUMBREL_MESSAGES", value);
}

void ApplySettings(const Options& options, EngineState& engine) {
  // The language first: it turns the default caption into its own, which --caption overrides.
  if (options.Messages) engine.SetMessages(*options.Messages);
  // Settings go in by table order, not by their order on the command line; those not given leave
  // the engine's values alone.
  for (const SettingInfo& entry : SettingTable) {
    if (const std::optional<SettingValue>& value = options.ValueOf(entry.Id)) ApplySetting(engine, entry.Id, *value);
  }
}

std::vector<OptionSpelling> AcceptedOptions() {
  std::vector<OptionSpelling> spellings;
  for (const OptionEntry& entry : OptionTable) {
    // The long names are views of static storage, so they outlive the returned list.
    spellings.push_back({entry.Short, entry.Long, entry.TakesValue});
  }
  return spellings;
}

std::string HelpText() { return std::string(manual::HelpText()); }

// The macro has to expand to a string literal, since neighbouring literals are joined at compile
// time.
std::string VersionText() { return "numbrel " NUMBREL_VERSION_STRING "\n"; }

}  // namespace numbrel::cli
