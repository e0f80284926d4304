/* A whole host of the Numbrel control in C: it creates the control through the class registry,
   places it on a site of its own that shows the control's message boxes (here: on standard
   output), sets a property and calls members by dispatch identifier, and gives everything back.

   Build:  cc site-host.c $(pkg-config --cflags --libs numbrel-component) -o site-host
   Run it after numbrel-regsvr has registered Numbrel.ocx. */
#include <stdio.h>
#include <string.h>

#include <numbrel/numbrel-control.h>

/* ---- the site: the container's side, one static object ---------------------------------- */

static NbSize site_extent;

static NbStatus SiteQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == NULL || iid == NULL) return NB_E_POINTER;
  if (NbGuidEqual(iid, &NbIidUnknown) || NbGuidEqual(iid, &NbIidSite)) {
    *object = self;
    return NB_S_OK;
  }
  *object = NULL;
  return NB_E_NO_INTERFACE;
}
/* The site lives as long as the program: its reference count is not kept. */
static uint32_t SiteAddRef(NbUnknown* self) { (void)self; return 1; }
static uint32_t SiteRelease(NbUnknown* self) { (void)self; return 1; }

static NbStatus SiteOnPropertyChanged(NbSite* self, NbDispId member, const NbChar* name) {
  (void)self; (void)member; (void)name;
  return NB_S_OK;
}

/* Prints a text of the control (UTF-16) as UTF-8, its line ends (CR LF) as " / ". */
static void PrintText(NbString text) {
  char buffer[512];
  size_t size = 0, i;
  if (NB_FAILED(NbStringToUtf8(text, buffer, sizeof buffer, &size))) return;
  for (i = 0; i < size; ++i) {
    if (buffer[i] == '\n') {
      fputs(" / ", stdout);
    } else if (buffer[i] != '\r') {
      putchar(buffer[i]);
    }
  }
}

/* The message box: the control waits here until it returns. It shows an evaluation's first
   error; ErrorNumber later reports the evaluation's last. */
static NbStatus SiteShowMessage(NbSite* self, NbString caption, NbString text) {
  (void)self;
  fputs("[box] ", stdout);
  PrintText(caption);
  fputs(" | ", stdout);
  PrintText(text);
  fputs("\n", stdout);
  return NB_S_OK;
}

static NbStatus SiteSetExtent(NbSite* self, const NbSize* extent) {
  (void)self;
  if (extent == NULL) return NB_E_POINTER;
  site_extent = *extent;
  return NB_S_OK;
}
static NbStatus SiteGetExtent(NbSite* self, NbSize* extent) {
  (void)self;
  if (extent == NULL) return NB_E_POINTER;
  *extent = site_extent;
  return NB_S_OK;
}

static const NbSiteVtbl site_vtbl = {{SiteQueryInterface, SiteAddRef, SiteRelease},
                                     SiteOnPropertyChanged, SiteShowMessage, SiteSetExtent,
                                     SiteGetExtent};
static NbSite site = {&site_vtbl};

/* ---- calls by dispatch identifier ------------------------------------------------------- */

/* Evaluates line: the text goes by reference, so the control may rewrite it (and frees the old
   text it replaces); both texts are the caller's to free. */
static NbStatus Evaluate(NbDispatch* control, const char* line) {
  NbString exp = NULL;
  NbVariant argument, result;
  NbDispParams params;
  NbStatus status = NbStringFromUtf8(line, strlen(line), &exp);
  if (NB_FAILED(status)) return status;
  NbVariantInit(&argument);
  NbVariantInit(&result);
  argument.Type = NB_VT_TEXT | NB_VT_BYREF;
  argument.Value.TextRef = &exp;
  params.Args = &argument;
  params.NamedArgIds = NULL;
  params.ArgCount = 1;
  params.NamedArgCount = 0;
  status = control->Vtbl->Invoke(control, NB_DISPID_GET_EXPRESSION_VALUE, 0, NB_DISPATCH_METHOD,
                                 &params, &result, NULL);
  if (NB_SUCCEEDED(status)) {
    PrintText(exp);
    fputs(" -> ", stdout);
    PrintText(result.Value.Text);
  }
  NbVariantClear(&result);
  NbStringFree(exp);
  return status;
}

/* Reads a property; its value is converted to a 32-bit integer. */
static NbStatus GetInteger(NbDispatch* control, NbDispId member, int32_t* value) {
  NbVariant result;
  NbStatus status;
  NbVariantInit(&result);
  status = control->Vtbl->Invoke(control, member, 0, NB_DISPATCH_PROPERTY_GET, NULL, &result, NULL);
  if (NB_SUCCEEDED(status)) status = NbVariantChangeType(&result, &result, NB_VT_INT32);
  if (NB_SUCCEEDED(status)) *value = result.Value.Int32;
  NbVariantClear(&result);
  return status;
}

/* Writes a 32-bit integer property: the value is the one argument, named as a put's value. */
static NbStatus PutInteger(NbDispatch* control, NbDispId member, int32_t value) {
  NbVariant argument;
  NbDispId named = NB_DISPID_PROPERTY_PUT;
  NbDispParams params;
  NbVariantInit(&argument);
  argument.Type = NB_VT_INT32;
  argument.Value.Int32 = value;
  params.Args = &argument;
  params.NamedArgIds = &named;
  params.ArgCount = 1;
  params.NamedArgCount = 1;
  return control->Vtbl->Invoke(control, member, 0, NB_DISPATCH_PROPERTY_PUT, &params, NULL, NULL);
}

int main(void) {
  static const char* const lines[] = {"x=2/3 'a comment", "x*3", "2ex", "sqr(-1)+1"};
  NbGuid clsid;
  NbDispatch* control = NULL;
  NbControl* placed = NULL;
  int32_t number = 0;
  size_t i;
  NbStatus status = NbClsidFromProgId(NB_NUMBREL_PROG_ID, &clsid);
  if (NB_SUCCEEDED(status)) status = NbCreateInstance(&clsid, &NbIidDispatch, (void**)&control);
  /* Placing it: the site first, then the settings of a newly placed control. */
  if (NB_SUCCEEDED(status)) {
    status = control->Vtbl->Unknown.QueryInterface((NbUnknown*)control, &NbIidControl, (void**)&placed);
  }
  if (NB_SUCCEEDED(status)) status = placed->Vtbl->SetSite(placed, &site);
  if (NB_SUCCEEDED(status)) status = placed->Vtbl->InitNew(placed);
  if (NB_SUCCEEDED(status)) status = PutInteger(control, NB_DISPID_APPROXIMATE_BIT, 4);
  for (i = 0; NB_SUCCEEDED(status) && i < sizeof lines / sizeof lines[0]; ++i) {
    status = Evaluate(control, lines[i]);
    if (NB_SUCCEEDED(status)) status = GetInteger(control, NB_DISPID_ERROR_NUMBER, &number);
    if (NB_SUCCEEDED(status)) printf("  (ErrorNumber %d)\n", (int)number);
  }
  if (NB_FAILED(status)) fprintf(stderr, "site-host: %s\n", NbStatusText(status));
  /* Giving it back: the site is taken away before the last reference goes. */
  if (placed != NULL) {
    placed->Vtbl->SetSite(placed, NULL);
    placed->Vtbl->Unknown.Release((NbUnknown*)placed);
  }
  if (control != NULL) control->Vtbl->Unknown.Release((NbUnknown*)control);
  return NB_SUCCEEDED(status) ? 0 : 1;
}
