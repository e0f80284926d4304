#pragma once
// The class object of Numbrel, which creates its instances.

#include <numbrel/component.h>

namespace numbrel::control {

/// Stores in object a new class object of Numbrel as interface iid (NbIidClassFactory or
/// NbIidUnknown); throws std::bad_alloc.
NbStatus GetClassFactory(const NbGuid& iid, void** object);

}  // namespace numbrel::control
