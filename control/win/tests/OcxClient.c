/* A client of Numbrel.ocx written against the platform's COM runtime alone: creation by
 * programmatic identifier, late-bound calls by dispatch identifier, the _Numbrel vtable, the
 * property-changed notification, property-bag persistence, the fixed extent, the dispatch
 * failures, a real container (the ATL host window), the error message box and the state after
 * unregistration. Every check prints one line; the last line says whether all of them held.
 *
 * Usage: numbrel-ocx-client sta | mta | atl | messagebox | about | unregistered | module PATH */

#define COBJMACROS
#define CINTERFACE
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "control/win/Numbrel_h.h"

/* Only Check raises it and nothing resets it, so one failed check decides the verdict and the exit
   code of the runs that end with a verdict line. */
static int failures = 0;
/* The checks run in the multithreaded apartment: the control lives in an apartment of its own
 * and every call goes through the platform's marshaling. */
static int multithreaded = 0;

/* The flush puts the line out before the next COM call, so after a crash or a hang the output
   still ends with the last check that was completed. */
static void Check(int holds, const char* what) {
  printf("%s %s\n", holds ? "ok  " : "FAIL", what);
  if (!holds) ++failures;
  fflush(stdout);
}

/* Compares the exact code, not success against failure: S_FALSE where S_OK is expected fails,
   which the checks of IsDirty and DllCanUnloadNow depend on. A description too long for the 256
   bytes is cut by snprintf. */
static void CheckStatus(HRESULT got, HRESULT expected, const char* what) {
  char line[256];
  snprintf(line, sizeof line, "%s (0x%08lX, expected 0x%08lX)", what, (unsigned long)got, (unsigned long)expected);
  Check(got == expected, line);
}

/* A null BSTR counts as the empty text, as is the convention for BSTRs, so a null result matches
   L"" and nothing else. */
static int SameText(BSTR text, const wchar_t* expected) {
  return text != NULL ? wcscmp(text, expected) == 0 : expected[0] == 0;
}

/* ---- dispatch helpers ---- */

static HRESULT Call(IDispatch* d, DISPID id, WORD flags, VARIANT* args, UINT count, VARIANT* result, UINT* argError) {
  /* The new value of a property put must be passed as a named argument with this reserved
     identifier; without it the call is not a valid put. */
  DISPID put = DISPID_PROPERTYPUT;
  /* Automation expects the arguments in reverse order, the last one first. A caller that passes
     more than one has to fill args that way. */
  DISPPARAMS params = {args, NULL, count, 0};
  EXCEPINFO info;
  /* No valid argument index, so that a caller who reads 0 afterwards knows that Invoke itself
     named argument 0. */
  UINT error = (UINT)-1;
  HRESULT status;
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  /* Invoke may leave the structure untouched. With zeros in it the three SysFreeString calls below
     get null, which they accept, and otherwise they free the texts the callee handed over. */
  memset(&info, 0, sizeof info);
  /* Makes the result readable as VT_EMPTY even when the call fails. VariantInit frees nothing, so
     a caller that reuses a variant has to clear its old content first. */
  if (result != NULL) VariantInit(result);
  status = IDispatch_Invoke(d, id, &IID_NULL, 0x0409, flags, &params, result, &info, &error);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (argError != NULL) *argError = error;
  return status;
}

/* VARIANT_TRUE is -1, not 1, which is why the checks compare a True property read through GetLong
   with -1. */
static HRESULT PutBool(IDispatch* d, DISPID id, VARIANT_BOOL value) {
  VARIANT arg;
  VariantInit(&arg);
  V_VT(&arg) = VT_BOOL;
  V_BOOL(&arg) = value;
  return Call(d, id, DISPATCH_PROPERTYPUT, &arg, 1, NULL, NULL);
}

/* The BSTR stays the caller's during the call, since Invoke does not take over its arguments;
   VariantClear frees it afterwards, whether the call succeeded or not. The status goes back
   unchecked, because some checks want a refusal. */
static HRESULT PutText(IDispatch* d, DISPID id, const wchar_t* value) {
  VARIANT arg;
  HRESULT status;
  VariantInit(&arg);
  V_VT(&arg) = VT_BSTR;
  V_BSTR(&arg) = SysAllocString(value);
  status = Call(d, id, DISPATCH_PROPERTYPUT, &arg, 1, NULL, NULL);
  VariantClear(&arg);
  return status;
}

/* A 32-bit integer owns no memory, so unlike PutText there is nothing to clear afterwards. */
static HRESULT PutLong(IDispatch* d, DISPID id, LONG value) {
  VARIANT arg;
  VariantInit(&arg);
  V_VT(&arg) = VT_I4;
  V_I4(&arg) = value;
  return Call(d, id, DISPATCH_PROPERTYPUT, &arg, 1, NULL, NULL);
}

/* The two odd return values stand for a failed call and a failed conversion; they differ from the
   values the checks expect, so either one makes a comparison fail. Booleans come out as -1 or 0.
   The conversion works in place and frees a text result on the way. */
static LONG GetLong(IDispatch* d, DISPID id) {
  VARIANT result;
  if (FAILED(Call(d, id, DISPATCH_PROPERTYGET, NULL, 0, &result, NULL))) return -99999;
  if (FAILED(VariantChangeType(&result, &result, 0, VT_I4))) return -99998;
  return V_I4(&result);
}

/* Evaluates line by reference; stores the changed line in changed (caller frees). */
static BSTR EvaluateByReference(IDispatch* d, const wchar_t* line, BSTR* changed, HRESULT* status) {
  VARIANT arg, result;
  BSTR text = SysAllocString(line);
  VariantInit(&arg);
  /* The variant holds the address of the local text and not the text itself, so the callee can
     free the BSTR and put another in its place. Whatever text holds after the call is what the
     caller has to free; the variant must not be cleared for that purpose. */
  V_VT(&arg) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&arg) = &text;
  *status = Call(d, 0x60030034, DISPATCH_METHOD, &arg, 1, &result, NULL);
  *changed = text;
  /* The BSTR passes to the caller, who frees it along with *changed. After a failed call the type
     is still VT_EMPTY from Call, and NULL is returned. */
  return V_VT(&result) == VT_BSTR ? V_BSTR(&result) : NULL;
}

/* ---- a property-changed sink that counts ---- */

typedef struct Sink {
  /* Must stay the first member: the methods cast the interface pointer straight to Sink. */
  IPropertyNotifySink iface;
  /* Counted only to be compared: after Unadvise it must be back at 1, the client's own reference. */
  LONG refs;
  int count;
  /* Holds the identifiers of the first 16 notifications in the order of arrival; later ones are
     only counted. */
  DISPID last[16];
} Sink;

/* Answers just IUnknown and the notification interface, with the same pointer for both. A refusal
   sets *out to null, as COM requires. */
static HRESULT STDMETHODCALLTYPE SinkQuery(IPropertyNotifySink* self, REFIID iid, void** out) {
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IPropertyNotifySink)) {
    *out = self;
    IPropertyNotifySink_AddRef(self);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE SinkAddRef(IPropertyNotifySink* self) { return (ULONG)InterlockedIncrement(&((Sink*)self)->refs); }
/* Nothing is freed at zero, since the sink lives on the stack of CheckNotifications. The
   connection therefore has to be ended before that function returns. */
static ULONG STDMETHODCALLTYPE SinkRelease(IPropertyNotifySink* self) { return (ULONG)InterlockedDecrement(&((Sink*)self)->refs); }
/* The bound is tested before storing and the count rises regardless, so a flood of notifications
   shows as a wrong count and does not write past the array. */
static HRESULT STDMETHODCALLTYPE SinkOnChanged(IPropertyNotifySink* self, DISPID id) {
  Sink* sink = (Sink*)self;
  if (sink->count < 16) sink->last[sink->count] = id;
  ++sink->count;
  return S_OK;
}
/* S_OK allows the change. No check relies on this being called. */
static HRESULT STDMETHODCALLTYPE SinkOnRequestEdit(IPropertyNotifySink* self, DISPID id) {
  (void)self;
  (void)id;
  return S_OK;
}
/* The order is that of the interface's own vtable: the three IUnknown methods, then OnChanged,
   then OnRequestEdit. The runtime and the control call by position. */
static IPropertyNotifySinkVtbl SinkVtbl = {SinkQuery, SinkAddRef, SinkRelease, SinkOnChanged, SinkOnRequestEdit};

/* ---- a property bag of the client's own: exact (case-sensitive) names ---- */

typedef struct Bag {
  /* First member, for the same reason as in Sink: the bag methods cast the interface pointer to
     Bag. */
  IPropertyBag iface;
  /* Lies behind iface, so a pointer to it is not a pointer to the Bag; BagOfListing subtracts the
     offset. */
  IPropertyBag2 listing; /* offered only when Listed is set */
  int Listed;
  LONG refs;
  int count;
  /* Room for 31 code units and the final zero; the names the checks use are shorter. */
  wchar_t names[8][32];
  VARIANT values[8];
  int reads;
} Bag;

/* The listing methods come here too, so both faces give the same IUnknown pointer and share one
   count, and a holder of either sees one object. */
static HRESULT STDMETHODCALLTYPE BagQuery(IPropertyBag* self, REFIID iid, void** out) {
  Bag* bag = (Bag*)self;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IPropertyBag)) {
    *out = self;
    IPropertyBag_AddRef(self);
    return S_OK;
  }
  /* With Listed at 0 the bag appears to be a plain IPropertyBag, and a control can do no more than
     ask for exact names. Setting it to 1 between two loads lets CheckPersistence try both ways on
     the same entries. */
  if (bag->Listed && IsEqualIID(iid, &IID_IPropertyBag2)) {
    *out = &bag->listing;
    IPropertyBag_AddRef(self);
    return S_OK;
  }
  *out = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE BagAddRef(IPropertyBag* self) { return (ULONG)InterlockedIncrement(&((Bag*)self)->refs); }
