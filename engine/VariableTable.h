#pragma once
// The table of user variables: records in order of creation, found by name in constant time.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace numbrel {

struct VariableRecord {
  std::u16string Name;  ///< lower case, no surrounding spaces
  double Value = 0;
};

class VariableTable {
 public:
  /// Returns the 0-based position of the variable named exactly name, or npos.
  std::size_t Find(std::u16string_view name) const;
  /// Appends a variable with the value 0 and returns its position. The caller has checked that
  /// the name is absent.
  std::size_t Add(std::u16string_view name);
  /// Returns the position of name, adding the variable when it is absent.
  std::size_t FindOrAdd(std::u16string_view name);

  VariableRecord& operator[](std::size_t index) { return records_[index]; }
  const VariableRecord& operator[](std::size_t index) const { return records_[index]; }
  std::size_t Size() const { return records_.size(); }
  void Clear();

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const noexcept {
      return std::hash<std::u16string_view>{}(name);
    }
  };
  std::vector<VariableRecord> records_;
  std::unordered_map<std::u16string, std::size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace numbrel
