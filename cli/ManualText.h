#pragma once
// The texts of the manual that the tool prints, and the tables its tests hold the program to.
// They are generated from docs/manual by tools/gen-manual at build time.

#include <span>
#include <string_view>

namespace numbrel::cli::manual {

/// One documented option: its short letter ('\0' when it has none), its long name without
/// "--", and whether it takes a value.
struct OptionDoc {
  char Short;
  std::string_view Long;
  bool TakesValue;
};

/// One documented function: its name, its arguments as written ("(x)", "(n[,k])") and its
/// aliases, separated by spaces.
struct FunctionDoc {
  std::string_view Name;
  std::string_view Arguments;
  std::string_view Aliases;
};

/// One documented error code with its message (UTF-8).
struct ErrorDoc {
  int Code;
  std::string_view Message;
};

/// One documented line of the JSON protocol and the exact reply to it.
struct ExchangeDoc {
  std::string_view Request;
  std::string_view Reply;
};

/// Returns the text of --help.
std::string_view HelpText();

/// Returns the language reference that --language prints.
std::string_view LanguageText();

/// Returns the description of the interactive session and its commands.
std::string_view SessionText();

/// Returns the list of the functions, one a line, with their arguments and aliases.
std::string_view FunctionListText();

std::span<const OptionDoc> Options();
std::span<const FunctionDoc> Functions();
std::span<const ErrorDoc> Errors();
std::span<const ExchangeDoc> Exchanges();

}  // namespace numbrel::cli::manual
