// Self-registration: the type library, the class and its two programmatic identifiers, and
// their removal. Unregistration removes the keys that registration writes and nothing else.

#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "control/core/ControlCore.h"
#include "control/win/Module.h"
#include "control/win/Numbrel_h.h"

namespace numbrel::control::win {
namespace {

constexpr const wchar_t* ClassName = L"Numbrel Control";
constexpr const wchar_t* ProgId = L"Numbrelkit.Numbrel";
constexpr const wchar_t* VersionedProgId = L"Numbrelkit.Numbrel.1";
constexpr WORD LibraryMajor = 1;
constexpr WORD LibraryMinor = 1;
constexpr LCID LibraryLocale = 0x0409;

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  ::StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring ClassKey() { return L"CLSID\\" + GuidText(CLSID_Numbrel); }

// Sets the text value name (the default value for null) of key, creating the key.
HRESULT SetText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  LONG status = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<unsigned long>(status));
  status = ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(opened);
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(status));
}

// Removes key with everything below it; a key that is not there is no failure.
HRESULT RemoveTree(const std::wstring& key) {
  const LONG status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    const LONG last = ::RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    if (last == ERROR_SUCCESS || last == ERROR_FILE_NOT_FOUND) return S_OK;
    return HRESULT_FROM_WIN32(static_cast<unsigned long>(last));
  }
  return HRESULT_FROM_WIN32(static_cast<unsigned long>(status));
}

HRESULT RegisterClassEntries(const std::wstring& file) {
  const std::wstring key = ClassKey();
  const std::wstring library = GuidText(LIBID_Numbrelkit);
  const std::wstring clsid = GuidText(CLSID_Numbrel);
  const struct {
    std::wstring Key;
    const wchar_t* Name;
    std::wstring Value;
  } entries[] = {
      {key, nullptr, ClassName},
      {key + L"\\InprocServer32", nullptr, file},
      {key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {key + L"\\ProgID", nullptr, VersionedProgId},
      {key + L"\\VersionIndependentProgID", nullptr, ProgId},
      {key + L"\\Control", nullptr, L""},
      {key + L"\\MiscStatus", nullptr, L"0"},
      {key + L"\\MiscStatus\\1", nullptr, std::to_wstring(MiscStatusFlags)},
      {key + L"\\ToolboxBitmap32", nullptr, file + L", " + std::to_wstring(ToolboxBitmapId)},
      {key + L"\\TypeLib", nullptr, library},
      {key + L"\\Version", nullptr, L"1.1"},
      {VersionedProgId, nullptr, ClassName},
      {std::wstring(VersionedProgId) + L"\\CLSID", nullptr, clsid},
      {ProgId, nullptr, ClassName},
      {std::wstring(ProgId) + L"\\CLSID", nullptr, clsid},
      {std::wstring(ProgId) + L"\\CurVer", nullptr, VersionedProgId},
  };
  for (const auto& entry : entries) {
    if (HRESULT status = SetText(entry.Key, entry.Name, entry.Value); FAILED(status)) return status;
  }
  return S_OK;
}

const wchar_t* PlatformName() { return sizeof(void*) == 8 ? L"win64" : L"win32"; }

// The library's key of the neutral locale, beside the one of locale 1033 that the library
// itself names. Marshalers that look the library up without a locale (wine's universal
// marshaler does) find it there.
std::wstring LibraryKey() { return L"TypeLib\\" + GuidText(LIBID_Numbrelkit) + L"\\1.1"; }
std::wstring NeutralLibraryKey() { return LibraryKey() + L"\\0"; }

HRESULT RegisterLibrary(const std::wstring& file) {
  ITypeLib* library = nullptr;
  if (HRESULT status = ::LoadTypeLibEx(file.c_str(), REGKIND_NONE, &library); FAILED(status)) return status;
  HRESULT status = ::RegisterTypeLib(library, const_cast<wchar_t*>(file.c_str()), nullptr);
  library->Release();
  if (SUCCEEDED(status)) status = SetText(NeutralLibraryKey() + L"\\" + PlatformName(), nullptr, file);
  return status;
}

// Whether the control file of the other architecture is registered too (in the other view of
// the classes). The type library's version key, its interfaces and the programmatic
// identifiers are shared by both views; they stay while the other registration needs them.
bool OtherPlatformRegistered() {
  const REGSAM otherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  HKEY key = nullptr;
  const std::wstring server = ClassKey() + L"\\InprocServer32";
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ | otherView, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  const std::wstring otherLibrary = LibraryKey() + L"\\409\\" + (sizeof(void*) == 8 ? L"win32" : L"win64");
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, otherLibrary.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

HRESULT Unregister() {
  const SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  const bool otherStays = OtherPlatformRegistered();
  // The neutral key goes first, so that removing the library can remove its version key; the
  // key of the other platform's control file, when that is registered too, stays.
  HRESULT first = RemoveTree(NeutralLibraryKey() + L"\\" + PlatformName());
  ::RegDeleteKeyW(HKEY_CLASSES_ROOT, NeutralLibraryKey().c_str());
  HRESULT library = S_OK;
  if (otherStays) {
    library = RemoveTree(LibraryKey() + L"\\409\\" + PlatformName());
  } else {
    library = ::UnRegisterTypeLib(LIBID_Numbrelkit, LibraryMajor, LibraryMinor, LibraryLocale, kind);
    // A library that is not registered is no failure.
    if (library == TYPE_E_REGISTRYACCESS || library == TYPE_E_LIBNOTREGISTERED) library = S_OK;
  }
  if (FAILED(library) && SUCCEEDED(first)) first = library;
  std::vector<std::wstring> keys = {ClassKey()};
  if (!otherStays) {
    keys.emplace_back(VersionedProgId);
    keys.emplace_back(ProgId);
  }
  for (const std::wstring& key : keys) {
    const HRESULT status = RemoveTree(key);
    if (FAILED(status) && SUCCEEDED(first)) first = status;
  }
  return first;
}

}  // namespace
}  // namespace numbrel::control::win

using namespace numbrel::control::win;

STDAPI DllRegisterServer() {
  return Guarded([] {
    const std::wstring file = ModulePath();
    if (file.empty()) return SELFREG_E_CLASS;
    HRESULT status = RegisterLibrary(file);
    if (FAILED(status)) {
      Unregister();
      return SELFREG_E_TYPELIB;
    }
    status = RegisterClassEntries(file);
    if (FAILED(status)) {
      Unregister();
      return SELFREG_E_CLASS;
    }
    return S_OK;
  });
}

STDAPI DllUnregisterServer() {
  return Guarded([] { return Unregister(); });
}
