// The benchmark program: corpus throughput of Numbrel and muparser, time per byte of long
// lines, time per line of sheets that create variables, and the engine's time on the
// arithmetic sheet that the command-line tool is compared with bc on.
//
// Besides Google Benchmark's flags it takes:
//   --suites=NAME,...      the groups to register, of corpus, line, variable-line, variables,
//                          sheet (default: all)
//   --line-bytes=N,...     the line sizes (default: 1 kB to 10 MB)
//   --variables=N,...      the sheet sizes in variables (default: 10 to 1,000,000)
//   --sheet-lines=N,...    the lines of the arithmetic sheet (default: 100,000)
// The corpus folder comes from NUMBREL_BENCH_CORPUS; without a corpus its group is left out.
// The groups report different counters, so the CSV format takes one group per run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchInput.h"
#include "bench/NumbrelRunner.h"
#include "common/Unicode.h"
#ifdef NUMBREL_BENCH_HAVE_MUPARSER
#include "bench/MuparserRunner.h"
#endif
#ifdef NUMBREL_BENCH_HAVE_TINYEXPR
#include "bench/TinyexprRunner.h"
#endif

namespace numbrel::bench {
namespace {

struct Options {
  std::string Suites = "corpus,line,variable-line,variables,sheet";
  std::vector<std::size_t> LineBytes{1'000, 10'000, 100'000, 1'000'000, 10'000'000};
  std::vector<std::size_t> Variables{10, 1'000, 100'000, 1'000'000};
  std::vector<std::size_t> SheetLines{100'000};
};

/// A counter that reads as the time per unit: seconds per byte or per line.
benchmark::Counter TimePer(std::size_t unitsPerIteration) {
  using Counter = benchmark::Counter;
  const auto flags = Counter::Flags(Counter::kIsIterationInvariantRate | Counter::kInvert);
  return Counter(static_cast<double>(unitsPerIteration), flags);
}

/// Sets the lines/s and bytes/s of passes over the lines.
void SetThroughput(benchmark::State& state, std::size_t lines, std::size_t bytes) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

bool ParseSizes(std::string_view text, std::vector<std::size_t>& sizes) {
  sizes.clear();
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string item(text.substr(0, comma));
    char* end = nullptr;
    const unsigned long long size = std::strtoull(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || size == 0) return false;
    sizes.push_back(static_cast<std::size_t>(size));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return !sizes.empty();
}

bool ParseOption(std::string_view argument, Options& options) {
  constexpr std::string_view suites = "--suites=";
  constexpr std::string_view lineBytes = "--line-bytes=";
  constexpr std::string_view variables = "--variables=";
  constexpr std::string_view sheetLines = "--sheet-lines=";
  if (argument.starts_with(suites)) {
    options.Suites = argument.substr(suites.size());
    return true;
  }
  if (argument.starts_with(lineBytes)) {
    return ParseSizes(argument.substr(lineBytes.size()), options.LineBytes);
  }
  if (argument.starts_with(variables)) {
    return ParseSizes(argument.substr(variables.size()), options.Variables);
  }
  if (argument.starts_with(sheetLines)) {
    return ParseSizes(argument.substr(sheetLines.size()), options.SheetLines);
  }
  return false;
}

bool HasSuite(const Options& options, std::string_view suite) {
  return ("," + options.Suites + ",").find("," + std::string(suite) + ",") != std::string::npos;
}

void RegisterNumbrelCorpus(const Corpus& corpus) {
  benchmark::RegisterBenchmark("Corpus/Numbrel", [corpus](benchmark::State& state) {
    const std::vector<std::u16string> lines = ToUtf16Lines(corpus.Expressions);
    NumbrelRunner runner;
    runner.EvaluateAll(ToUtf16Lines(corpus.AssignmentLines));
    std::size_t errors = 0;
    for (auto _ : state) errors = runner.EvaluateAll(lines);
    SetThroughput(state, lines.size(), corpus.ExpressionBytes);
    state.counters["errors"] = static_cast<double>(errors);
  })->Unit(benchmark::kMillisecond);
}

// Registers a native baseline on the corpus: Runner defines the corpus variables, evaluates the
// lines and keeps a checksum of the values.
template <typename Runner>
void RegisterBaselineCorpus(const char* name, const Corpus& corpus) {
  benchmark::RegisterBenchmark(name, [corpus](benchmark::State& state) {
    Runner runner(corpus.Variables);
    std::size_t errors = 0;
    for (auto _ : state) errors = runner.EvaluateAll(corpus.Expressions);
    benchmark::DoNotOptimize(runner.Checksum());
    SetThroughput(state, corpus.Expressions.size(), corpus.ExpressionBytes);
    state.counters["errors"] = static_cast<double>(errors);
  })->Unit(benchmark::kMillisecond);
}

void RegisterCorpus() {
  const std::string directory = CorpusDirectory();
  const auto numbrel = ReadNumbrelCorpus(directory);
  if (!numbrel) {
    std::fprintf(stderr, "corpus not found in %s: corpus benchmarks skipped\n", directory.c_str());
    return;
  }
  RegisterNumbrelCorpus(*numbrel);
  const auto peers = ReadMuparserCorpus(directory);
  if (!peers) return;
#ifdef NUMBREL_BENCH_HAVE_MUPARSER
  RegisterBaselineCorpus<MuparserRunner>("Corpus/Muparser", *peers);
#endif
#ifdef NUMBREL_BENCH_HAVE_TINYEXPR
  RegisterBaselineCorpus<TinyexprRunner>("Corpus/Tinyexpr", *peers);
#endif
}

/// One line of `bytes` characters, evaluated from a fresh copy each time; the label is the
/// result, so that a line the engine refuses shows. A line up to 4,096 characters is cut into
/// tokens whole, a longer one a window at a time; a line after a variable reads one too.
void RegisterLongLine(std::size_t bytes, bool afterVariable) {
  const std::string name = (afterVariable ? "VariableLine/" : "LongLine/") + std::to_string(bytes);
  benchmark::RegisterBenchmark(name.c_str(), [bytes, afterVariable](benchmark::State& state) {
    const auto line = ArithmeticLine<std::u16string>(bytes, afterVariable ? VariableHead : "");
    NumbrelRunner runner;
    const std::u16string* result = nullptr;
    for (auto _ : state) {
      result = &runner.Evaluate(line);
      benchmark::DoNotOptimize(result->data());
    }
    SetThroughput(state, 1, bytes);
    state.counters["s_per_byte"] = TimePer(bytes);
    if (result != nullptr) state.SetLabel(ToUtf8(*result));
  })->Unit(benchmark::kMillisecond);
}

/// A sheet of `count` lines that each create a variable. Every pass starts, as the demo starts
/// a sheet, by emptying the variable table, and that is timed too.
void RegisterVariables(std::size_t count) {
  const std::string name = "Variables/" + std::to_string(count);
  benchmark::RegisterBenchmark(name.c_str(), [count](benchmark::State& state) {
    const std::vector<std::u16string> lines = ToUtf16Lines(AssignmentSheet(count));
    NumbrelRunner runner;
    for (auto _ : state) {
      runner.Engine().ClearVarList();
      runner.EvaluateAll(lines);
    }
    const std::size_t created = runner.Engine().VariableCount();
    state.counters["s_per_line"] = TimePer(count);
    state.counters["variables"] = static_cast<double>(created);
  })->Unit(benchmark::kMillisecond);
}

/// The arithmetic sheet that the command-line tool and bc are timed on, evaluated by one
/// engine in this process: the engine's share of the tool's time.
void RegisterSheet(std::size_t count) {
  const std::string name = "Sheet/" + std::to_string(count);
  benchmark::RegisterBenchmark(name.c_str(), [count](benchmark::State& state) {
    const std::vector<std::u16string> lines = ToUtf16Lines(ArithmeticSheet(count));
    NumbrelRunner runner;
    std::size_t errors = 0;
    for (auto _ : state) errors = runner.EvaluateAll(lines);
    state.counters["s_per_line"] = TimePer(count);
    state.counters["errors"] = static_cast<double>(errors);
  })->Unit(benchmark::kMillisecond);
}

void RegisterAll(const Options& options) {
  if (HasSuite(options, "corpus")) RegisterCorpus();
  if (HasSuite(options, "line")) {
    for (std::size_t bytes : options.LineBytes) RegisterLongLine(bytes, false);
  }
  if (HasSuite(options, "variable-line")) {
    for (std::size_t bytes : options.LineBytes) RegisterLongLine(bytes, true);
  }
  if (HasSuite(options, "variables")) {
    for (std::size_t count : options.Variables) RegisterVariables(count);
  }
  if (HasSuite(options, "sheet")) {
    for (std::size_t count : options.SheetLines) RegisterSheet(count);
  }
}

}  // namespace
}  // namespace numbrel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  numbrel::bench::Options options;
  for (int i = 1; i < argc; ++i) {
    if (!numbrel::bench::ParseOption(argv[i], options)) {
      std::fprintf(stderr, "%s: unknown or malformed argument: %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  numbrel::bench::RegisterAll(options);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