/* As with the sink, reaching zero frees nothing: the bag is a local variable of the check that
   uses it. */
static ULONG STDMETHODCALLTYPE BagRelease(IPropertyBag* self) { return (ULONG)InterlockedDecrement(&((Bag*)self)->refs); }
/* The value comes back in the type in which it was stored, whatever type the reader put into the
   variant, so converting is left to the control. That is how the text "2.5" or a 16-bit 0 reaches
   it. With duplicate names the first entry wins, and an unknown name gives E_INVALIDARG. */
static HRESULT STDMETHODCALLTYPE BagRead(IPropertyBag* self, LPCOLESTR name, VARIANT* value, IErrorLog* log) {
  Bag* bag = (Bag*)self;
  int i;
  (void)log;
  ++bag->reads;
  for (i = 0; i < bag->count; ++i) {
    if (wcscmp(bag->names[i], name) == 0) return VariantCopy(value, &bag->values[i]);
  }
  return E_INVALIDARG;
}
/* Appends without looking for an equal name, and stores a copy, so the writer keeps its own value
   and has to clear it. The ninth entry is refused. */
static HRESULT STDMETHODCALLTYPE BagWrite(IPropertyBag* self, LPCOLESTR name, VARIANT* value) {
  Bag* bag = (Bag*)self;
  if (bag->count == 8) return E_OUTOFMEMORY;
  /* At most 31 units are copied and a shorter name is padded with zeros. Index 31 is not written
     here and keeps its zero from BagInit, so the name stays terminated. */
  wcsncpy(bag->names[bag->count], name, 31);
  /* VariantCopy clears its destination before it copies, so the slot must hold a valid variant
     first. */
  VariantInit(&bag->values[bag->count]);
  VariantCopy(&bag->values[bag->count], value);
  ++bag->count;
  return S_OK;
}
static IPropertyBagVtbl BagVtbl = {BagQuery, BagAddRef, BagRelease, BagRead, BagWrite};

/* The listing face: the bag's names as they are stored, and reading by those names. */
static Bag* BagOfListing(IPropertyBag2* self) { return (Bag*)((char*)self - offsetof(Bag, listing)); }
/* Goes through the bag's own query, so the way from the listing face back to IPropertyBag works,
   and Listed is honoured here as well. */
static HRESULT STDMETHODCALLTYPE ListQuery(IPropertyBag2* self, REFIID iid, void** out) {
  return BagQuery(&BagOfListing(self)->iface, iid, out);
}
static ULONG STDMETHODCALLTYPE ListAddRef(IPropertyBag2* self) { return BagAddRef(&BagOfListing(self)->iface); }
static ULONG STDMETHODCALLTYPE ListRelease(IPropertyBag2* self) { return BagRelease(&BagOfListing(self)->iface); }
/* The overall status is S_OK even when a name is unknown; the outcome of each entry is in errors,
   and the value of an entry that was not found stays VT_EMPTY. The names must match exactly here
   too: a reader gets any letter case right by taking the stored spelling from ListInfo first. */
static HRESULT STDMETHODCALLTYPE ListRead(IPropertyBag2* self, ULONG count, PROPBAG2* properties, IErrorLog* log,
                                          VARIANT* values, HRESULT* errors) {
  ULONG i;
  for (i = 0; i < count; ++i) {
    VariantInit(&values[i]);
    errors[i] = BagRead(&BagOfListing(self)->iface, properties[i].pstrName, &values[i], log);
  }
  return S_OK;
}
/* Writing goes through IPropertyBag only; Save is checked with Listed at 0, when this face is not
   offered. */
static HRESULT STDMETHODCALLTYPE ListWrite(IPropertyBag2* self, ULONG count, PROPBAG2* properties, VARIANT* values) {
  (void)self;
  (void)count;
  (void)properties;
  (void)values;
  return E_NOTIMPL;
}
static HRESULT STDMETHODCALLTYPE ListCount(IPropertyBag2* self, ULONG* count) {
  *count = (ULONG)BagOfListing(self)->count;
  return S_OK;
}
/* Describes up to count entries from index first on and reports in *given how many it filled. With
   three entries, first 1 and count 5 it fills two and gives 2; a first beyond the end gives 0. */
