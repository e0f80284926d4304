#include "engine/VariableTable.h"

namespace numbrel {

std::size_t VariableTable::Find(std::u16string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? npos : found->second;
}

std::size_t VariableTable::Add(std::u16string_view name) {
  const std::size_t position = records_.size();
  records_.push_back(VariableRecord{std::u16string(name), 0.0});
  index_.emplace(std::u16string(name), position);
  return position;
}

std::size_t VariableTable::FindOrAdd(std::u16string_view name) {
  const std::size_t position = Find(name);
  return position == npos ? Add(name) : position;
}

void VariableTable::Clear() {
  records_.clear();
  index_.clear();
}

}  // namespace numbrel
