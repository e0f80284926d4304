#pragma once
// The table of user variables: records in order of creation, found by name in constant time.

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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
  /// Returns the position of name, appending a variable with the value 0 when it is absent.
  std::size_t FindOrAdd(std::u16string_view name) { return FindOrAdd(name, KeyOf(name)); }
  /// The same for a name whose key (KeyOf) is known already, as the readers of a line know it.
  std::size_t FindOrAdd(std::u16string_view name, std::uint64_t key) {
    // A name of one ASCII character, the most frequent kind, is found at once.
    if (name.size() == 1 && name[0] < oneCharacter_.size() && oneCharacter_[name[0]] != 0) {
      return oneCharacter_[name[0]] - 1;
    }
    const bool exact = name.size() <= 8 && (key & NotAsciiBits) == 0;
    // So is a short ASCII name that stands in the first slot its hash leads to, as nearly every
    // name of a line does; the hashes are compared first, so that a new name reads only what
    // the full search reads.
    if (exact && !slots_.empty()) {
      const std::uint32_t hash = ShortHashOf(name.size(), key);
      const std::uint32_t slot = slots_[hash & (slots_.size() - 1)];
      if (slot != 0 && hashes_[slot - 1] == hash && keys_[slot - 1] == key &&
          records_[slot - 1].Name.size() == name.size()) {
        return slot - 1;
      }
    }
    return FindOrAdd(name, key, exact);
  }

  /// Returns the key the table hashes a name by: its last eight code units, a byte each, any
  /// unit beyond ASCII as 0x80 (for the ASCII names of a line, the key the lexical core looks
  /// names up by). The key of an ASCII name of at most eight units tells it from every other
  /// name of its size.
  static constexpr std::uint64_t KeyOf(std::u16string_view name) {
    std::uint64_t key = 0;
    for (const char16_t c : name) key = key << 8 | (c < 0x80 ? c : 0x80);
    return key;
  }

  /// Returns the hash the table keeps a name of at most eight units by, from its size and key:
  /// a multiplication spreads them over the high half, whose low bits the index uses, also for
  /// names that differ only in their last digits ("v1" to "v1000000").
  static constexpr std::uint32_t ShortHashOf(std::size_t size, std::uint64_t key) {
    return static_cast<std::uint32_t>(((key ^ (std::uint64_t{size} << 56)) * 0x9E37'79B9'7F4A'7C15u) >> 32);
  }

  VariableRecord& operator[](std::size_t index) { return records_[index]; }
  const VariableRecord& operator[](std::size_t index) const { return records_[index]; }
  std::size_t Size() const { return records_.size(); }
  void Clear();

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  // An open-addressing index over the records: each slot holds a record position + 1, or 0
  // when empty. It is kept at most half full, so probes stay short.
  std::size_t Probe(std::u16string_view name, std::uint32_t hash, std::uint64_t key, bool exact) const;
  // The bit that the byte of a unit beyond ASCII has in a key.
  static constexpr std::uint64_t NotAsciiBits = 0x8080'8080'8080'8080u;
  // exact: key tells name from every other name of its size (an ASCII name of at most eight
  // units), so that equal keys and sizes are equal names.
  std::size_t FindOrAdd(std::u16string_view name, std::uint64_t key, bool exact);
  void Grow();

  std::vector<VariableRecord> records_;
  std::vector<std::uint32_t> hashes_;  // the hash of each record's name
  std::vector<std::uint64_t> keys_;    // each record's key when it is exact, else NoExactKey
  std::vector<std::uint32_t> slots_;
  // The position + 1 of each variable whose name is one ASCII character ("x", the most frequent
  // kind of name), or 0: those are found without hashing.
  std::array<std::uint32_t, 128> oneCharacter_{};
};

}  // namespace numbrel