static HRESULT STDMETHODCALLTYPE ListInfo(IPropertyBag2* self, ULONG first, ULONG count, PROPBAG2* properties,
                                          ULONG* given) {
  Bag* bag = BagOfListing(self);
  ULONG i;
  for (i = 0; i < count && first + i < (ULONG)bag->count; ++i) {
    /* The final zero counts: "errorShowEnabled" has 16 letters, so 17 units or 34 bytes. */
    size_t size = (wcslen(bag->names[first + i]) + 1) * sizeof(wchar_t);
    memset(&properties[i], 0, sizeof properties[i]);
    properties[i].vt = V_VT(&bag->values[first + i]);
    /* The block comes from the COM task allocator because the caller of GetPropertyInfo owns the
       name and frees it with CoTaskMemFree. */
    properties[i].pstrName = (LPOLESTR)CoTaskMemAlloc(size);
    memcpy(properties[i].pstrName, bag->names[first + i], size);
  }
  *given = i;
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE ListLoadObject(IPropertyBag2* self, LPCOLESTR name, DWORD hint, IUnknown* object,
                                                IErrorLog* log) {
  (void)self;
  (void)name;
  (void)hint;
  (void)object;
  (void)log;
  return E_NOTIMPL;
}
/* In the order of IPropertyBag2's vtable: IUnknown, then Read, Write, CountProperties,
   GetPropertyInfo and LoadObject. */
static IPropertyBag2Vtbl ListVtbl = {ListQuery, ListAddRef, ListRelease, ListRead, ListWrite, ListCount, ListInfo, ListLoadObject};

/* Call it once before the first use. The zeros give empty variants, terminated names and Listed at
   0; the count of 1 is the client's own reference. */
static void BagInit(Bag* bag) {
  memset(bag, 0, sizeof *bag);
  bag->iface.lpVtbl = &BagVtbl;
  bag->listing.lpVtbl = &ListVtbl;
  bag->refs = 1;
}

/* Frees the values and empties the bag for the next round. The vtables, the reference count and
   Listed stay, so CheckPersistence can go on using the bag without another BagInit. */
static void BagClear(Bag* bag) {
  int i;
  for (i = 0; i < bag->count; ++i) VariantClear(&bag->values[i]);
  bag->count = 0;
}

static void BagPut(Bag* bag, const wchar_t* name, VARIANT* value) { BagWrite(&bag->iface, name, value); }

/* ---- the checks ---- */

static IDispatch* Create(void) {
  /* Both programmatic identifiers are looked up, the plain one and the one with the version, since
     registration writes a separate key for each. */
  CLSID clsid;
  IDispatch* d = NULL;
  HRESULT status = CLSIDFromProgID(L"Numbrelkit.Numbrel", &clsid);
  CheckStatus(status, S_OK, "CLSIDFromProgID(\"Numbrelkit.Numbrel\")");
  Check(IsEqualCLSID(&clsid, &CLSID_Numbrel), "the identifier names the class of the type library");
  CheckStatus(CLSIDFromProgID(L"Numbrelkit.Numbrel.1", &clsid), S_OK, "CLSIDFromProgID(\"Numbrelkit.Numbrel.1\")");
  /* Created by class identifier, so a broken programmatic identifier fails its own check above
     without stopping the rest. The class is registered with the threading model Apartment: from
     the multithreaded apartment this gives a proxy, and from the single-threaded one the object
     itself. */
  status = CoCreateInstance(&CLSID_Numbrel, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&d);
  CheckStatus(status, S_OK, "CoCreateInstance(IDispatch)");
  return d;
}

/* The identifiers are written out as numbers on purpose of comparison: the other checks and
   late-bound callers use them directly, so a renumbered type library has to fail here. The last
   row repeats a member in lower case, because names in Automation ignore letter case. */
static void CheckNames(IDispatch* d) {
  static const struct {
    const wchar_t* Name;
    DISPID Id;
  } members[] = {
      {L"ClearVarList", 0x60030031},   {L"GetVariableValue", 0x60030032}, {L"GetExpressionValue", 0x60030034},
      {L"ShowAbout", 0x60030035},      {L"ErrorShowEnabled", 0x68030005}, {L"NumericalResult", 0x68030004},
      {L"VarsList", 0x68030003},       {L"ErrorCaptured", 0x68030002},    {L"ErrorNumber", 0x68030001},
      {L"ErrorWindowCaption", 0x68030000}, {L"ApproximateBit", 0x68030036}, {L"getexpressionvalue", 0x60030034},
  };
  size_t i;
  int all = 1;
  for (i = 0; i < sizeof members / sizeof members[0]; ++i) {
    LPOLESTR name = (LPOLESTR)members[i].Name;
    DISPID id = 0;
    HRESULT status = IDispatch_GetIDsOfNames(d, &IID_NULL, &name, 1, 0x0409, &id);
    /* Prints the row that differs before the single verdict for the whole table, so that a failure
       can be traced to its member. */
    if (status != S_OK || id != members[i].Id) {
      printf("     %ls gave 0x%08lX, id 0x%08lX\n", members[i].Name, (unsigned long)status, (unsigned long)id);
      all = 0;
    }
  }
  Check(all, "GetIDsOfNames gives the fixed dispatch identifiers (letter case ignored)");
  {
    /* The first name is the member and those after it are its parameters, for which the
       identifiers are positions. Exp is the only parameter, so its identifier is 0, the number
       CheckDispatch uses for its named argument. */
    LPOLESTR names[2] = {(LPOLESTR)L"GetExpressionValue", (LPOLESTR)L"Exp"};
    DISPID ids[2] = {0, 0};
    HRESULT status = IDispatch_GetIDsOfNames(d, &IID_NULL, names, 2, 0x0409, ids);
    Check(status == S_OK && ids[0] == 0x60030034 && ids[1] == 0, "GetIDsOfNames names the parameter Exp (position 0)");
  }
  {
    LPOLESTR name = (LPOLESTR)L"NoSuchMember";
    DISPID id = 0;
    CheckStatus(IDispatch_GetIDsOfNames(d, &IID_NULL, &name, 1, 0x0409, &id), DISP_E_UNKNOWNNAME,
                "GetIDsOfNames of an unknown name");
  }
}

static void CheckDispatch(IDispatch* d) {
  BSTR changed = NULL, result;
  HRESULT status;
  VARIANT arg, out;
  UINT argError = 0;

  Check(GetLong(d, 0x68030005) == -1, "a new instance shows error boxes (ErrorShowEnabled True)");
  Check(GetLong(d, 0x68030036) == -1, "a new instance has ApproximateBit -1");
  /* From here on errors are provoked deliberately. With boxes enabled an evaluation that fails
     would open a modal message box and the run would stand still. */
  CheckStatus(PutBool(d, 0x68030005, VARIANT_FALSE), S_OK, "ErrorShowEnabled = False by dispatch");

  /* Two things happen to the text: full-width characters become plain ones, and everything from
     the apostrophe on is dropped. The space before the apostrophe stays, so "1+2 " comes back and
     not "1+2". */
  result = EvaluateByReference(d, L"\xFF11\xFF0B\xFF12 '\x6CE8", &changed, &status);
  CheckStatus(status, S_OK, "Invoke GetExpressionValue with VT_BSTR|VT_BYREF");
  Check(SameText(result, L"3"), "full-width 1+2 with a comment gives 3");
  Check(SameText(changed, L"1+2 "), "the text passed by reference comes back as \"1+2 \"");
  SysFreeString(result);
  SysFreeString(changed);

  /* by value: the caller's text stays */
  VariantInit(&arg);
  V_VT(&arg) = VT_BSTR;
  /* The same kind of line without VT_BYREF: the control has no place to write a changed text to,
     so the variant must still hold the full-width characters and the comment after the call. */
  V_BSTR(&arg) = SysAllocString(L"\xFF12*\xFF13 'x");
  status = Call(d, 0x60030034, DISPATCH_METHOD, &arg, 1, &out, NULL);
  Check(status == S_OK && V_VT(&out) == VT_BSTR && SameText(V_BSTR(&out), L"6"), "by value: the result is 6");
  Check(SameText(V_BSTR(&arg), L"\xFF12*\xFF13 'x"), "by value: the caller's text is kept");
  VariantClear(&arg);
  VariantClear(&out);

  /* named argument Exp */
  {
    DISPID named = 0;
    BSTR text = SysAllocString(L"a=7");
    /* One argument, and it is named: identifier 0 is the position of Exp that GetIDsOfNames gives.
       The call bypasses Call because that helper names an argument only for a property put. */
    DISPPARAMS params = {&arg, &named, 1, 1};
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&arg) = &text;
    /* Evaluating a=7 also leaves the variable a in the instance; CheckVtable later expects it in
       the list of variables. */
    status = IDispatch_Invoke(d, 0x60030034, &IID_NULL, 0x0409, DISPATCH_METHOD, &params, &out, NULL, NULL);
    Check(status == S_OK && V_VT(&out) == VT_BSTR && SameText(V_BSTR(&out), L"7"), "a named argument Exp is accepted");
    VariantClear(&out);
    SysFreeString(text);
  }

  /* the wrong calls */
  status = Call(d, 0x60030034, DISPATCH_METHOD, NULL, 0, &out, NULL);
  CheckStatus(status, DISP_E_BADPARAMCOUNT, "GetExpressionValue without its argument");
  {
    /* The types do not suit a text parameter either, but the count has to be judged first, so the
       expected status is the one for the count. */
    VARIANT two[2];
    VariantInit(&two[0]);
    VariantInit(&two[1]);
    V_VT(&two[0]) = VT_I4;
    V_VT(&two[1]) = VT_I4;
    CheckStatus(Call(d, 0x60030032, DISPATCH_METHOD, two, 2, &out, NULL), DISP_E_BADPARAMCOUNT,
                "GetVariableValue with two arguments");
  }
  VariantInit(&arg);
  V_VT(&arg) = VT_BSTR;
  V_BSTR(&arg) = SysAllocString(L"no number");
  /* This put goes through Call directly because PutText gives no access to the argument index. */
  status = Call(d, 0x68030036, DISPATCH_PROPERTYPUT, &arg, 1, NULL, &argError);
  CheckStatus(status, DISP_E_TYPEMISMATCH, "ApproximateBit = \"no number\"");
  Check(argError == 0, "the type mismatch names argument 0");
  VariantClear(&arg);
  VariantInit(&arg);
  V_VT(&arg) = VT_UNKNOWN;
  /* A null object pointer is enough: the type alone cannot become a text, and there is no
     reference to give back. The variant is used once more below, in the attempt to set
     NumericalResult. */
  V_UNKNOWN(&arg) = NULL;
  CheckStatus(Call(d, 0x60030032, DISPATCH_METHOD, &arg, 1, &out, NULL), DISP_E_TYPEMISMATCH,
              "GetVariableValue of an object");
  CheckStatus(Call(d, 0x12345, DISPATCH_METHOD, NULL, 0, &out, NULL), DISP_E_MEMBERNOTFOUND, "an unknown identifier");
  /* The identifier exists, but only for reading, so a put has to be answered like an unknown
     member and not like a wrong argument. */
  CheckStatus(Call(d, 0x68030004, DISPATCH_PROPERTYPUT, &arg, 1, NULL, NULL), DISP_E_MEMBERNOTFOUND,
              "NumericalResult cannot be set");
  {
    DISPPARAMS none = {NULL, NULL, 0, 0};
    /* The interface identifier of Invoke is reserved and has to be IID_NULL; anything else is
       refused before the member is called. */
    CheckStatus(IDispatch_Invoke(d, 0x60030031, &IID_IUnknown, 0, DISPATCH_METHOD, &none, NULL, NULL, NULL),
                DISP_E_UNKNOWNINTERFACE, "Invoke with an interface identifier other than IID_NULL");
  }
  /* a put through DISPATCH_PROPERTYPUT with a numeric text is converted */
  CheckStatus(PutText(d, 0x68030036, L"3"), S_OK, "ApproximateBit = \"3\" (converted)");
  Check(GetLong(d, 0x68030036) == 3, "ApproximateBit reads 3");
  /* Back to the value of a new instance, since a limit on decimal places would change how later
     results are written. */
  CheckStatus(PutLong(d, 0x68030036, -1), S_OK, "ApproximateBit = -1");
}

/* Calls the same members straight through the vtable, with plain types and no variants. It needs
   the variable a that CheckDispatch left behind, so it has to run after it and on the same
   instance. */
