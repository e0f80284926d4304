#pragma once
// A property bag: named variants that a control saves itself into and loads itself from.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <numbrel/component.h>

#include "control/host/Variant.h"

namespace numbrel::host {

class PropertyBag;

/// The layer interface of a bag, which points back at its bag.
struct PropertyBagFace {
  NbPropertyBag Interface;
  PropertyBag* Owner;
};

/// Entries in the order of their first writing. Names are matched without regard to ASCII
/// letter case; writing a name that matches an entry replaces that entry's name and value.
/// Finding and writing an entry take constant time on average.
class PropertyBag {
 public:
  struct Entry {
    std::u16string Name;
    Variant Value;
  };

  PropertyBag();
  PropertyBag(const PropertyBag& other);
  PropertyBag& operator=(const PropertyBag& other);

  /// Sets the entry name to value.
  void Set(std::u16string_view name, Variant value);
  /// Returns the entry matching name, or null.
  const Variant* Find(std::u16string_view name) const;
  /// Removes the entry matching name; returns whether there was one.
  bool Remove(std::u16string_view name);
  const std::vector<Entry>& Entries() const { return entries_; }

  /// Returns the bag's layer interface for a control's Load or Save. It lives as long as the
  /// bag; a callee must not keep it beyond the call. Its reference counting has no effect.
  NbPropertyBag* Interface() const { return &face_.Interface; }

 private:
  std::vector<Entry> entries_;
  // The position in entries_ of each name, by its ASCII lower-case form.
  std::unordered_map<std::u16string, std::size_t> positions_;
  mutable PropertyBagFace face_;
};

}  // namespace numbrel::host
