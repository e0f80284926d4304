// A component file whose registration always fails and which has no unregistration entry
// point, for the registration tool's tests.

#include <numbrel/component.h>

extern "C" __attribute__((visibility("default"))) NbStatus DllRegisterServer() { return NB_E_FAIL; }
