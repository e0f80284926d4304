#pragma once
// The inputs of the benchmarks: the shared corpus and the generated lines and sheets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numbrel::bench {

/// One variable that the corpus gives a value before its expression lines.
struct CorpusVariable {
  std::string Name;
  double Value = 0;
};

/// The corpus in one syntax: the variable lines that open it and the expression lines.
struct Corpus {
  std::vector<std::string> AssignmentLines;
  std::vector<CorpusVariable> Variables;
  std::vector<std::string> Expressions;
  /// The UTF-8 size of the expression lines without their line ends.
  std::size_t ExpressionBytes = 0;
};

/// The file names of the corpus inside its folder.
inline constexpr std::string_view NumbrelCorpusFile = "corpus.numbrel.txt";
inline constexpr std::string_view MuparserCorpusFile = "corpus.muparser.txt";
/// The environment variable that names the corpus folder.
inline constexpr const char* CorpusEnvironmentVariable = "NUMBREL_BENCH_CORPUS";

/// Returns the corpus folder: the environment variable when set, else the folder beside the
/// source tree that the build was configured with.
std::string CorpusDirectory();

/// Reads the lines of a text file, without their LF or CR LF ends; nullopt when the file
/// cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);

/// Reads the Numbrel corpus: the leading lines of the form name=number are its assignments,
/// the rest its expressions. Nullopt when the file is missing.
std::optional<Corpus> ReadNumbrelCorpus(const std::string& directory);

/// Reads the muparser corpus, whose lines are all expressions, and takes the variables from
/// the assignments of the Numbrel corpus. Nullopt when either file is missing.
std::optional<Corpus> ReadMuparserCorpus(const std::string& directory);

/// Returns head, then "1+2*3-4/5+" repeated, exactly `bytes` characters in all, the last of
/// them "1" so that the line ends in a number. bytes must be larger than head. A head that
/// names a variable ("x+") makes the line read a variable too.
template <typename Text>
Text ArithmeticLine(std::size_t bytes, std::string_view head = {}) {
  constexpr std::string_view pattern = "1+2*3-4/5+";
  Text line(bytes, typename Text::value_type{'1'});
  for (std::size_t i = 0; i + 1 < bytes; ++i) {
    const char c = i < head.size() ? head[i] : pattern[(i - head.size()) % pattern.size()];
    line[i] = static_cast<typename Text::value_type>(c);
  }
  return line;
}

/// The head of the long lines that go the full way: a variable, as in most real lines.
inline constexpr std::string_view VariableHead = "x+";

/// Returns count lines "v1=1", "v2=2", ...: each assigns a variable not seen before.
std::vector<std::string> AssignmentSheet(std::size_t count);

/// Returns count lines of plain arithmetic that Numbrel and bc both read the same way:
/// positive decimal numbers, + - * /, and parenthesized sums and products. No divisor can be
/// zero. The lines depend only on count and seed.
std::vector<std::string> ArithmeticSheet(std::size_t count, unsigned seed = 1);

}  // namespace numbrel::bench
