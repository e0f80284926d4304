/*
 * A host in plain C: creates the control by its programmatic identifier through the class
 * registry, evaluates each argument with GetExpressionValue and reads properties, all by
 * dispatch identifier. For each argument it prints one line:
 *   <result> | <line as the control left it> | <NumericalResult> | <ErrorNumber>
 * Exit status: 0 done, 1 the control cannot be created, 2 a call failed. Failures print the
 * status and its text to standard error.
 */

#include <stdio.h>
#include <string.h>

#include <numbrel/numbrel-control.h>

static int Fail(const char* what, NbStatus status) {
  fprintf(stderr, "numbrel-c-host: %s: 0x%08X (%s)\n", what, (unsigned)status, NbStatusText(status));
  return 2;
}

/* Prints text as UTF-8 (texts longer than the buffer are cut). */
static void PrintText(NbString text) {
  char buffer[4096];
  size_t size = 0;
  if (NB_SUCCEEDED(NbStringToUtf8(text, buffer, sizeof buffer, &size))) fputs(buffer, stdout);
}

/* Reads the property member into *value, which the caller clears. */
static NbStatus GetProperty(NbDispatch* control, NbDispId member, NbVariant* value) {
  return control->Vtbl->Invoke(control, member, 0, NB_DISPATCH_PROPERTY_GET, NULL, value, NULL);
}

/* Calls GetExpressionValue with line passed by reference, as the control's callers do. */
static NbStatus Evaluate(NbDispatch* control, NbString* line, NbVariant* result) {
  NbVariant argument;
  NbVariantInit(&argument);
  argument.Type = NB_VT_TEXT | NB_VT_BYREF;
  argument.Value.TextRef = line;
  NbDispParams params = {&argument, NULL, 1, 0};
  return control->Vtbl->Invoke(control, NB_DISPID_GET_EXPRESSION_VALUE, 0, NB_DISPATCH_METHOD, &params,
                               result, NULL);
}

static int Report(NbDispatch* control, const char* expression) {
  NbString line = NULL;
  NbStatus status = NbStringFromUtf8(expression, strlen(expression), &line);
  if (NB_FAILED(status)) return Fail("NbStringFromUtf8", status);
  NbVariant result, number, error;
  NbVariantInit(&result);
  NbVariantInit(&number);
  NbVariantInit(&error);
  status = Evaluate(control, &line, &result);
  if (NB_SUCCEEDED(status)) status = GetProperty(control, NB_DISPID_NUMERICAL_RESULT, &number);
  if (NB_SUCCEEDED(status)) status = GetProperty(control, NB_DISPID_ERROR_NUMBER, &error);
  if (NB_SUCCEEDED(status)) {
    PrintText(result.Value.Text);
    fputs(" | ", stdout);
    PrintText(line);
    printf(" | %.17g | %d\n", number.Value.Double, (int)error.Value.Int16);
  }
  NbStringFree(line);
  NbVariantClear(&result);
  NbVariantClear(&number);
  NbVariantClear(&error);
  return NB_SUCCEEDED(status) ? 0 : Fail("Invoke", status);
}

int main(int argc, char** argv) {
  NbGuid clsid;
  NbStatus status = NbClsidFromProgId(NB_NUMBREL_PROG_ID, &clsid);
  if (NB_FAILED(status)) {
    Fail("NbClsidFromProgId", status);
    return 1;
  }
  NbDispatch* control = NULL;
  status = NbCreateInstance(&clsid, &NbIidDispatch, (void**)&control);
  if (NB_FAILED(status)) {
    Fail("NbCreateInstance", status);
    return 1;
  }
  int exitCode = 0;
  for (int i = 1; i < argc && exitCode == 0; ++i) exitCode = Report(control, argv[i]);
  control->Vtbl->Unknown.Release((NbUnknown*)control);
  return exitCode;
}