static void CheckVtable(IDispatch* d) {
  _Numbrel* n = NULL;
  BSTR exp, result = NULL;
  VARIANT_BOOL flag = 0;
  short number = 0;
  double value = 0;
  LONG places = 0;
  HRESULT status = IDispatch_QueryInterface(d, &IID__Numbrel, (void**)&n);
  CheckStatus(status, S_OK, "QueryInterface(_Numbrel)");
  if (n == NULL) return;
  /* Repeated here so that the division by zero below shows no box, whatever ran before. */
  _Numbrel_put_ErrorShowEnabled(n, VARIANT_FALSE);
  exp = SysAllocString(L"x=2^10 'c");
  /* The BSTR goes in by address and may be replaced, so exp has to be freed or reassigned through
     the same variable afterwards. */
  status = _Numbrel_GetExpressionValue(n, &exp, &result);
  Check(status == S_OK && SameText(result, L"1024") && SameText(exp, L"x=2^10 "), "vtable GetExpressionValue");
  SysFreeString(result);
  _Numbrel_get_NumericalResult(n, &value);
  Check(value == 1024.0, "vtable NumericalResult 1024");
  _Numbrel_get_VarsList(n, &result);
  /* Both variables, a from CheckDispatch and x from the line above, each with its value. The order
     and the exact white space are part of the check. */
  Check(SameText(result, L"a\t=\t 7\r\nx\t=\t 1024\r\n"), "vtable VarsList");
  SysFreeString(result);
  {
    BSTR name = SysAllocString(L" x ");
    _Numbrel_GetVariableValue(n, name, &result);
    SysFreeString(name);
  }
  Check(SameText(result, L"1024"), "vtable GetVariableValue(\" x \")");
  SysFreeString(result);
  _Numbrel_get_ErrorCaptured(n, &flag);
  _Numbrel_get_ErrorNumber(n, &number);
  /* -1 means that there was no error; 0 is a real error number, as the next evaluation shows. */
  Check(flag == VARIANT_FALSE && number == -1, "no error: ErrorCaptured False, ErrorNumber -1");
  SysFreeString(exp);
  /* One line with more than one thing wrong in it: the result is the text "Error", and ErrorNumber
     must report the last error found, here 0. */
  exp = SysAllocString(L"1/0+3=4");
  _Numbrel_GetExpressionValue(n, &exp, &result);
  _Numbrel_get_ErrorCaptured(n, &flag);
  _Numbrel_get_ErrorNumber(n, &number);
  Check(SameText(result, L"Error") && flag == VARIANT_TRUE && number == 0, "1/0+3=4: Error, ErrorNumber 0 (the last)");
  SysFreeString(result);
  SysFreeString(exp);
  {
    BSTR blank = SysAllocString(L"   ");
    _Numbrel_put_ErrorWindowCaption(n, blank);
    SysFreeString(blank);
  }
  _Numbrel_get_ErrorWindowCaption(n, &result);
  /* The built-in caption that replaces blanks has no square brackets, unlike the caption of a new
     instance in CheckFreshLoads. */
  Check(SameText(result, L"\x4E91\x821F\x8868\x8FBE\x5F0F\x6C42\x503C\x63A7\x4EF6\x53D1\x73B0\x9519\x8BEF\xFF1A("),
        "a blank caption becomes the built-in one");
  SysFreeString(result);
  _Numbrel_put_ApproximateBit(n, 2);
  exp = SysAllocString(L"14/3");
  _Numbrel_GetExpressionValue(n, &exp, &result);
  /* 14/3 is 4.666..., which two decimal places round to 4.67. */
  Check(SameText(result, L"4.67"), "ApproximateBit 2: 14/3 gives 4.67");
  SysFreeString(result);
  SysFreeString(exp);
  _Numbrel_get_ApproximateBit(n, &places);
  Check(places == 2, "vtable ApproximateBit 2");
  /* Both settings that would show in later checks are undone: the number of places and the list of
     variables. */
  _Numbrel_put_ApproximateBit(n, -1);
  _Numbrel_ClearVarList(n);
  {
    BSTR name = SysAllocString(L"x");
    _Numbrel_GetVariableValue(n, name, &result);
    SysFreeString(name);
  }
  Check(SameText(result, L""), "after ClearVarList x is unknown");
  SysFreeString(result);
  /* Across apartments the marshaling refuses the null reference before the control sees it. */
  CheckStatus(_Numbrel_GetExpressionValue(n, NULL, &result), multithreaded ? HRESULT_FROM_WIN32(RPC_X_NULL_REF_POINTER) : E_POINTER,
              "vtable GetExpressionValue(NULL)");
  _Numbrel_Release(n);
}

/* Counts the notifications of a known series of setters. The sink is on the stack, so Advise and
   Unadvise have to stay paired within this function. */
static void CheckNotifications(IDispatch* d) {
  IConnectionPointContainer* container = NULL;
  IConnectionPoint* point = NULL;
  Sink sink;
  DWORD cookie = 0;
  HRESULT status = IDispatch_QueryInterface(d, &IID_IConnectionPointContainer, (void**)&container);
  CheckStatus(status, S_OK, "QueryInterface(IConnectionPointContainer)");
  if (container == NULL) return;
  /* The event interface has no members, but a container still looks for its connection point, so
     the point has to exist. The reference is given back at once. */
  CheckStatus(IConnectionPointContainer_FindConnectionPoint(container, &DIID___Numbrel, &point), S_OK,
              "the event point __Numbrel exists");
  if (point != NULL) IConnectionPoint_Release(point);
  point = NULL;
  status = IConnectionPointContainer_FindConnectionPoint(container, &IID_IPropertyNotifySink, &point);
  CheckStatus(status, S_OK, "the IPropertyNotifySink point exists");
  memset(&sink, 0, sizeof sink);
  sink.iface.lpVtbl = &SinkVtbl;
  sink.refs = 1;
  if (point != NULL) {
    /* The control queries the sink for the interface it needs and keeps a reference, which is why
       refs is compared again after Unadvise. */
    CheckStatus(IConnectionPoint_Advise(point, (IUnknown*)&sink.iface, &cookie), S_OK, "Advise");
    PutBool(d, 0x68030005, VARIANT_FALSE);
    PutBool(d, 0x68030005, VARIANT_FALSE);
    PutText(d, 0x68030000, L"c");
    PutLong(d, 0x68030036, -1);
    PutText(d, 0x68030036, L"no number"); /* refused: no notification */
    GetLong(d, 0x68030036);
    /* Five puts and one read lead to four notifications: the second False counts although nothing
       changed, while the refused text and the read do not. */
    Check(sink.count == 4, "one OnChanged per successful setter, also when the value is unchanged");
    Check(sink.last[0] == 0x68030005 && sink.last[1] == 0x68030005 && sink.last[2] == 0x68030000 &&
              sink.last[3] == 0x68030036,
          "OnChanged carries the property's dispatch identifier");
    CheckStatus(IConnectionPoint_Unadvise(point, cookie), S_OK, "Unadvise");
    /* A count above 1 would mean that the control still points to a sink that is gone as soon as
       this function returns. */
    Check(sink.refs == 1, "the control gave back its references to the sink");
    CheckStatus(IConnectionPoint_Unadvise(point, cookie), CONNECT_E_NOCONNECTION, "Unadvise twice");
    IConnectionPoint_Release(point);
  }
  IConnectionPointContainer_Release(container);
}

/* The bag goes through several rounds, and each expects some settings to be as the round before
   left them. Moving or removing a round changes what the later ones have to find. */
