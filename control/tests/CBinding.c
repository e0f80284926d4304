/* A host written in C: evaluating a line through the dispatch interface. */

#include "control/tests/CBinding.h"

/* Calls a control by method name rather than by a fixed identifier: GetIDsOfNames turns the name
   into the member number that Invoke then takes. The line travels by reference, so one call yields
   both the result and the changed line. */
static uint32_t LengthOf(const NbChar* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

NbStatus CBindingEvaluate(NbDispatch* object, const NbChar* line, NbString* result, NbString* changedLine) {
  static const NbChar name[] = u"GetExpressionValue";
  const NbChar* names[1] = {name};
  NbDispId member = NB_DISPID_UNKNOWN;
  NbStatus status = object->Vtbl->GetIDsOfNames(object, names, 1, 1033, &member);
  if (NB_FAILED(status)) return status;
  NbString text = NbStringAlloc(line, LengthOf(line));
  NbVariant argument;
  NbVariantInit(&argument);
  argument.Type = NB_VT_TEXT | NB_VT_BYREF;
  argument.Value.TextRef = &text;
  NbDispParams params = {&argument, NULL, 1, 0};
  NbVariant answer;
  status = object->Vtbl->Invoke(object, member, 1033, NB_DISPATCH_METHOD, &params, &answer, NULL);
  /* The outputs are stored only after this check, so a failed call, or an answer that is not text,
     leaves them untouched. */
  if (NB_FAILED(status) || answer.Type != NB_VT_TEXT) {
    NbStringFree(text);
    return NB_FAILED(status) ? status : NB_E_TYPE_MISMATCH;
  }
  *result = answer.Value.Text;
  *changedLine = text;
  return NB_S_OK;
}
