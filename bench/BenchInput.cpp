/*
 * Loads the corpus and generates the sheets that the benchmark programs evaluate. Both corpus
 * readers split their files with ReadLines, and the muparser reader runs the Numbrel reader first
 * because the variables' values come from that file. An arithmetic sheet draws from one
 * SheetRandom, passed by reference from line to operand to number. The order of the draws
 * therefore shapes the output: adding or moving one changes what follows for the same seed.
 */
#include "bench/BenchInput.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <random>

namespace numbrel::bench {
namespace {

bool IsNameCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return letter || (!first && c >= '0' && c <= '9');
}

/// Reads "name=number" with nothing else on the line.
std::optional<CorpusVariable> ParseAssignment(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos) return std::nullopt;
  for (std::size_t i = 0; i < equals; ++i) {
    if (!IsNameCharacter(line[i], i == 0)) return std::nullopt;
  }
  CorpusVariable variable{std::string(line.substr(0, equals)), 0};
  const char* end = line.data() + line.size();
  // from_chars stops at the first character that cannot continue the number, so the check against
  // end is what refuses trailing text: "x=2" is an assignment, while "x=1+2" stops at '+' and
  // counts as an expression.
  const auto [stop, error] = std::from_chars(line.data() + equals + 1, end, variable.Value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return variable;
}

std::string JoinPath(const std::string& directory, std::string_view file) {
  return directory + "/" + std::string(file);
}

/// The random source of the sheets: minstd_rand is fixed by the standard, so the sheets are
/// the same everywhere.
class SheetRandom {
 public:
  explicit SheetRandom(unsigned seed) : engine_(seed) {}
  // Gives 0 to bound - 1; bound must not be 0. A plain remainder keeps the values portable, since
  // the standard distributions may differ between libraries.
  unsigned Below(unsigned bound) { return static_cast<unsigned>(engine_() % bound); }

 private:
  std::minstd_rand engine_;
};

std::string SheetNumber(SheetRandom& random) {
  if (random.Below(3) == 0) return std::to_string(1 + random.Below(999));
  // The whole part and the fraction are drawn in separate statements because the operands of one +
  // have no fixed evaluation order. Draws of 6 and then 15 give "7.25"; adding 10 keeps the
  // fraction at two digits.
  std::string number = std::to_string(1 + random.Below(99)) + ".";
  return number + std::to_string(10 + random.Below(90));
}

/// A number or a parenthesized sum or product of two: never zero, never negative.
std::string SheetOperand(SheetRandom& random) {
  if (random.Below(4) != 0) return SheetNumber(random);
  std::string group = "(";
  group += SheetNumber(random);
  group += random.Below(2) == 0 ? '+' : '*';
  group += SheetNumber(random);
  group += ')';
  return group;
}

std::string SheetLine(SheetRandom& random) {
  constexpr std::string_view operators = "+-*/";
  std::string line = SheetOperand(random);
  // One to six operators, so a line has two to seven operands.
  const unsigned terms = 1 + random.Below(6);
  for (unsigned i = 0; i < terms; ++i) {
    line += operators[random.Below(4)];
    line += SheetOperand(random);
  }
  return line;
}

}  // namespace

std::string CorpusDirectory() {
  if (const char* fromEnvironment = std::getenv(CorpusEnvironmentVariable)) {
    return fromEnvironment;
  }
  return NUMBREL_BENCH_DEFAULT_CORPUS;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // Binary mode leaves the CR of a CR LF end in the line, so it is removed here. Empty lines are
    // kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<Corpus> ReadNumbrelCorpus(const std::string& directory) {
  auto lines = ReadLines(JoinPath(directory, NumbrelCorpusFile));
  if (!lines) return std::nullopt;
  Corpus corpus;
  std::size_t first = 0;
  for (; first < lines->size(); ++first) {
    auto variable = ParseAssignment((*lines)[first]);
    // The first line that is not an assignment ends the block; a later "y=3" stays among the
    // expressions.
    if (!variable) break;
    corpus.AssignmentLines.push_back((*lines)[first]);
    corpus.Variables.push_back(std::move(*variable));
  }
  corpus.Expressions.assign(lines->begin() + static_cast<std::ptrdiff_t>(first), lines->end());
  for (const std::string& line : corpus.Expressions) corpus.ExpressionBytes += line.size();
  return corpus;
}

std::optional<Corpus> ReadMuparserCorpus(const std::string& directory) {
  auto numbrel = ReadNumbrelCorpus(directory);
  auto lines = ReadLines(JoinPath(directory, MuparserCorpusFile));
  if (!numbrel || !lines) return std::nullopt;
  Corpus corpus;
  // AssignmentLines stays empty here, as the values are handed over through Variables.
  corpus.Variables = std::move(numbrel->Variables);
  corpus.Expressions = std::move(*lines);
  for (const std::string& line : corpus.Expressions) corpus.ExpressionBytes += line.size();
  return corpus;
}

std::vector<std::string> AssignmentSheet(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string number = std::to_string(i);
    lines.push_back("v" + number + "=" + number);
  }
  return lines;
}

std::vector<std::string> ArithmeticSheet(std::size_t count, unsigned seed) {
  SheetRandom random(seed);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(SheetLine(random));
  return lines;
}

}  // namespace numbrel::bench
