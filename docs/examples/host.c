/*
 * Evaluates one line through the control's dispatch interface: it looks up the class, creates the
 * control, invokes the member with the line by reference, then gives back result, line and
 * control.
 */
#include <stdio.h>
#include <string.h>

#include <numbrel/numbrel-control.h>

int main(void) {
  NbGuid clsid;
  NbDispatch* control = NULL;
  NbStatus status = NbClsidFromProgId(NB_NUMBREL_PROG_ID, &clsid);   /* "Numbrelkit.Numbrel" */
  if (NB_SUCCEEDED(status)) status = NbCreateInstance(&clsid, &NbIidDispatch, (void**)&control);
  if (NB_FAILED(status)) {
    fprintf(stderr, "cannot create the control: %s\n", NbStatusText(status));
    return 1;
  }
  const char* text = "sum(1,2,3)^2 'squared";
  NbString line = NULL;                        /* the caller's, freed with NbStringFree */
  NbStringFromUtf8(text, strlen(text), &line);
  NbVariant argument, result;
  NbVariantInit(&argument);
  /* NbVariantClear runs on result even after a failed Invoke, so it must hold a valid empty value
     first. */
  NbVariantInit(&result);
  argument.Type = NB_VT_TEXT | NB_VT_BYREF;    /* the control may rewrite the line */
  argument.Value.TextRef = &line;
  NbDispParams params = {&argument, NULL, 1, 0};
  status = control->Vtbl->Invoke(control, NB_DISPID_GET_EXPRESSION_VALUE, 0, NB_DISPATCH_METHOD,
                                 &params, &result, NULL);
  char shown[64], left[64];
  size_t size = 0;
  if (NB_SUCCEEDED(status) &&
      NB_SUCCEEDED(NbStringToUtf8(result.Value.Text, shown, sizeof shown, &size)) &&
      NB_SUCCEEDED(NbStringToUtf8(line, left, sizeof left, &size))) {
    printf("%s [%s]\n", shown, left);           /* 36 [sum(1,2,3)^2 ] */
  }
  /* argument needs no clearing: it only points at line, which is freed on its own. */
  NbVariantClear(&result);                     /* the result text is ours to free */
  NbStringFree(line);
  control->Vtbl->Unknown.Release((NbUnknown*)control);
  /* 2 marks a failed evaluation, apart from 1 for a control that could not be created. */
  return NB_SUCCEEDED(status) ? 0 : 2;
}
