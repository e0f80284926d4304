#include "engine/VariableTable.h"

namespace numbrel {
namespace {

// The hash of name, whose key (KeyOf) holds its last eight units: for a longer name the units
// before those are folded in FNV-1a's way, and the same multiplication spreads it.
std::uint32_t HashOf(std::u16string_view name, std::uint64_t key) {
  if (name.size() <= 8) return VariableTable::ShortHashOf(name.size(), key);
  std::uint64_t folded = key ^ (std::uint64_t{name.size()} << 56);
  for (std::size_t i = 0; i + 8 < name.size(); ++i) folded = (folded ^ name[i]) * 0x0000'0100'0000'01B3u;
  return static_cast<std::uint32_t>((folded * 0x9E37'79B9'7F4A'7C15u) >> 32);
}

// Names are short: comparing them here costs less than the call that the comparison of two
// texts makes.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The key of a record whose key is not exact; no exact key is it (it has the bits of units
// beyond ASCII).
constexpr std::uint64_t NoExactKey = ~std::uint64_t{0};

}  // namespace

// Returns the slot that holds name, or the empty slot where it would go.
[[gnu::always_inline]] inline std::size_t VariableTable::Probe(std::u16string_view name, std::uint32_t hash,
                                                               std::uint64_t key, bool exact) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) {
    const std::size_t index = slots_[slot] - 1;
    if (hashes_[index] == hash) {
      const VariableRecord& record = records_[index];
      if (exact && keys_[index] != NoExactKey) {
        if (keys_[index] == key && record.Name.size() == name.size()) return slot;
      } else if (SameName(record.Name, name)) {
        return slot;
      }
    }
    slot = (slot + 1) & mask;
  }
  return slot;
}

std::size_t VariableTable::Find(std::u16string_view name) const {
  if (slots_.empty()) return npos;
  const std::uint64_t key = KeyOf(name);
  const bool exact = name.size() <= 8 && (key & NotAsciiBits) == 0;
  const std::uint32_t slot = slots_[Probe(name, HashOf(name, key), key, exact)];
  return slot == 0 ? npos : slot - 1;
}

std::size_t VariableTable::FindOrAdd(std::u16string_view name, std::uint64_t key, bool exact) {
  // A name of one ASCII character present is found before this (in the header).
  const bool oneCharacter = name.size() == 1 && name[0] < oneCharacter_.size();
  const std::uint32_t hash = HashOf(name, key);
  std::size_t slot = 0;
  if (!slots_.empty()) {
    slot = Probe(name, hash, key, exact);
    if (slots_[slot] != 0) return slots_[slot] - 1;
  }
  // Absent: room for one more, then where it goes.
  if ((records_.size() + 1) * 2 > slots_.size()) {
    Grow();
    slot = Probe(name, hash, key, exact);
  }
  const std::size_t index = records_.size();
  if (oneCharacter) oneCharacter_[name[0]] = static_cast<std::uint32_t>(index + 1);
  // Room first, so that the pushes below cannot leave the two vectors unequal. The room grows
  // geometrically: reserving one more each time would copy the whole vector on every append.
  if (hashes_.capacity() == index) {
    hashes_.reserve(index < 8 ? 16 : index * 2);
    keys_.reserve(hashes_.capacity());
  }
  records_.push_back(VariableRecord{std::u16string(name), 0.0});
  hashes_.push_back(hash);
  keys_.push_back(exact ? key : NoExactKey);
  slots_[slot] = static_cast<std::uint32_t>(index + 1);
  return index;
}

void VariableTable::Grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t index = 0; index < records_.size(); ++index) {
    std::size_t slot = hashes_[index] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(index + 1);
  }
}

void VariableTable::Clear() {
  records_.clear();
  hashes_.clear();
  keys_.clear();
  slots_.clear();
  oneCharacter_.fill(0);
}

}  // namespace numbrel
