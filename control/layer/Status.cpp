// The descriptions of the layer's status codes.

#include "control/layer/Layer.h"

namespace {

// Turns status codes into short English descriptions by searching a constant table of code and
// text pairs from the top. The first matching entry decides, and a code without an entry gets a
// general text instead of an error.
struct StatusText {
  NbStatus Status;
  const char* Text;
};

// A status added to the layer needs a row here, or callers see only "unknown status" for it. The
// order of the rows matters only if two share a code, when the later one is never reached.
constexpr StatusText StatusTexts[] = {
    {NB_S_OK, "success"},
    {NB_S_FALSE, "success with a negative answer"},
    {NB_E_NOT_IMPLEMENTED, "not implemented"},
    {NB_E_NO_INTERFACE, "the object does not implement that interface"},
    {NB_E_POINTER, "a required pointer is null"},
    {NB_E_FAIL, "unspecified failure"},
    {NB_E_UNEXPECTED, "unexpected internal failure"},
    {NB_E_OUT_OF_MEMORY, "out of memory"},
    {NB_E_INVALID_ARG, "invalid argument"},
    {NB_E_MEMBER_NOT_FOUND, "no such member for that kind of call"},
    {NB_E_TYPE_MISMATCH, "argument type mismatch"},
    {NB_E_UNKNOWN_NAME, "unknown name"},
    {NB_E_NO_NAMED_ARGS, "the member takes no named arguments"},
    {NB_E_BAD_VAR_TYPE, "unknown variant type"},
    {NB_E_OVERFLOW, "value out of range for the target type"},
    {NB_E_BAD_INDEX, "index out of range"},
    {NB_E_BAD_PARAM_COUNT, "wrong number of arguments"},
    {NB_E_ELEMENT_NOT_FOUND, "element not found"},
    {NB_E_NO_AGGREGATION, "the class cannot be aggregated"},
    {NB_E_CLASS_NOT_AVAILABLE, "the file does not serve that class"},
    {NB_E_CLASS_NOT_REGISTERED, "the class is not registered"},
    {NB_E_WRONG_THREAD, "called from a thread other than the object's own"},
    {NB_E_BUSY, "the object is busy evaluating and cannot take the call"},
    {NB_E_REGISTRY_MALFORMED, "the class registry file is malformed"},
    {NB_E_REGISTRY_IO, "the class registry file could not be read or written"},
    {NB_E_MODULE_LOAD, "the component file could not be loaded"},
    {NB_E_MODULE_ENTRY, "the component file lacks an entry point"},
    {NB_E_LAYOUT_MALFORMED, "the saved layout is malformed"},
    {NB_E_BAD_TEXT, "malformed text encoding"},
};

}  // namespace

extern "C" const char* NbStatusText(NbStatus status) {
  for (const StatusText& entry : StatusTexts) {
    if (entry.Status == status) return entry.Text;
  }
  // The result is never null and points to a string literal, so callers may print it without a
  // check, may keep it, and must not free it.
  return "unknown status";
}
