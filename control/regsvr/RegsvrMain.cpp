// numbrel-regsvr [/u] [/s] FILE: loads a component file and calls its registration entry
// point (with /u its unregistration entry point). Says what happened unless /s is given.
// Exit status: 0 done, 2 wrong usage, 3 FILE cannot be loaded, 4 FILE lacks the entry point,
// 5 the entry point failed, 6 the output cannot be written.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <dlfcn.h>

#include <numbrel/component.h>

#include "control/host/ObjectFactory.h"
#include "control/host/Outcome.h"
#include "control/registry/RegistryFile.h"
#include "docs/UsageText.h"

namespace {

enum ExitCode : int { Done = 0, WrongUsage = 2, CannotLoad = 3, NoEntryPoint = 4, EntryFailed = 5, OutputFailed = 6 };

struct Options {
  bool Unregister = false;
  bool Silent = false;
  bool Help = false;
  std::string File;
  std::string Problem;
};

// "-" followed by anything, or "/" followed by letters or "?" only ("/u", "/i", "/?"): a path
// of a component file holds a further "/" or a point.
bool LooksLikeSwitch(std::string_view argument) {
  if (argument.size() < 2) return false;
  if (argument.front() == '-') return true;
  if (argument.front() != '/') return false;
  return std::all_of(argument.begin() + 1, argument.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '?';
  });
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "/u" || argument == "/U" || argument == "-u") {
      options.Unregister = true;
    } else if (argument == "/s" || argument == "/S" || argument == "-s") {
      options.Silent = true;
    } else if (argument == "/?" || argument == "-h" || argument == "--help") {
      options.Help = true;
    } else if (LooksLikeSwitch(argument)) {
      if (options.Problem.empty()) options.Problem = "unknown switch " + std::string(argument);
    } else if (options.File.empty()) {
      options.File = argument;
    } else if (options.Problem.empty()) {
      options.Problem = "more than one FILE given";
    }
  }
  if (options.File.empty() && options.Problem.empty() && !options.Help) options.Problem = "no FILE given";
  return options;
}

// A name without "/" would be looked up in the library path; FILE is a path.
std::string AsPath(const std::string& file) { return file.find('/') == std::string::npos ? "./" + file : file; }

// Adds what is wrong with the registry when the entry point blamed it.
std::string RegistryDetail(NbStatus status) {
  if (status != NB_E_REGISTRY_MALFORMED && status != NB_E_REGISTRY_IO) return {};
  const std::string path = numbrel::registry::DefaultRegistryPath();
  const numbrel::registry::RegistryLoad load = numbrel::registry::LoadRegistry(path);
  if (!load.Error.empty()) return "\n  " + load.Error;
  // The file reads well, so it is the writing that failed: an update that changes nothing
  // meets the same obstacle and names it.
  const numbrel::registry::RegistryUpdate probe = numbrel::registry::ProbeRegistryUpdate(path);
  if (!probe.Error.empty()) return "\n  " + probe.Error;
  return "\n  the registry file " + path + " cannot be written";
}

// Loads FILE and finds the entry point; on failure says why and stores the exit status.
void* FindEntry(const Options& options, const char* entryName, int& exitCode) {
  void* module = nullptr;
  if (const numbrel::host::Outcome loaded = numbrel::host::LoadComponentFile(AsPath(options.File), module, options.File);
      !loaded) {
    if (!options.Silent) std::fprintf(stderr, "numbrel-regsvr: %s\n", loaded.Message.c_str());
    exitCode = CannotLoad;
    return nullptr;
  }
  void* entry = ::dlsym(module, entryName);
  if (entry == nullptr) {
    if (!options.Silent) std::fprintf(stderr, "numbrel-regsvr: %s has no entry point %s\n", options.File.c_str(), entryName);
    exitCode = NoEntryPoint;
  }
  return entry;
}

int Run(const Options& options) {
  const char* entryName = options.Unregister ? NB_ENTRY_UNREGISTER_SERVER : NB_ENTRY_REGISTER_SERVER;
  int exitCode = Done;
  void* entry = FindEntry(options, entryName, exitCode);
  if (entry == nullptr) return exitCode;
  // Both entry points take nothing and return a status.
  const NbStatus status = reinterpret_cast<NbRegisterServerFn>(entry)();
  if (NB_FAILED(status)) {
    if (!options.Silent) {
      std::fprintf(stderr, "numbrel-regsvr: %s in %s failed: %s%s\n", entryName, options.File.c_str(),
                   numbrel::host::DescribeStatus(status).c_str(), RegistryDetail(status).c_str());
    }
    return EntryFailed;
  }
  if (!options.Silent) std::printf("%s in %s succeeded.\n", entryName, options.File.c_str());
  return Done;
}

// Flushes and closes standard output, so that a full disk or a closed pipe is not taken for
// success; says so unless silent.
int FinishOutput(int exitCode, bool silent) {
  const bool failed = std::ferror(stdout) != 0;
  if (std::fclose(stdout) == 0 && !failed) return exitCode;
  const int error = errno;
  if (!silent) std::fprintf(stderr, "numbrel-regsvr: cannot write the output: %s\n", std::strerror(error));
  return exitCode == Done ? OutputFailed : exitCode;
}

int Dispatch(const Options& options) {
  // The usage is the manual page's synopsis, options and exit status.
  const std::string_view usage = numbrel::manual::RegsvrUsageText();
  if (options.Help) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return Done;
  }
  if (!options.Problem.empty()) {
    if (!options.Silent) {
      std::fprintf(stderr, "numbrel-regsvr: %s\n%.*s", options.Problem.c_str(), static_cast<int>(usage.size()), usage.data());
    }
    return WrongUsage;
  }
  return Run(options);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  return FinishOutput(Dispatch(options), options.Silent);
}
