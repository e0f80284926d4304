#pragma once
// The resources of the control file, reachable through its DllFindResource entry point.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <numbrel/component.h>

namespace numbrel::control {

/// The file and product version of the control file.
inline constexpr std::string_view ControlVersion = "3.05";

/// The version record: file and product version and the self-registration marker.
inline constexpr std::string_view VersionRecord =
    "FileVersion=3.05\n"
    "ProductVersion=3.05\n"
    "ProductName=Numbrel\n"
    "FileDescription=Numbrel expression evaluator control\n"
    "OLESelfRegister=\n";

/// Stores the bytes of resource id of kind type; NB_E_ELEMENT_NOT_FOUND when there is none.
NbStatus FindResource(std::uint16_t type, std::uint16_t id, const void** data, std::size_t* size);

}  // namespace numbrel::control