static void CheckPersistence(IDispatch* d) {
  IPersistPropertyBag* persist = NULL;
  IOleObject* ole = NULL;
  Bag bag;
  VARIANT value;
  HRESULT status = IDispatch_QueryInterface(d, &IID_IPersistPropertyBag, (void**)&persist);
  CheckStatus(status, S_OK, "QueryInterface(IPersistPropertyBag)");
  if (persist == NULL) return;
  /* Three values that differ from those of a new instance, so that saving them cannot be confused
     with saving defaults. The spaces around the caption have to survive. */
  PutBool(d, 0x68030005, VARIANT_FALSE);
  PutText(d, 0x68030000, L" \x6807\x9898 ");
  PutLong(d, 0x68030036, 30);
  BagInit(&bag);
  CheckStatus(IPersistPropertyBag_Save(persist, &bag.iface, TRUE, TRUE), S_OK, "Save into a property bag");
  /* The order of the entries is checked as well as their names, by position in the bag; the
     positions are used again for the types and values that follow. */
  Check(bag.count == 5 && wcscmp(bag.names[0], L"ExtentX") == 0 && wcscmp(bag.names[1], L"ExtentY") == 0 &&
            wcscmp(bag.names[2], L"ErrorShowEnabled") == 0 && wcscmp(bag.names[3], L"ErrorWindowCaption") == 0 &&
            wcscmp(bag.names[4], L"ApproximateBit") == 0,
        "saved entries: ExtentX, ExtentY, ErrorShowEnabled, ErrorWindowCaption, ApproximateBit");
  /* 1164 HIMETRIC is 44 pixels at 96 dots per inch: 44 * 2540 / 96 = 1164.2. CheckFace draws into
     a square of the same 44 pixels. */
  Check(V_VT(&bag.values[2]) == VT_BOOL && V_BOOL(&bag.values[2]) == VARIANT_FALSE && V_VT(&bag.values[3]) == VT_BSTR &&
            wcscmp(V_BSTR(&bag.values[3]), L" \x6807\x9898 ") == 0 && V_VT(&bag.values[4]) == VT_I4 &&
            V_I4(&bag.values[4]) == 30 && V_VT(&bag.values[0]) == VT_I4 && V_I4(&bag.values[0]) == 1164,
        "saved types and values: Boolean, text with its spaces, 32-bit integer 30, extent 1164");
  BagClear(&bag);
  if (multithreaded) {
    /* wine's marshaling of IPropertyBag::Read supports no value type, so a bag in another
     * apartment cannot be read; loading is checked in the single-threaded apartment. */
    printf("note loading from a bag in another apartment is not checked (wine cannot marshal IPropertyBag::Read)\n");
    /* Skips the loading rounds but not what comes after the label, where ApproximateBit is reset
       and the interface is released. */
    goto extent;
  }

  /* lower-case names, no ApproximateBit, an unconvertible ErrorShowEnabled */
  VariantInit(&value);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(L"\x63D0\x793A");
  BagPut(&bag, L"errorwindowcaption", &value);
  /* The bag holds its own copy, so the client's text can go now and the variant be used for the
     next entry. */
  VariantClear(&value);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(L"maybe");
  BagPut(&bag, L"errorshowenabled", &value);
  VariantClear(&value);
  /* A value that is neither the default nor in the bag, so that finding 5 after the load proves
     that the setting was left alone. */
  PutLong(d, 0x68030036, 5);
  CheckStatus(IPersistPropertyBag_Load(persist, &bag.iface, NULL), S_OK, "Load from a bag with lower-case names");
  {
    VARIANT caption;
    Call(d, 0x68030000, DISPATCH_PROPERTYGET, NULL, 0, &caption, NULL);
    Check(V_VT(&caption) == VT_BSTR && wcscmp(V_BSTR(&caption), L"\x63D0\x793A") == 0,
          "the lower-case caption entry is read");
    VariantClear(&caption);
  }
  /* "maybe" cannot become a Boolean. The load as a whole still succeeds and only this entry is
     passed over. */
  Check(GetLong(d, 0x68030005) == 0, "an unconvertible ErrorShowEnabled leaves False as it was");
  Check(GetLong(d, 0x68030036) == 5, "a missing ApproximateBit leaves 5 as it was");
  BagClear(&bag);

  /* mixed-case and number forms */
  V_VT(&value) = VT_BSTR;
  /* Two steps in one: the text becomes a number and the number is rounded to an integer. 2.5 lies
     halfway, and Automation rounds that to the even neighbour, so 2 and not 3. */
  V_BSTR(&value) = SysAllocString(L"2.5");
  BagPut(&bag, L"approximatebit", &value);
  VariantClear(&value);
  V_VT(&value) = VT_I2;
  V_I2(&value) = 0;
  BagPut(&bag, L"ErrorShowEnabled", &value);
  IPersistPropertyBag_Load(persist, &bag.iface, NULL);
  Check(GetLong(d, 0x68030036) == 2 && GetLong(d, 0x68030005) == 0,
        "\"2.5\" reads as ApproximateBit 2 (ties to even), a 16-bit 0 as False");
  BagClear(&bag);

  /* names in any letter case, found through the bag's list of names */
  V_VT(&value) = VT_I4;
  V_I4(&value) = 17;
  /* Neither the name as the control writes it nor its lower-case form, so a plain search by name
     cannot find this entry. */
  BagPut(&bag, L"APPROXIMATEbit", &value);
  V_VT(&value) = VT_BOOL;
  V_BOOL(&value) = VARIANT_FALSE;
  BagPut(&bag, L"errorShowEnabled", &value);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(L"Mixed");
  BagPut(&bag, L"ErrorWINDOWCaption", &value);
  VariantClear(&value);
  /* First with Listed at 0: the three entries are there but cannot be found. The check below
     therefore expects 2, False and the caption from the rounds before. */
  IPersistPropertyBag_Load(persist, &bag.iface, NULL);
  {
    VARIANT caption;
    Call(d, 0x68030000, DISPATCH_PROPERTYGET, NULL, 0, &caption, NULL);
    Check(GetLong(d, 0x68030036) == 2 && GetLong(d, 0x68030005) == 0 && V_VT(&caption) == VT_BSTR &&
              wcscmp(V_BSTR(&caption), L"\x63D0\x793A") == 0,
          "a bag that cannot list its names: mixed-case entries are not found (the settings stay as they were)");
    VariantClear(&caption);
  }
  /* The same bag, now with IPropertyBag2. The control can list the stored names and compare them
     without regard to case, so 17 and "Mixed" have to arrive. */
  bag.Listed = 1;
  IPersistPropertyBag_Load(persist, &bag.iface, NULL);
  {
    VARIANT caption;
    Call(d, 0x68030000, DISPATCH_PROPERTYGET, NULL, 0, &caption, NULL);
    Check(GetLong(d, 0x68030036) == 17 && GetLong(d, 0x68030005) == 0 && V_VT(&caption) == VT_BSTR &&
              wcscmp(V_BSTR(&caption), L"Mixed") == 0,
          "a bag that lists its names (IPropertyBag2): entries are found in any letter case");
    VariantClear(&caption);
  }
  bag.Listed = 0;
  BagClear(&bag);
/* The multithreaded run jumps here, so what follows must not depend on the loading rounds. */
extent:
  PutLong(d, 0x68030036, -1);
  IPersistPropertyBag_Release(persist);

  status = IDispatch_QueryInterface(d, &IID_IOleObject, (void**)&ole);
  CheckStatus(status, S_OK, "QueryInterface(IOleObject)");
  if (ole != NULL) {
    /* Neither side is the fixed one, so a control that accepted the new size would be noticed. */
    SIZEL size = {5000, 77};
    DWORD misc = 0;
    CheckStatus(IOleObject_SetExtent(ole, DVASPECT_CONTENT, &size), S_OK, "SetExtent(5000 x 77)");
    /* Cleared first, so that 1164 can only come from the control. */
    size.cx = size.cy = 0;
    IOleObject_GetExtent(ole, DVASPECT_CONTENT, &size);
    Check(size.cx == 1164 && size.cy == 1164, "the extent stays 1164 x 1164 HIMETRIC");
    IOleObject_GetMiscStatus(ole, DVASPECT_CONTENT, &misc);
    Check(misc == 0x20591, "GetMiscStatus gives 0x20591");
    IOleObject_Release(ole);
  }
  {
    IProvideClassInfo* info = NULL;
    ITypeInfo* type = NULL;
    TYPEATTR* attributes = NULL;
    /* The two calls below are guarded because info and type stay null when a step fails; the
       releases at the end test the same pointers. */
    IDispatch_QueryInterface(d, &IID_IProvideClassInfo, (void**)&info);
    Check(info != NULL && SUCCEEDED(IProvideClassInfo_GetClassInfo(info, &type)), "IProvideClassInfo gives the class");
    if (type != NULL && SUCCEEDED(ITypeInfo_GetTypeAttr(type, &attributes))) {
      /* The flag for "can be created" is a note in the type library for tools that read it.
         CoCreateInstance does not look at it, which is why Create succeeds all the same. */
      Check(IsEqualGUID(&attributes->guid, &CLSID_Numbrel) && attributes->typekind == TKIND_COCLASS &&
                (attributes->wTypeFlags & TYPEFLAG_FCONTROL) != 0 && (attributes->wTypeFlags & TYPEFLAG_FCANCREATE) == 0,
            "the class is flagged as a control and not creatable");
      ITypeInfo_ReleaseTypeAttr(type, attributes);
    }
    if (type != NULL) ITypeInfo_Release(type);
    if (info != NULL) IProvideClassInfo_Release(info);
  }
}

/* Compares and clears in one place, so a caller can use it inside a condition. A failed read
   counts as a different caption. */
static int CaptionIs(IDispatch* d, const wchar_t* expected) {
  VARIANT caption;
  int same;
  if (FAILED(Call(d, 0x68030000, DISPATCH_PROPERTYGET, NULL, 0, &caption, NULL))) return 0;
  same = V_VT(&caption) == VT_BSTR && SameText(V_BSTR(&caption), expected);
  VariantClear(&caption);
  return same;
}

/* A saved control as a container loads it: created, then loaded. Missing or unconvertible
 * entries leave False, an empty caption and 0; after InitNew they leave the new-instance
 * settings. */
static void CheckFreshLoads(void) {
  /* One row per way to load: what is in the bag, whether InitNew comes first, and the three
     settings expected afterwards. */
  typedef struct LoadCase {
    const char* What;
    int InitNewFirst;
    const wchar_t* ShowEnabledName; /* NULL: no entry */
    /* Looked at only when ShowEnabledName is given. */
    VARIANT_BOOL ShowEnabled;
    const wchar_t* Caption; /* NULL: no entry; read as lower-case "errorwindowcaption" */
    const wchar_t* PlacesText; /* NULL: no entry; read as lower-case "approximatebit" */
    LONG ExpectedShowEnabled;
    const wchar_t* ExpectedCaption;
    LONG ExpectedPlaces;
  } LoadCase;
  /* The first and the last row have the same empty bag and differ only in InitNew: without it the
     settings end as False, empty and 0, with it as True, the bracketed caption and -1. A container
     that loads without InitNew relies on the former. */
  static const LoadCase cases[] = {
      {"created then loaded, no entries: False, empty caption, 0", 0, NULL, 0, NULL, NULL, 0, L"", 0},
      {"created then loaded, only a lower-case caption: ErrorShowEnabled False, ApproximateBit 0", 0, NULL, 0,
       L"\x63D0\x793A", NULL, 0, L"\x63D0\x793A", 0},
      {"created then loaded, lower-case names: all three read", 0, L"errorshowenabled", VARIANT_TRUE, L"c", L"4", -1,
       L"c", 4},
      {"created then loaded, an unconvertible ApproximateBit: 0", 0, L"ErrorShowEnabled", VARIANT_TRUE, NULL,
       L"no number", -1, L"", 0},
      {"InitNew then loaded, no entries: the new-instance settings stay", 1, NULL, 0, NULL, NULL, -1,
       L"[\x4E91\x821F\x8868\x8FBE\x5F0F\x6C42\x503C\x63A7\x4EF6]\x53D1\x73B0\x9519\x8BEF\xFF1A(", -1},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const LoadCase* c = &cases[i];
    IDispatch* d = NULL;
    IPersistPropertyBag* persist = NULL;
    Bag bag;
    VARIANT value;
    /* A fresh instance for every row, since a setting put or loaded earlier would hide what an
       absent entry leads to. */
    HRESULT status = CoCreateInstance(&CLSID_Numbrel, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&d);
    if (FAILED(status) || d == NULL ||
        FAILED(IDispatch_QueryInterface(d, &IID_IPersistPropertyBag, (void**)&persist))) {
      /* The row's own text is reported as failed, so a creation that goes wrong does not look like
         a row that was left out. The other rows still run. */
      Check(0, c->What);
      if (d != NULL) IDispatch_Release(d);
      continue;
    }
    /* InitNew belongs to IPersistStreamInit, although the loading that follows uses the property
       bag; the control has to treat both as one state. */
    if (c->InitNewFirst) {
      IPersistStreamInit* init = NULL;
      if (SUCCEEDED(IDispatch_QueryInterface(d, &IID_IPersistStreamInit, (void**)&init))) {
        IPersistStreamInit_InitNew(init);
        IPersistStreamInit_Release(init);
      }
    }
    BagInit(&bag);
    VariantInit(&value);
    if (c->ShowEnabledName != NULL) {
      V_VT(&value) = VT_BOOL;
      V_BOOL(&value) = c->ShowEnabled;
      BagPut(&bag, c->ShowEnabledName, &value);
    }
    if (c->Caption != NULL) {
      V_VT(&value) = VT_BSTR;
      V_BSTR(&value) = SysAllocString(c->Caption);
      BagPut(&bag, L"errorwindowcaption", &value);
      VariantClear(&value);
    }
    /* The number goes in as text, so the row with "4" also covers the conversion, and the row with
       "no number" its failure, which has to give 0 and still let the load succeed. */
    if (c->PlacesText != NULL) {
      V_VT(&value) = VT_BSTR;
      V_BSTR(&value) = SysAllocString(c->PlacesText);
      BagPut(&bag, L"approximatebit", &value);
      VariantClear(&value);
    }
    status = IPersistPropertyBag_Load(persist, &bag.iface, NULL);
    Check(status == S_OK && GetLong(d, 0x68030005) == c->ExpectedShowEnabled && CaptionIs(d, c->ExpectedCaption) &&
              GetLong(d, 0x68030036) == c->ExpectedPlaces,
          c->What);
    BagClear(&bag);
    IPersistPropertyBag_Release(persist);
    IDispatch_Release(d);
  }
}

