// The main of a fuzz target built without libFuzzer: runs the target once on every file named
// on the command line, and on every file below every folder named there. Used to replay the
// seed corpus and found inputs under any compiler.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool RunFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

// Runs file, or every regular file below it when it is a folder; returns the number run, or
// -1 when something could not be read.
long RunPath(const fs::path& path) {
  if (!fs::is_directory(path)) return RunFile(path) ? 1 : -1;
  long count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (!entry.is_regular_file()) continue;
    if (!RunFile(entry.path())) return -1;
    ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  long total = 0;
  for (int i = 1; i < argc; ++i) {
    const long count = RunPath(argv[i]);
    if (count < 0) return 1;
    total += count;
  }
  std::printf("%ld inputs run\n", total);
  // An empty corpus proves nothing: a wrong path must not pass.
  return total > 0 ? 0 : 1;
}
