// numbrel-resource-check: the measurements behind tools/resource-checks. Each command prints
// one line of name=value figures; the script compares them with its bounds.
//
//   long-line <megabytes>               one line of that many characters
//   nesting <count> balanced|unbalanced "(" count times, an operand, and ")" as often or never
//   variables <count> <probes>          probe evaluations against a table of count variables
//   sheet <lines>                       writes a sheet of that many lines to standard output
//   registry <classes>                  one registration into a registry file of that many classes
//   blank-lines <count>                 a layout text of that many empty lines, read
//   measure <program> [args...]         runs a program, then prints its time and peak memory

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "common/Unicode.h"
#include "control/host/Layout.h"
#include "control/registry/RegistryFile.h"
#include "engine/EngineState.h"
#include "functions/Functions.h"
#include "fuzz/resource/ResourceMeasure.h"

namespace numbrel::resource {
namespace {

std::size_t Count(const char* text) { return static_cast<std::size_t>(std::strtoull(text, nullptr, 10)); }

struct Evaluation {
  std::u16string Result;
  int ErrorNumber = -1;
  double Seconds = 0;
};

Evaluation Evaluate(EngineState& engine, std::u16string& line) {
  const double start = NowSeconds();
  Evaluation evaluation{engine.GetExpressionValue(line)};
  evaluation.Seconds = NowSeconds() - start;
  evaluation.ErrorNumber = engine.ErrorNumber();
  return evaluation;
}

// Every unit adds 1 (x is a new variable, 0): the result is the number of units.
constexpr std::u16string_view LongLineUnit = u"x*2-sin(0)+1+";

int LongLine(std::size_t megabytes) {
  const std::size_t units = megabytes * 1000000 / LongLineUnit.size();
  const long baseline = CurrentRssKib();
  std::u16string line;
  line.reserve(units * LongLineUnit.size() + 1);
  for (std::size_t i = 0; i < units; ++i) line += LongLineUnit;
  line += u'0';
  const std::size_t length = line.size();
  EngineState engine(&StandardFunctions());
  const Evaluation evaluation = Evaluate(engine, line);
  std::printf("long-line chars=%zu seconds=%.3f ns_per_char=%.2f baseline_kib=%ld peak_kib=%ld result=%s expected=%zu\n",
              length, evaluation.Seconds, evaluation.Seconds * 1e9 / static_cast<double>(length), baseline,
              PeakRssKib(), ToUtf8(evaluation.Result).c_str(), units);
  return evaluation.Result == FromUtf8(std::to_string(units)) ? 0 : 1;
}

int Nesting(std::size_t count, bool balanced) {
  std::u16string line(count, u'(');
  line += u"1";
  if (balanced) line.append(count, u')');
  EngineState engine(&StandardFunctions());
  const Evaluation evaluation = Evaluate(engine, line);
  std::printf("nesting count=%zu %s seconds=%.3f result=%s error=%d peak_kib=%ld\n", count,
              balanced ? "balanced" : "unbalanced", evaluation.Seconds, ToUtf8(evaluation.Result).c_str(),
              evaluation.ErrorNumber, PeakRssKib());
  return 0;
}

// GCC 12 at -O3 warns falsely (-Wrestrict) about literal + string temporaries; appends avoid it.
std::u16string VariableName(std::size_t index) {
  std::u16string name = u"v";
  name += FromUtf8(std::to_string(index));
  return name;
}

// The median of the evaluation times: a one-off cost such as a growing hash table's rehash
// does not make a flat cost look steep.
double Median(std::vector<double> seconds) {
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
  return seconds[seconds.size() / 2];
}

// The median seconds of one probe evaluation. A fixed probe reads the same two variables at the
// start of the table, a spread probe two variables spread over all of it; both assign a third.
double ProbeSeconds(EngineState& engine, std::size_t tableSize, std::size_t probes, bool spread) {
  std::vector<double> seconds;
  for (std::size_t i = 0; i < probes; ++i) {
    const std::size_t a = spread ? (i * 7919) % tableSize + 1 : 1;
    const std::size_t b = spread ? (i * 104729) % tableSize + 1 : 2;
    std::u16string line = u"w=";
    line.append(VariableName(a)).append(u"*2+").append(VariableName(b)).append(u"-1");
    seconds.push_back(Evaluate(engine, line).Seconds);
  }
  return Median(std::move(seconds));
}

// The median seconds of creating one of the variables first..last.
double CreateSeconds(EngineState& engine, std::size_t first, std::size_t last) {
  std::vector<double> seconds;
  for (std::size_t i = first; i <= last; ++i) {
    std::u16string line = VariableName(i);
    line += u"=1";
    seconds.push_back(Evaluate(engine, line).Seconds);
  }
  return Median(std::move(seconds));
}

struct TableFigures {
  double Create = 0;
  double FixedProbe = 0;
  double SpreadProbe = 0;
};

// Grows the table to the variables v1..vSize (created counts those made so far) and measures
// the last thousand creations and the probes.
TableFigures MeasureTable(EngineState& engine, std::size_t& created, std::size_t size, std::size_t probes) {
  constexpr std::size_t Window = 1000;
  TableFigures figures;
  if (size > created + Window) CreateSeconds(engine, created + 1, size - Window);
  figures.Create = CreateSeconds(engine, size - Window + 1, size);
  created = size;
  figures.FixedProbe = ProbeSeconds(engine, size, probes, false);
  figures.SpreadProbe = ProbeSeconds(engine, size, probes, true);
  return figures;
}

int Variables(std::size_t count, std::size_t probes) {
  constexpr std::size_t SmallTable = 1000;
  EngineState engine(&StandardFunctions());
  std::size_t created = 0;
  MeasureTable(engine, created, SmallTable, probes);  // warms the caches and the allocator
  const TableFigures small = MeasureTable(engine, created, 2 * SmallTable, probes);
  const std::size_t smallCount = engine.VariableCount();
  const TableFigures large = MeasureTable(engine, created, count, probes);
  std::printf("variables small=%zu large=%zu create_small_ns=%.0f create_large_ns=%.0f fixed_small_ns=%.0f "
              "fixed_large_ns=%.0f spread_small_ns=%.0f spread_large_ns=%.0f peak_kib=%ld\n",
              smallCount, engine.VariableCount(), small.Create * 1e9, large.Create * 1e9, small.FixedProbe * 1e9,
              large.FixedProbe * 1e9, small.SpreadProbe * 1e9, large.SpreadProbe * 1e9, PeakRssKib());
  return engine.VariableCount() == count + 1 ? 0 : 1;  // v1..vCount and the probes' w
}

// Line i of the streamed sheet: assignments over a bounded set of names, functions, comments,
// blank lines, errors and full-width text.
std::string SheetLine(std::size_t i) {
  constexpr std::size_t Names = 1000;
  std::string name = "a";
  name += std::to_string(i % Names);
  std::string line;
  switch (i % 7) {
    case 0: return line.append(name).append("=").append(std::to_string(i)).append("*2+1");
    case 1: return line.append("b=sin(").append(name).append(")/3 'comment");
    case 2: return line;
    case 3: return line.append("max(1,2,3)+b");
    case 4: return line.append("1/0");
    case 5: return line.append("'note");
    default: return line.append("ｃ＝").append(name).append("＋１");
  }
}

int Sheet(std::size_t lines) {
  std::string line;
  for (std::size_t i = 0; i < lines; ++i) {
    line = SheetLine(i);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

registry::RegistrySection NumberedClass(std::size_t number) {
  NbGuid guid{};
  guid.Data1 = static_cast<std::uint32_t>(number);
  guid.Data2 = static_cast<std::uint16_t>(number >> 32);
  registry::RegistrySection section{std::string(registry::ClassKind), registry::ClassKey(guid), {}};
  section.Set("file", "/opt/numbrel/class" + std::to_string(number) + ".ocx");
  section.Set("threading", "Apartment");
  return section;
}

// Writes a registry of classes classes in a new folder, then times reading it and one
// registration (the writers' lock held throughout) into it.
int RegistryCheck(std::size_t classes) {
  char folder[] = "/tmp/numbrel-resource-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/registry";
  registry::Registry entries;
  for (std::size_t i = 0; i < classes; ++i) entries.Sections.push_back(NumberedClass(i + 1));
  const std::string text = registry::FormatRegistry(entries);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) return 1;
  double start = NowSeconds();
  const registry::RegistryLoad loaded = registry::LoadRegistry(path);
  const double loadSeconds = NowSeconds() - start;
  start = NowSeconds();
  const registry::RegistryUpdate update =
      registry::UpdateRegistry(path, [](registry::Registry& r) { r.Put(NumberedClass(0)); });
  const double registerSeconds = NowSeconds() - start;
  const std::size_t after = registry::LoadRegistry(path).Value.Sections.size();
  std::printf("registry classes=%zu bytes=%zu load_seconds=%.3f register_seconds=%.3f us_per_class=%.3f sections_after=%zu\n",
              classes, text.size(), loadSeconds, registerSeconds, registerSeconds * 1e6 / static_cast<double>(classes),
              after);
  ::unlink(path.c_str());
  ::unlink((path + ".lock").c_str());
  ::rmdir(folder);
  if (!update.Error.empty()) std::fprintf(stderr, "%s\n", update.Error.c_str());
  return NB_SUCCEEDED(loaded.Status) && NB_SUCCEEDED(update.Status) && after == classes + 1 ? 0 : 1;
}

// Reads a layout of count empty lines: it lacks its header, which the message says at the
// last line, counted without overflow.
int BlankLines(std::size_t count) {
  const std::string text(count, '\n');
  const double start = NowSeconds();
  const host::LayoutRead read = host::ParseLayout(text);
  const double seconds = NowSeconds() - start;
  const std::string message = read.Result.Message;
  const std::string line = message.substr(0, message.find(':'));
  std::printf("blank-lines count=%zu seconds=%.3f reported=%s\n", count, seconds,
              line.substr(line.rfind(' ') + 1).c_str());
  return 0;
}

int Measure(std::span<char*> args) {
  const RunFigures figures = RunMeasured(std::vector<std::string>(args.begin(), args.end()));
  std::fprintf(stderr, "measure exit=%d seconds=%.3f max_rss_kib=%ld\n", figures.ExitStatus, figures.Seconds,
               figures.MaxRssKib);
  return figures.ExitStatus;
}

int Usage() {
  std::fputs("usage: numbrel-resource-check long-line MB | nesting N balanced|unbalanced | variables N PROBES |"
             " sheet LINES | registry CLASSES | blank-lines COUNT | measure PROGRAM [ARGS...]\n",
             stderr);
  return 2;
}

}  // namespace
}  // namespace numbrel::resource

int main(int argc, char** argv) {
  using namespace numbrel::resource;
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "long-line" && argc == 3) return LongLine(Count(argv[2]));
  if (command == "nesting" && argc == 4) return Nesting(Count(argv[2]), std::string_view(argv[3]) == "balanced");
  if (command == "variables" && argc == 4) return Variables(Count(argv[2]), Count(argv[3]));
  if (command == "sheet" && argc == 3) return Sheet(Count(argv[2]));
  if (command == "registry" && argc == 3) return RegistryCheck(Count(argv[2]));
  if (command == "blank-lines" && argc == 3) return BlankLines(Count(argv[2]));
  if (command == "measure" && argc > 2) return Measure(args.subspan(2));
  return Usage();
}