/* The design-time face drawn into a 44 by 44 bitmap: the bevel, the root sign, pi and e. */
static void CheckFace(IDispatch* d) {
  IViewObject2* view = NULL;
  BITMAPINFO info;
  void* bits = NULL;
  HDC dc;
  HBITMAP bitmap, old;
  /* The same size as the bitmap, so that one pixel of the face is one pixel of the array. */
  RECTL bounds = {0, 0, 44, 44};
  SIZEL size = {0, 0};
  HRESULT status = IDispatch_QueryInterface(d, &IID_IViewObject2, (void**)&view);
  CheckStatus(status, S_OK, "QueryInterface(IViewObject2)");
  if (view == NULL) return;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 44;
  info.bmiHeader.biHeight = -44; /* top row first */
  info.bmiHeader.biPlanes = 1;
  /* With 32 bits a row takes 44 * 4 = 176 bytes and needs no padding, which lets PIXEL compute the
     index as y * 44 + x. */
  info.bmiHeader.biBitCount = 32;
  dc = CreateCompatibleDC(NULL);
  bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  /* The bitmap that was selected before is kept, because it has to go back before ours can be
     deleted. */
  old = (HBITMAP)SelectObject(dc, bitmap);
  status = IViewObject2_Draw(view, DVASPECT_CONTENT, -1, NULL, NULL, NULL, dc, &bounds, NULL, NULL, 0);
  CheckStatus(status, S_OK, "IViewObject2::Draw of the face");
  /* GDI may still hold drawing calls in a batch. Reading the bits directly without this call could
     show the picture before they are carried out. */
  GdiFlush();
  if (bits != NULL) {
    const DWORD* pixels = (const DWORD*)bits;
/* The mask drops the top byte, which carries no colour in this format. What remains is red, green,
   blue from high to low, so 0xFF0000 is red. PIXEL(31, 26) reads index 26 * 44 + 31 = 1175. */
#define PIXEL(x, y) (pixels[(y) * 44 + (x)] & 0xFFFFFF)
    /* Single points stand for the parts of the picture: two opposite corners for the bevel, one
       for the ground, one in each letter and one on the inner shaded edge. Moving the drawing by a
       pixel can already fail them. */
    Check(PIXEL(0, 0) == 0xFFFFFF && PIXEL(43, 43) == 0x000000 && PIXEL(5, 5) == 0xC0C0C0 && PIXEL(18, 10) == 0xFF00FF &&
              PIXEL(31, 26) == 0xFF0000 && PIXEL(42, 20) == 0x808080,
          "the face: lit and shaded bevel, grey square, magenta pi, red e");
#undef PIXEL
  }
  IViewObject2_GetExtent(view, DVASPECT_CONTENT, -1, NULL, &size);
  Check(size.cx == 1164 && size.cy == 1164, "IViewObject2::GetExtent 1164 x 1164");
  /* Only the content aspect is drawn; a request for the icon has to be refused and not answered
     with the same picture. */
  CheckStatus(IViewObject2_Draw(view, DVASPECT_ICON, -1, NULL, NULL, NULL, dc, &bounds, NULL, NULL, 0), DV_E_DVASPECT,
              "Draw of another aspect");
  /* The order matters: a bitmap cannot be deleted while it is selected into a device context. */
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  IViewObject2_Release(view);
}

/* Saving into a stream and loading it back; InitNew gives the new-instance settings. */
static void CheckStream(IDispatch* d) {
  IPersistStreamInit* persist = NULL;
  IStream* stream = NULL;
  LARGE_INTEGER start;
  HRESULT status = IDispatch_QueryInterface(d, &IID_IPersistStreamInit, (void**)&persist);
  CheckStatus(status, S_OK, "QueryInterface(IPersistStreamInit)");
  if (persist == NULL) return;
  CheckStatus(IPersistStreamInit_InitNew(persist), S_OK, "InitNew");
  Check(GetLong(d, 0x68030005) == -1 && GetLong(d, 0x68030036) == -1, "InitNew: ErrorShowEnabled True, ApproximateBit -1");
  /* S_FALSE means unchanged and S_OK means changed, so the usual test for success would not tell
     the two apart. */
  CheckStatus(IPersistStreamInit_IsDirty(persist), S_FALSE, "not dirty after InitNew");
  /* All three settings get values that InitNew does not give, so the load below cannot pass by
     accident. */
  PutBool(d, 0x68030005, VARIANT_FALSE);
  PutLong(d, 0x68030036, 123);
  PutText(d, 0x68030000, L" \x6807 ");
  CheckStatus(IPersistStreamInit_IsDirty(persist), S_OK, "dirty after a setter");
  /* TRUE makes the stream own its memory, so the last Release frees both. */
  CreateStreamOnHGlobal(NULL, TRUE, &stream);
  CheckStatus(IPersistStreamInit_Save(persist, stream, TRUE), S_OK, "Save into a stream");
  CheckStatus(IPersistStreamInit_IsDirty(persist), S_FALSE, "not dirty after Save");
  /* Wipes the settings before loading, so that what is read afterwards must come from the stream
     and not from the setters above. */
  IPersistStreamInit_InitNew(persist);
  start.QuadPart = 0;
  /* Saving left the position at the end of the data; loading starts at the current position and
     would find nothing there. */
  IStream_Seek(stream, start, STREAM_SEEK_SET, NULL);
  CheckStatus(IPersistStreamInit_Load(persist, stream), S_OK, "Load from the stream");
  {
    VARIANT caption;
    Call(d, 0x68030000, DISPATCH_PROPERTYGET, NULL, 0, &caption, NULL);
    Check(GetLong(d, 0x68030005) == 0 && GetLong(d, 0x68030036) == 123 && V_VT(&caption) == VT_BSTR &&
              wcscmp(V_BSTR(&caption), L" \x6807 ") == 0,
          "the stream brings back all three settings");
    VariantClear(&caption);
  }
  IStream_Seek(stream, start, STREAM_SEEK_SET, NULL);
  /* Only the first four bytes are overwritten and the rest of the saved data stays, so the control
     has to recognize a foreign stream by its beginning. */
  IStream_Write(stream, "junk", 4, NULL);
  IStream_Seek(stream, start, STREAM_SEEK_SET, NULL);
  Check(FAILED(IPersistStreamInit_Load(persist, stream)), "a stream of another kind is refused");
  IStream_Release(stream);
  /* Places and boxes go back to what the other checks work with, since the loads and InitNew above
     changed both. */
  PutLong(d, 0x68030036, -1);
  PutBool(d, 0x68030005, VARIANT_FALSE);
  IPersistStreamInit_Release(persist);
}

