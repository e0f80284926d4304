// numbrel-bench-count ENGINE N: evaluates the first N expression lines of the corpus once,
// with ENGINE "numbrel", "muparser" or "tinyexpr", and prints how many gave an error; ENGINE
// "numbrel-names" evaluates only those of the N lines that hold a name or a function. Every run reads and
// converts the whole corpus, so that the instruction counts of two runs under callgrind differ
// by the evaluations alone.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "bench/BenchInput.h"
#include "bench/NumbrelRunner.h"
#ifdef NUMBREL_BENCH_HAVE_MUPARSER
#include "bench/MuparserRunner.h"
#endif
#ifdef NUMBREL_BENCH_HAVE_TINYEXPR
#include "bench/TinyexprRunner.h"
#endif

namespace numbrel::bench {
namespace {

// The first count lines; every run prepares the same lines whatever it evaluates of them.
template <typename Line>
std::span<const Line> FirstLines(const std::vector<Line>& lines, std::size_t count) {
  return {lines.data(), count < lines.size() ? count : lines.size()};
}

bool HoldsName(const std::u16string& line) {
  for (const char16_t c : line) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_') return true;
  }
  return false;
}

int CountNumbrel(const Corpus& corpus, std::size_t count, bool namesOnly) {
  std::vector<std::u16string> lines = ToUtf16Lines(corpus.Expressions);
  std::size_t evaluated = count < lines.size() ? count : lines.size();
  if (namesOnly) {
    // The lines that hold a name come first, in order, and the first count lines give those
    // of them to evaluate; each run does the same work here, whatever count is.
    std::size_t named = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) named += HoldsName(lines[i]) && i < evaluated;
    std::stable_partition(lines.begin(), lines.end(), HoldsName);
    evaluated = named;
  }
  NumbrelRunner runner;
  runner.EvaluateAll(ToUtf16Lines(corpus.AssignmentLines));
  const std::size_t errors = runner.EvaluateAll(FirstLines(lines, evaluated));
  std::printf("engine=numbrel lines=%zu errors=%zu\n", evaluated, errors);
  return 0;
}

int CountMuparser([[maybe_unused]] const Corpus& corpus, [[maybe_unused]] std::size_t count) {
#ifdef NUMBREL_BENCH_HAVE_MUPARSER
  const std::span<const std::string> lines = FirstLines(corpus.Expressions, count);
  MuparserRunner runner(corpus.Variables);
  const std::size_t errors = runner.EvaluateAll(lines);
  std::printf("engine=muparser lines=%zu errors=%zu checksum=%.17g\n", lines.size(), errors,
              runner.Checksum());
  return 0;
#else
  std::fprintf(stderr, "built without muparser\n");
  return 3;
#endif
}

int CountTinyexpr([[maybe_unused]] const Corpus& corpus, [[maybe_unused]] std::size_t count) {
#ifdef NUMBREL_BENCH_HAVE_TINYEXPR
  const std::span<const std::string> lines = FirstLines(corpus.Expressions, count);
  TinyexprRunner runner(corpus.Variables);
  const std::size_t errors = runner.EvaluateAll(lines);
  std::printf("engine=tinyexpr lines=%zu errors=%zu checksum=%.17g\n", lines.size(), errors,
              runner.Checksum());
  return 0;
#else
  std::fprintf(stderr, "built without tinyexpr\n");
  return 3;
#endif
}

}  // namespace
}  // namespace numbrel::bench

int main(int argc, char** argv) {
  using namespace numbrel::bench;
  const std::string_view engine = argc == 3 ? argv[1] : "";
  const bool numbrel = engine == "numbrel" || engine == "numbrel-names";
  if (!numbrel && engine != "muparser" && engine != "tinyexpr") {
    std::fprintf(stderr, "usage: %s numbrel|numbrel-names|muparser|tinyexpr LINES\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const std::string directory = CorpusDirectory();
  const auto corpus = numbrel ? ReadNumbrelCorpus(directory) : ReadMuparserCorpus(directory);
  if (!corpus) {
    std::fprintf(stderr, "corpus not found in %s\n", directory.c_str());
    return 4;
  }
  if (numbrel) return CountNumbrel(*corpus, count, engine == "numbrel-names");
  return engine == "muparser" ? CountMuparser(*corpus, count) : CountTinyexpr(*corpus, count);
}
