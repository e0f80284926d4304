#pragma once
// The entry points that the control file exports; everything else stays hidden.

#include <cstddef>
#include <cstdint>

#include <numbrel/component.h>

#define NUMBREL_ENTRY extern "C" __attribute__((visibility("default")))

NUMBREL_ENTRY NbStatus DllRegisterServer();
NUMBREL_ENTRY NbStatus DllUnregisterServer();
NUMBREL_ENTRY NbStatus DllGetClassObject(const NbGuid* clsid, const NbGuid* iid, void** object);
NUMBREL_ENTRY NbStatus DllCanUnloadNow();
NUMBREL_ENTRY NbStatus DllGetTypeLib(NbTypeLib** lib);
NUMBREL_ENTRY NbStatus DllFindResource(std::uint16_t type, std::uint16_t id, const void** data,
                                       std::size_t* size);