static void CheckLibrary(void) {
  ITypeLib* library = NULL;
  TLIBATTR* attributes = NULL;
  ITypeInfo* type = NULL;
  TYPEATTR* typeAttributes = NULL;
  /* Looks the library up in the registry by identifier, version and locale, so this checks what
     registration wrote and not just what the control file contains. */
  HRESULT status = LoadRegTypeLib(&LIBID_Numbrelkit, 1, 1, 0x0409, &library);
  CheckStatus(status, S_OK, "the registered type library Numbrelkit 1.1, locale 1033, loads");
  if (library == NULL) return;
  if (SUCCEEDED(ITypeLib_GetLibAttr(library, &attributes))) {
    Check(attributes->wMajorVerNum == 1 && attributes->wMinorVerNum == 1 && attributes->lcid == 0x0409 &&
              (attributes->wLibFlags & LIBFLAG_FCONTROL) != 0,
          "the library is version 1.1, locale 1033, a library of controls");
    /* The attributes belong to the library and have to be given back before it is released. The
       same holds for the type attributes below. */
    ITypeLib_ReleaseTLibAttr(library, attributes);
  }
  if (SUCCEEDED(ITypeLib_GetTypeInfoOfGuid(library, &IID__Numbrel, &type)) &&
      SUCCEEDED(ITypeInfo_GetTypeAttr(type, &typeAttributes))) {
    /* The mask picks the three flags and the comparison wants all of them; other flags may be set
       as well. */
    Check((typeAttributes->wTypeFlags & (TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE)) ==
              (TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE),
          "_Numbrel is hidden, dual, not extensible");
    ITypeInfo_ReleaseTypeAttr(type, typeAttributes);
    {
      /* The vtable half of the dual interface. */
      HREFTYPE half = 0;
      ITypeInfo* vtable = NULL;
      /* For a dual interface the index -1 leads from the dispatch description to its vtable half,
         where the functions can be counted without those of IDispatch. */
      if (SUCCEEDED(ITypeInfo_GetRefTypeOfImplType(type, (UINT)-1, &half)) &&
          SUCCEEDED(ITypeInfo_GetRefTypeInfo(type, half, &vtable)) &&
          SUCCEEDED(ITypeInfo_GetTypeAttr(vtable, &typeAttributes))) {
        /* Fourteen is four methods, four read-only properties and three properties that count
           twice, once to read and once to write: 4 + 4 + 6. */
        Check(typeAttributes->typekind == TKIND_INTERFACE && typeAttributes->cFuncs == 14 &&
                  (typeAttributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0,
              "its vtable half has the fourteen members and is OLE Automation compatible");
        ITypeInfo_ReleaseTypeAttr(vtable, typeAttributes);
      }
      if (vtable != NULL) ITypeInfo_Release(vtable);
    }
  }
  if (type != NULL) ITypeInfo_Release(type);
  /* Cleared so that a failed lookup below does not release the first description a second time. */
  type = NULL;
  if (SUCCEEDED(ITypeLib_GetTypeInfoOfGuid(library, &DIID___Numbrel, &type)) &&
      SUCCEEDED(ITypeInfo_GetTypeAttr(type, &typeAttributes))) {
    Check(typeAttributes->typekind == TKIND_DISPATCH && typeAttributes->cFuncs == 0 &&
              (typeAttributes->wTypeFlags & (TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE)) ==
                  (TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE),
          "__Numbrel is a hidden, not extensible dispatch interface without members");
    ITypeInfo_ReleaseTypeAttr(type, typeAttributes);
  }
  if (type != NULL) ITypeInfo_Release(type);
  ITypeLib_Release(library);
}

/* The argument only labels the last line; which apartment the checks run in was settled in main.
   The order is fixed in part: CheckVtable needs the variable from CheckDispatch, and that one
   turns the error boxes off. */
static int RunChecks(const char* apartment) {
  IDispatch* d = Create();
  if (d == NULL) return 1;
  CheckLibrary();
  CheckNames(d);
  CheckDispatch(d);
  CheckVtable(d);
  CheckNotifications(d);
  CheckPersistence(d);
  /* wine cannot marshal IPropertyBag::Read (see CheckPersistence). */
  if (!multithreaded) CheckFreshLoads();
  /* Drawing takes a device context, which does not cross apartments (IViewObject::Draw is local). */
  if (!multithreaded) CheckFace(d);
  /* Not run across apartments, like the fresh loads and the drawing. */
  if (!multithreaded) CheckStream(d);
  /* Works as a check on the client as well: a reference that one of the checks above forgot to
     give back leaves the count above zero. In the multithreaded run the count is that of the
     proxy. */
  Check(IDispatch_Release(d) == 0, "the last Release frees the instance");
  CoFreeUnusedLibraries();
  printf("%s: %s\n", apartment, failures == 0 ? "all checks passed" : "checks FAILED");
  return failures == 0 ? 0 : 1;
}

/* ---- a real container: the ATL host window ---- */

typedef HRESULT(WINAPI* AxCreateControl)(LPCOLESTR, HWND, IStream*, IUnknown**);
/* The ATL functions are looked up at run time, so the client starts without the library and can
   report its absence as a failed check. */
typedef HRESULT(WINAPI* AxGetControl)(HWND, IUnknown**);
typedef BOOL(WINAPI* AxWinInit)(void);

/* Takes the first library in the list that loads and exports AtlAxCreateControl. Several versions
   are tried because a system may have any of them; NULL means that none was usable. */
static HMODULE LoadAtl(void) {
  static const wchar_t* names[] = {L"atl.dll", L"atl100.dll", L"atl110.dll", L"atl80.dll"};
  size_t i;
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    HMODULE atl = LoadLibraryW(names[i]);
    if (atl != NULL && GetProcAddress(atl, "AtlAxCreateControl") != NULL) return atl;
  }
  return NULL;
}

static int RunAtl(void) {
  HMODULE atl = LoadAtl();
  AxWinInit init;
  AxGetControl getControl;
  HWND window;
  IUnknown* unknown = NULL;
  IDispatch* d = NULL;
  BSTR changed = NULL, result;
  HRESULT status;
  Check(atl != NULL, "the ATL host library is there");
  if (atl == NULL) return 1;
  init = (AxWinInit)(void*)GetProcAddress(atl, "AtlAxWinInit");
  getControl = (AxGetControl)(void*)GetProcAddress(atl, "AtlAxGetControl");
  Check(init != NULL && init(), "AtlAxWinInit registers the AtlAxWin window class");
  /* The window's text is not a title: AtlAxWin reads it as the name of the control to create and
     host, so this one call creates the instance, initializes it and sets its site. */
  window = CreateWindowExW(0, L"AtlAxWin", L"Numbrelkit.Numbrel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                           NULL, NULL, GetModuleHandleW(NULL), NULL);
  Check(window != NULL, "an AtlAxWin window hosting \"Numbrelkit.Numbrel\"");
  if (window == NULL || getControl == NULL) return 1;
  /* Gives a reference of its own, which the client has to release; the host keeps its own as well. */
  status = getControl(window, &unknown);
  CheckStatus(status, S_OK, "AtlAxGetControl hands out the control");
  if (unknown == NULL) return 1;
  status = IUnknown_QueryInterface(unknown, &IID_IDispatch, (void**)&d);
  CheckStatus(status, S_OK, "the container's control answers IDispatch");
  if (d != NULL) {
    /* The container initialized a new instance: the new-instance settings hold. */
    Check(GetLong(d, 0x68030005) == -1, "placed by the container: ErrorShowEnabled True");
    /* Turned off only after the default has been read, so that both can be checked and no later
       error can open a box. */
    PutBool(d, 0x68030005, VARIANT_FALSE);
    /* The function name, the parentheses and the comma are full-width too, so the whole syntax and
       not just the digits has to be normalized. */
    result = EvaluateByReference(d, L"\xFF53\xFF55\xFF4D\xFF08\xFF11\xFF0C\xFF12\xFF09 '\x6CE8", &changed, &status);
    Check(status == S_OK && SameText(result, L"3") && SameText(changed, L"sum(1,2) "),
          "through the container's interface: sum(1,2) gives 3 and the text comes back normalized");
    SysFreeString(result);
    SysFreeString(changed);
    {
      IOleObject* ole = NULL;
      IOleClientSite* site = NULL;
      IUnknown_QueryInterface(unknown, &IID_IOleObject, (void**)&ole);
      if (ole != NULL) {
        IOleObject_GetClientSite(ole, &site);
        /* Shows that the control keeps the site the container gave it and hands it out again with
           a reference, which is released here. */
        Check(site != NULL, "the container set its client site");
        if (site != NULL) IOleClientSite_Release(site);
        IOleObject_Release(ole);
      }
    }
    IDispatch_Release(d);
  }
  IUnknown_Release(unknown);
  /* After the client's own references are gone: destroying the window makes the host give up the
     control, and that needs COM, so it comes before CoUninitialize. */
  DestroyWindow(window);
  printf("atl: %s\n", failures == 0 ? "all checks passed" : "checks FAILED");
  return failures == 0 ? 0 : 1;
}

/* ---- the message box: shown once for the first error, owned by the container's window ---- */

/* Prints text with every code unit outside printable ASCII as \uXXXX. */
static void PrintEscaped(const char* label, const wchar_t* text) {
  printf("%s ", label);
  for (; *text != 0; ++text) {
    if (*text >= 0x20 && *text < 0x7F && *text != '\\') {
      putchar((char)*text);
    } else {
      printf("\\u%04X", (unsigned)*text);
    }
  }
  putchar('\n');
}

typedef struct BoxWatch {
  int Boxes;
  /* The box counted last. It can be activated again when the focus returns to it, and this keeps
     it from being counted twice. */
  HWND Seen;
  wchar_t Caption[128];
  wchar_t Text[256];
  HWND BoxOwner;
} BoxWatch;

/* Global because a hook procedure gets no pointer of the caller's; RunMessageBox clears it before
   the hook is set. */
static BoxWatch watch;

/* Sees every window that the evaluating thread activates; a dialog activated there during the
 * evaluation is the message box. It runs on that thread, inside the box's own modal loop. */
static LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = (HWND)wParam;
    wchar_t kind[16];
    /* #32770 is the window class of dialogs in Windows, message boxes included. Other windows that
       are activated, such as the container's own, are passed over. */
    if (GetClassNameW(window, kind, 16) && wcscmp(kind, L"#32770") == 0 && window != watch.Seen) {
      watch.Seen = window;
      ++watch.Boxes;
      GetWindowTextW(window, watch.Caption, 128);
      /* 0xFFFF is the identifier of the static control that holds a message box's text. It exists
         by the time of activation, so the text can be read here. */
      GetDlgItemTextW(window, 0xFFFF, watch.Text, 256);
      watch.BoxOwner = GetWindow(window, GW_OWNER);
    }
  }
  /* Passing the call on also returns what the next hook decides; a nonzero result of our own would
     forbid the activation. */
  return CallNextHookEx(NULL, code, wParam, lParam);
}

