// A property bag and its layer interface.

#include "control/host/PropertyBag.h"

#include <cstddef>

#include "common/AsciiText.h"
#include "control/layer/Layer.h"

namespace numbrel::host {
namespace {

// The name under which an entry is found: A to Z mapped onto a to z.
std::u16string FoldedName(std::u16string_view name) { return LowerCaseAscii(name); }

// Works because Interface is the first member of PropertyBagFace, so both share one address. Keep
// it first, or each call through the interface would reach a wrong Owner.
PropertyBag& BagOf(NbPropertyBag* self) { return *reinterpret_cast<PropertyBagFace*>(self)->Owner; }

// Both known identifiers yield the same pointer; for another one object is left null.
NbStatus BagQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (!layer::SameGuid(*iid, NbIidUnknown) && !layer::SameGuid(*iid, NbIidPropertyBag)) {
    return NB_E_NO_INTERFACE;
  }
  *object = self;
  return NB_S_OK;
}

// Constant counts: the bag's owner decides its lifetime, so a release must not destroy it.
std::uint32_t BagAddRef(NbUnknown*) { return 1; }
std::uint32_t BagRelease(NbUnknown*) { return 1; }

NbStatus BagRead(NbPropertyBag* self, const NbChar* name, NbVariant* value) {
  if (name == nullptr || value == nullptr) return NB_E_POINTER;
  // Done before the lookup, so the caller gets an initialized variant even when the entry is not
  // found.
  NbVariantInit(value);
  try {
    const Variant* entry = BagOf(self).Find(layer::NulTerminated(name));
    if (entry == nullptr) return NB_E_ELEMENT_NOT_FOUND;
    return NbVariantCopy(value, &entry->Raw());
  } catch (...) {
    return NB_E_OUT_OF_MEMORY;
  }
}

NbStatus BagWrite(NbPropertyBag* self, const NbChar* name, const NbVariant* value) {
  if (name == nullptr || value == nullptr) return NB_E_POINTER;
  try {
    NbVariant copy;
    NbVariantInit(&copy);
    // A failed copy returns before Set, so an existing entry keeps its value.
    if (NbStatus status = NbVariantCopy(&copy, value); NB_FAILED(status)) return status;
    BagOf(self).Set(layer::NulTerminated(name), Variant::Adopt(copy));
    return NB_S_OK;
  } catch (...) {
    return NB_E_OUT_OF_MEMORY;
  }
}

// Shared by all bags; the Owner in each face tells them apart.
const NbPropertyBagVtbl BagVtable = {
    {BagQueryInterface, BagAddRef, BagRelease},
    BagRead,
    BagWrite,
};

}  // namespace

PropertyBag::PropertyBag() : face_{{&BagVtable}, this} {}

// Positions are indexes, not pointers, so they hold for the copied entries. The face is built
// anew, since a copied one would lead back to the other bag.
PropertyBag::PropertyBag(const PropertyBag& other)
    : entries_(other.entries_), positions_(other.positions_), face_{{&BagVtable}, this} {}

// Leaves face_ alone: it must go on pointing to this bag.
PropertyBag& PropertyBag::operator=(const PropertyBag& other) {
  entries_ = other.entries_;
  positions_ = other.positions_;
  return *this;
}

void PropertyBag::Set(std::u16string_view name, Variant value) {
  // Reserves the index that the new entry will take. If the name is known, nothing is inserted and
  // the entry keeps its place in the order.
  const auto [found, added] = positions_.try_emplace(FoldedName(name), entries_.size());
  if (!added) {
    Entry& entry = entries_[found->second];
    entry.Name = name;
    entry.Value = std::move(value);
    return;
  }
  try {
    entries_.push_back({std::u16string(name), std::move(value)});
  } catch (...) {
    // Takes the name out again, or it would point to an entry that was not added.
    positions_.erase(found);
    throw;
  }
}

// The pointer holds only until entries are added or removed.
const Variant* PropertyBag::Find(std::u16string_view name) const {
  const auto found = positions_.find(FoldedName(name));
  return found == positions_.end() ? nullptr : &entries_[found->second].Value;
}

bool PropertyBag::Remove(std::u16string_view name) {
  const auto found = positions_.find(FoldedName(name));
  if (found == positions_.end()) return false;
  const std::size_t position = found->second;
  positions_.erase(found);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  // Closes the gap: after removing position 1 of three entries, the one at 2 moves to 1 and its
  // index must follow.
  for (auto& [folded, later] : positions_) {
    if (later > position) --later;
  }
  return true;
}

}  // namespace numbrel::host
