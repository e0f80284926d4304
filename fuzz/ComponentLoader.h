#pragma once
// Loads the control file as a host does and creates Numbrel instances from its class object.

#include <numbrel/component.h>

namespace numbrel::fuzz {

/// Returns a new instance's dispatch interface (one reference, the caller's), or null with a
/// message on standard error when the control file cannot be loaded. The file, named at build
/// time, is loaded on first use and stays loaded; the about command is pointed at an opener
/// that does not exist, so that no program is ever started.
NbDispatch* CreateNumbrel();

/// Gives back one reference to any interface of the layer.
void ReleaseInterface(void* face);

}  // namespace numbrel::fuzz
