#pragma once
// The command line of the tool: its options, their parsing and the help text.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/SettingTable.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// What the command line asks for. Unset settings keep a newly placed control's defaults.
struct Options {
  /// Sheet files in order; "-" stands for standard input.
  std::vector<std::string> Files;
  /// Expressions of -e, in order (valid UTF-8).
  std::vector<std::string> Expressions;
  /// The encoding of the sheets and the results, as iconv names it; empty for UTF-8.
  std::string Encoding;
  bool Jsonl = false;
  bool ShowVars = false;
  bool Help = false;
  bool Language = false;
  bool Version = false;
  /// The settings given, by Setting (the caption as given: the blank-caption rule applies
  /// when it is stored).
  std::array<std::optional<SettingValue>, SettingTable.size()> Settings;
  std::optional<SettingValue>& ValueOf(Setting setting) { return Settings[static_cast<std::size_t>(setting)]; }
  const std::optional<SettingValue>& ValueOf(Setting setting) const {
    return Settings[static_cast<std::size_t>(setting)];
  }
  /// The language of the messages (--messages, else NUMBREL_MESSAGES); unset: Chinese.
  std::optional<MessageLanguage> Messages;
};

/// The parsed command line, or what is wrong with it (then Error is not empty).
struct ParsedCommandLine {
  Options Values;
  std::string Error;
};

/// Parses the arguments after the program name. Long options take their value as "--x=V" or
/// "--x V", short ones as "-xV" or "-x V"; "--" ends the options and a lone "-" is a file.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

/// Takes the language of the messages from value, the environment variable NUMBREL_MESSAGES
/// (null when it is not set), unless --messages gave one. Returns what is wrong with value, or
/// the empty text.
std::string ApplyMessagesVariable(Options& options, const char* value);

/// Stores the settings that options sets in engine.
void ApplySettings(const Options& options, EngineState& engine);

/// One spelling of an option the parser accepts: its short letter ('\0' when it has none), its
/// long name without "--", and whether it takes a value.
struct OptionSpelling {
  char Short;
  std::string_view Long;
  bool TakesValue;
};

/// Returns every option the parser accepts, in the order of its table.
std::vector<OptionSpelling> AcceptedOptions();

/// Returns the text of --help.
std::string HelpText();

/// Returns the text of --version.
std::string VersionText();

}  // namespace numbrel::cli
