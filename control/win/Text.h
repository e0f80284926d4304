#pragma once
// Texts across the COM boundary: BSTRs and the engine's UTF-16 strings (wchar_t is a UTF-16
// code unit on Windows).

#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>

namespace numbrel::control::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "a wide character is one UTF-16 code unit");

/// The code units of text (a null BSTR is the empty text).
inline std::u16string_view View(BSTR text) {
  if (text == nullptr) return {};
  return {reinterpret_cast<const char16_t*>(text), ::SysStringLen(text)};
}

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

/// A new BSTR holding units; throws std::bad_alloc when memory runs out.
inline BSTR NewBstr(std::u16string_view units) {
  BSTR text = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()), static_cast<UINT>(units.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

/// Owns a BSTR until it is released to a caller.
class BstrOwner {
 public:
  explicit BstrOwner(BSTR text) : text_(text) {}
  ~BstrOwner() { ::SysFreeString(text_); }
  BstrOwner(const BstrOwner&) = delete;
  BstrOwner& operator=(const BstrOwner&) = delete;
  BSTR Get() const { return text_; }
  BSTR Release() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
  }

 private:
  BSTR text_;
};

}  // namespace numbrel::control::win
