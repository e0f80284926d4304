#pragma once
// The functions a host adds to its engine: their names, argument counts and callbacks, and the
// function ids the tokens carry for them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FunctionSeam.h"
#include "engine/Lexical.h"
#include "numbrel/numbrel.h"

namespace numbrel {

/// The id of the first host function; the ids after the built-in functions (and Alias) are the
/// host functions', in the order they were first defined.
inline constexpr std::uint8_t FirstHostFunctionId = static_cast<std::uint8_t>(FunctionId::Alias) + 1;
static_assert(FirstHostFunctionId + MaxHostFunctions <= 256, "every host function has an id");

constexpr bool IsHostFunction(FunctionId id) {
  return static_cast<std::uint8_t>(id) >= FirstHostFunctionId;
}

struct HostFunctionEntry {
  std::u16string Name;
  int MinArgs = 1;
  int MaxArgs = 1;  ///< AnyArgumentCount: no upper bound
  HostFunction Call;

  bool Accepts(std::size_t count) const {
    return count >= static_cast<std::size_t>(MinArgs) &&
           (MaxArgs == AnyArgumentCount || count <= static_cast<std::size_t>(MaxArgs));
  }
};

class HostFunctionTable {
 public:
  /// A host function or the message box is being called back, inside an evaluation: the
  /// engine's tables must not change until it returns.
  mutable bool CallingBack = false;

  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }

  /// Returns the id of the host function named exactly name (lower case), or nothing.
  std::optional<FunctionId> Find(std::u16string_view name) const {
    if (entries_.empty()) return std::nullopt;
    const auto found = byName_.find(name);
    if (found == byName_.end()) return std::nullopt;
    return static_cast<FunctionId>(FirstHostFunctionId + found->second);
  }

  const HostFunctionEntry& operator[](FunctionId id) const {
    return entries_[static_cast<std::size_t>(static_cast<std::uint8_t>(id) - FirstHostFunctionId)];
  }

  /// Adds entry, or replaces the one of its name. The name has been checked.
  Status Define(HostFunctionEntry entry) {
    if (const auto found = byName_.find(entry.Name); found != byName_.end()) {
      entries_[found->second] = std::move(entry);
      return Status::Ok;
    }
    if (entries_.size() == MaxHostFunctions) return Status::TooManyFunctions;
    byName_.emplace(entry.Name, entries_.size());
    entries_.push_back(std::move(entry));
    return Status::Ok;
  }

 private:
  std::vector<HostFunctionEntry> entries_;
  std::map<std::u16string, std::size_t, std::less<>> byName_;
};

/// Marks a call back into the host for the time it runs.
class CallbackScope {
 public:
  explicit CallbackScope(const HostFunctionTable& hosts) : flag_(hosts.CallingBack) { flag_ = true; }
  ~CallbackScope() { flag_ = false; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  bool& flag_;
};

/// The functions of an engine that has host functions: the host's, and for every other name the
/// built-in dispatcher's (none: error 4, as in an engine without functions). The engine hands
/// the evaluator this dispatcher only once a host function exists, so the built-in path of an
/// engine without host functions does not change.
class HostFunctionDispatcher final : public FunctionDispatcher {
 public:
  HostFunctionDispatcher(const HostFunctionTable& hosts, const FunctionDispatcher* builtIns)
      : hosts_(hosts), builtIns_(builtIns) {}

  void ApplyFunction(FunctionId function, double& value, FunctionEnvironment& env) const override;

 private:
  const HostFunctionTable& hosts_;
  const FunctionDispatcher* builtIns_;
};

/// Returns Ok when name (lower case) is a name that the rewriting and the tokenizer read as one
/// name unchanged, and no built-in function or alias, constant or word operator; otherwise why
/// it is not.
Status CheckHostName(std::u16string_view name);

}  // namespace numbrel
