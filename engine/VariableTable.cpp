#include "engine/VariableTable.h"

namespace numbrel {
namespace {

// FNV-1a over the code units, with a final mix so that names differing only in their last
// digits ("v1" to "v1000000") spread over the low bits the index uses.
std::uint32_t HashName(std::u16string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char16_t c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  return hash;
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

}  // namespace

// Returns the slot that holds name, or the empty slot where it would go.
std::size_t VariableTable::Probe(std::u16string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) {
    const std::size_t index = slots_[slot] - 1;
    if (hashes_[index] == hash && SameName(records_[index].Name, name)) return slot;
    slot = (slot + 1) & mask;
  }
  return slot;
}

std::size_t VariableTable::Find(std::u16string_view name) const {
  if (slots_.empty()) return npos;
  const std::uint32_t slot = slots_[Probe(name, HashName(name))];
  return slot == 0 ? npos : slot - 1;
}

std::size_t VariableTable::FindOrAdd(std::u16string_view name) {
  const bool oneCharacter = name.size() == 1 && name[0] < oneCharacter_.size();
  if (oneCharacter && oneCharacter_[name[0]] != 0) return oneCharacter_[name[0]] - 1;
  if ((records_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = HashName(name);
  const std::size_t slot = Probe(name, hash);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  const std::size_t index = records_.size();
  if (oneCharacter) oneCharacter_[name[0]] = static_cast<std::uint32_t>(index + 1);
  // Room first, so that the pushes below cannot leave the two vectors unequal. The room grows
  // geometrically: reserving one more each time would copy the whole vector on every append.
  if (hashes_.capacity() == index) hashes_.reserve(index < 8 ? 16 : index * 2);
  records_.push_back(VariableRecord{std::u16string(name), 0.0});
  hashes_.push_back(hash);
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
  slots_.clear();
  oneCharacter_.fill(0);
}

}  // namespace numbrel