/* Prints what it saw and judges nothing: whoever reads the output has to compare the counts, texts
   and owner. The result is 1 only when the set-up fails, not when a box is absent or wrong. */
static int RunMessageBox(void) {
  HMODULE atl = LoadAtl();
  AxWinInit init = atl ? (AxWinInit)(void*)GetProcAddress(atl, "AtlAxWinInit") : NULL;
  AxGetControl getControl = atl ? (AxGetControl)(void*)GetProcAddress(atl, "AtlAxGetControl") : NULL;
  HWND window;
  IUnknown* unknown = NULL;
  IDispatch* d = NULL;
  BSTR changed = NULL, result;
  HRESULT status;
  HHOOK hook;
  if (init == NULL || getControl == NULL || !init()) return 1;
  window = CreateWindowExW(0, L"AtlAxWin", L"Numbrelkit.Numbrel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 360,
                           NULL, NULL, GetModuleHandleW(NULL), NULL);
  if (window == NULL || FAILED(getControl(window, &unknown))) return 1;
  IUnknown_QueryInterface(unknown, &IID_IDispatch, (void**)&d);
  if (d == NULL) return 1;
  /* A caption of our own, to see it arrive in the title of the box. ErrorShowEnabled is left as
     the container's new instance has it, which is True. */
  PutText(d, 0x68030000, L"Numbrel \x6D4B\x8BD5");
  memset(&watch, 0, sizeof watch);
  /* Limited to this thread, where the control was created and where its box therefore appears. For
     a hook on a thread of the same process the module handle is NULL. */
  hook = SetWindowsHookExW(WH_CBT, WatchActivation, NULL, GetCurrentThreadId());
  printf("evaluating\n");
  /* Returns only once the box is closed, and nothing in this program closes it: that has to come
     from outside. The line "evaluating" printed before tells when to expect the box. */
  result = EvaluateByReference(d, L"1/0+3=4", &changed, &status);
  printf("returned %ls, ErrorNumber %ld\n", result != NULL ? result : L"(null)", (long)GetLong(d, 0x68030001));
  printf("boxes %d\n", watch.Boxes);
  PrintEscaped("caption", watch.Caption);
  PrintEscaped("text", watch.Text);
  /* Owned by the container means that the window is disabled while the box is open and that the
     box stays in front of it. */
  printf("owned by the container's window: %s\n", watch.BoxOwner == window ? "yes" : "no");
  /* a second evaluation without an error shows nothing */
  SysFreeString(result);
  SysFreeString(changed);
  /* Only the count starts again; the caption and text of the first box stay in watch, since they
     have already been printed. */
  watch.Boxes = 0;
  result = EvaluateByReference(d, L"2+2", &changed, &status);
  printf("then %ls, boxes %d\n", result != NULL ? result : L"(null)", watch.Boxes);
  /* After the second evaluation, so that a box shown there would still have been counted. */
  if (hook != NULL) UnhookWindowsHookEx(hook);
  SysFreeString(result);
  SysFreeString(changed);
  IDispatch_Release(d);
  IUnknown_Release(unknown);
  DestroyWindow(window);
  return 0;
}

/* Uses no check, just the status: the exit code is 0 only if ShowAbout returns exactly S_OK. */
static int RunAbout(void) {
  IDispatch* d = NULL;
  HRESULT status = CoCreateInstance(&CLSID_Numbrel, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&d);
  if (FAILED(status)) return 1;
  status = Call(d, 0x60030035, DISPATCH_METHOD, NULL, 0, NULL, NULL);
  printf("ShowAbout 0x%08lX\n", (unsigned long)status);
  IDispatch_Release(d);
  return status == S_OK ? 0 : 1;
}

/* The module's entry points directly: the class object and the counts of DllCanUnloadNow. */
typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* CanUnloadFn)(void);

/* Loads the file at path and calls its exports directly, so neither the class lookup in the
   registry nor COM's own keeping of modules takes part. The steps build on each other, since every
   answer of DllCanUnloadNow depends on what is held at that point. */
static int RunModule(const char* path) {
  HMODULE module = LoadLibraryA(path);
  GetClassObjectFn getClassObject = module ? (GetClassObjectFn)(void*)GetProcAddress(module, "DllGetClassObject") : NULL;
  CanUnloadFn canUnload = module ? (CanUnloadFn)(void*)GetProcAddress(module, "DllCanUnloadNow") : NULL;
  IClassFactory* factory = NULL;
  IUnknown* object = NULL;
  IUnknown* other = NULL;
  /* The order of the conditions keeps GetProcAddress away from a null module: when loading failed,
     the first two pointers are null and the rest is not evaluated. */
  Check(getClassObject != NULL && canUnload != NULL && GetProcAddress(module, "DllRegisterServer") != NULL &&
            GetProcAddress(module, "DllUnregisterServer") != NULL,
        "Numbrel.ocx exports the four entry points");
  if (getClassObject == NULL || canUnload == NULL) return 1;
  /* The starting point: just loading the module must not count as use. */
  CheckStatus(canUnload(), S_OK, "nothing handed out: DllCanUnloadNow S_OK");
  CheckStatus(getClassObject(&IID_IDispatch, &IID_IClassFactory, (void**)&other), CLASS_E_CLASSNOTAVAILABLE,
              "DllGetClassObject of another class");
  CheckStatus(getClassObject(&CLSID_Numbrel, &IID_IClassFactory, (void**)&factory), S_OK, "DllGetClassObject");
  if (factory == NULL) return 1;
  CheckStatus(canUnload(), S_FALSE, "a class object held: S_FALSE");
  /* Any non-null outer object will do to ask for aggregation, and the factory is at hand. The
     control has to refuse before it uses the pointer. */
  CheckStatus(IClassFactory_CreateInstance(factory, (IUnknown*)factory, &IID_IUnknown, (void**)&other),
              CLASS_E_NOAGGREGATION, "CreateInstance with an outer object");
  /* An instance may be made on the way to this answer and has to be gone again afterwards; if it
     stayed, the last check here could not give S_OK. */
  CheckStatus(IClassFactory_CreateInstance(factory, NULL, &IID_IClassFactory, (void**)&other), E_NOINTERFACE,
              "CreateInstance of an interface the control lacks");
  CheckStatus(IClassFactory_CreateInstance(factory, NULL, &IID_IUnknown, (void**)&object), S_OK, "CreateInstance");
  CheckStatus(IClassFactory_LockServer(factory, TRUE), S_OK, "LockServer(TRUE)");
  /* The factory goes first, so the next answer rests on the instance and the lock alone. */
  IClassFactory_Release(factory);
  CheckStatus(canUnload(), S_FALSE, "an instance and a lock: S_FALSE");
  if (object != NULL) IUnknown_Release(object);
  CheckStatus(canUnload(), S_FALSE, "a lock alone: S_FALSE");
  /* The lock belongs to the module and not to the class object that set it, so a newly fetched one
     can take it back. */
  getClassObject(&CLSID_Numbrel, &IID_IClassFactory, (void**)&factory);
  IClassFactory_LockServer(factory, FALSE);
  IClassFactory_Release(factory);
  CheckStatus(canUnload(), S_OK, "all given back: S_OK");
  printf("module: %s\n", failures == 0 ? "all checks passed" : "checks FAILED");
  return failures == 0 ? 0 : 1;
}

/* Meant to run after unregistration and prints both codes without judging them; the result is 0
   either way. The second lookup can still succeed while the control file of the other architecture
   is registered, because Unregister then keeps the programmatic identifiers. */
static int RunUnregistered(void) {
  IDispatch* d = NULL;
  CLSID clsid;
  HRESULT status = CoCreateInstance(&CLSID_Numbrel, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch, (void**)&d);
  printf("CoCreateInstance 0x%08lX\n", (unsigned long)status);
  status = CLSIDFromProgID(L"Numbrelkit.Numbrel", &clsid);
  printf("CLSIDFromProgID 0x%08lX\n", (unsigned long)status);
  if (d != NULL) IDispatch_Release(d);
  return 0;
}

/* Without an argument the checks run single-threaded. An unknown mode, or "module" without a path,
   ends in the same checks, with the given word as the label of the last line. */
int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "sta";
  int code;
  HRESULT status;
  /* Set before anything else, as both the kind of apartment and the checks that are left out
     depend on it. */
  multithreaded = strcmp(mode, "mta") == 0;
  status = CoInitializeEx(NULL, multithreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
  if (FAILED(status)) {
    printf("CoInitializeEx failed 0x%08lX\n", (unsigned long)status);
    /* 2 sets a runtime that did not start apart from checks that failed, which give 1. */
    return 2;
  }
  /* No buffer at all, so the output of the runs that print directly, without Check and its flush,
     also appears at once. Whoever waits for "evaluating" depends on that. */
  setvbuf(stdout, NULL, _IONBF, 0);
  if (strcmp(mode, "atl") == 0) {
    code = RunAtl();
  } else if (strcmp(mode, "messagebox") == 0) {
    code = RunMessageBox();
  } else if (strcmp(mode, "about") == 0) {
    code = RunAbout();
  } else if (strcmp(mode, "module") == 0 && argc > 2) {
    code = RunModule(argv[2]);
  } else if (strcmp(mode, "unregistered") == 0) {
    code = RunUnregistered();
  } else {
    code = RunChecks(mode);
  }
  /* Comes after the chosen run has returned and given back its interfaces; a Release after this
     point would call into a runtime that is already shut down. */
  CoUninitialize();
  return code;
}
