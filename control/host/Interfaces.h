#pragma once
// Owning pointers to interfaces of the component layer.

#include <type_traits>
#include <utility>

#include <numbrel/component.h>

namespace numbrel::host {

/// Returns the unknown part of the vtable of interface pointer p: the vtable itself, its first
/// member Unknown, or for an interface derived from the dispatch interface (a dual interface
/// such as _Numbrel) the Unknown of its first member Dispatch.
template <class T>
const NbUnknownVtbl& UnknownVtblOf(const T* p) {
  if constexpr (std::is_same_v<T, NbUnknown>) {
    return *p->Vtbl;
  } else if constexpr (requires { p->Vtbl->Dispatch; }) {
    return p->Vtbl->Dispatch.Unknown;
  } else {
    return p->Vtbl->Unknown;
  }
}

/// Returns p seen as its unknown interface (every interface begins with it).
template <class T>
NbUnknown* AsUnknown(T* p) {
  return reinterpret_cast<NbUnknown*>(p);
}

/// Holds one reference to an interface and gives it back when it goes.
template <class T>
class InterfacePtr {
 public:
  InterfacePtr() = default;
  /// Takes over a reference that the caller owns.
  static InterfacePtr Adopt(T* raw) {
    InterfacePtr result;
    result.raw_ = raw;
    return result;
  }
  InterfacePtr(const InterfacePtr& other) : raw_(other.raw_) {
    if (raw_ != nullptr) UnknownVtblOf(raw_).AddRef(AsUnknown(raw_));
  }
  InterfacePtr(InterfacePtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~InterfacePtr() { Reset(); }

  T* Get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }

  /// Gives the reference back and holds nothing.
  void Reset() {
    if (raw_ != nullptr) UnknownVtblOf(raw_).Release(AsUnknown(std::exchange(raw_, nullptr)));
  }
  /// Gives the reference back and returns the address that a typed out-parameter fills.
  T** Out() {
    Reset();
    return &raw_;
  }
  /// The same for an out-parameter of type void** (QueryInterface, CreateInstance).
  void** Receive() { return reinterpret_cast<void**>(Out()); }
  /// Returns the reference, which the caller now owns.
  T* Detach() { return std::exchange(raw_, nullptr); }

  /// Asks the object for interface iid.
  template <class U>
  NbStatus Query(const NbGuid& iid, InterfacePtr<U>& out) const {
    if (raw_ == nullptr) return NB_E_POINTER;
    return UnknownVtblOf(raw_).QueryInterface(AsUnknown(raw_), &iid, out.Receive());
  }

 private:
  T* raw_ = nullptr;
};

}  // namespace numbrel::host
