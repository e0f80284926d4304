// numbrel-bench-memory BYTES [variable]: evaluates one line "1+2*3-4/5+..." of BYTES
// characters (after "x+" with "variable", so that it takes the full evaluation) in a fresh
// process and prints the peak resident memory before and after, the time taken and the result.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/BenchInput.h"
#include "bench/NumbrelRunner.h"
#include "common/Unicode.h"

namespace {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const bool afterVariable = argc == 3 && std::string_view(argv[2]) == "variable";
  const std::size_t bytes = argc == 2 || afterVariable ? std::strtoull(argv[1], nullptr, 10) : 0;
  if (bytes <= numbrel::bench::VariableHead.size()) {
    std::fprintf(stderr, "usage: %s BYTES [variable]\n", argv[0]);
    return 2;
  }
  numbrel::bench::NumbrelRunner runner;
  auto line = numbrel::bench::ArithmeticLine<std::u16string>(
      bytes, afterVariable ? numbrel::bench::VariableHead : std::string_view{});
  const long inputKilobytes = PeakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  // The line is evaluated in place: the engine gets the caller's text as a host would pass it.
  const std::u16string result = runner.Engine().GetExpressionValue(line);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("bytes=%zu input_kb=%ld peak_kb=%ld seconds=%.6f result=%s\n", bytes, inputKilobytes,
              PeakKilobytes(), elapsed.count(), numbrel::ToUtf8(result).c_str());
  return 0;
}
