#pragma once
// The dispatch members of the Numbrel control: type information, names and late-bound calls.

#include <cstdint>

#include <numbrel/component.h>

namespace numbrel::control {

NbStatus NumbrelGetTypeInfoCount(NbDispatch* self, std::uint32_t* count);
NbStatus NumbrelGetTypeInfo(NbDispatch* self, std::uint32_t index, std::uint32_t locale, NbTypeInfo** type);
NbStatus NumbrelGetIDsOfNames(NbDispatch* self, const NbChar* const* names, std::uint32_t count,
                              std::uint32_t locale, NbDispId* ids);
NbStatus NumbrelInvoke(NbDispatch* self, NbDispId member, std::uint32_t locale, std::uint16_t flags,
                       NbDispParams* params, NbVariant* result, std::uint32_t* argError);

}  // namespace numbrel::control
