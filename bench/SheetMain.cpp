// numbrel-bench-sheet KIND N: writes a sheet of N lines to standard output. KIND "arith":
// plain arithmetic that Numbrel and bc read alike; KIND "assign": lines that each create a
// variable.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/BenchInput.h"

int main(int argc, char** argv) {
  const std::string_view kind = argc == 3 ? argv[1] : "";
  if (kind != "arith" && kind != "assign") {
    std::fprintf(stderr, "usage: %s arith|assign LINES\n", argv[0]);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const auto lines = kind == "arith" ? numbrel::bench::ArithmeticSheet(count)
                                     : numbrel::bench::AssignmentSheet(count);
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::ferror(stdout) ? 1 : 0;
}
