// The Numbrel control as a COM object: dispatch through the type library, the members over the
// control core, the container's interfaces, persistence and the connection points.

#include "control/win/NumbrelControl.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control/win/About.h"
#include "control/win/Module.h"
#include "control/win/Text.h"

namespace numbrel::control::win {
namespace {

// What is saved in a stream: a mark, a format number, then the entries as a property bag would
// hold them (name, type, value).
constexpr DWORD StreamMark = 0x4C52424E;  // "NBRL"
// Load refuses any other number, so a change to the layout needs a new number here and a branch in
// Load that still reads the old one.
constexpr DWORD StreamFormat = 1;

// Letters outside A to Z stay as they are, which keeps name matching independent of the user's
// locale.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = LowerAscii(c);
  return lower;
}

// Takes a VARIANT as one of the core's values (a copy); other numeric types go through the
// platform's conversion to a double, everything else is unsupported.
BagValue FromVariant(const VARIANT& value) {
  // The whole type word is compared, so by-reference values, arrays and empty variants end in the
  // default branch as Unsupported.
  switch (value.vt) {
    case VT_BOOL: return BagValue(value.boolVal != VARIANT_FALSE);
    case VT_I2: return BagValue(static_cast<std::int16_t>(value.iVal));
    case VT_I4: return BagValue(static_cast<std::int32_t>(value.lVal));
    case VT_R8: return BagValue(value.dblVal);
    case VT_BSTR: return BagValue(std::u16string(View(value.bstrVal)));
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_CY:
    case VT_DECIMAL: {
      VARIANT number;
      ::VariantInit(&number);
      // A byte of 7 reaches the core as the double 7.0, not as an integer. The converted variant
      // holds a plain double, which owns nothing, so it needs no clearing.
      if (FAILED(::VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_R8))) return BagValue(Unsupported{});
      return BagValue(number.dblVal);
    }
    default: return BagValue(Unsupported{});
  }
}

// Owns a VARIANT for the length of a scope.
struct VariantScope {
  VariantScope() { ::VariantInit(&Value); }
  ~VariantScope() { ::VariantClear(&Value); }
  // A copy would hold the same BSTR, and both destructors would free it.
  VariantScope(const VariantScope&) = delete;
  VariantScope& operator=(const VariantScope&) = delete;
  VARIANT Value;
};

// Fills value with a saved entry's value (the caller clears it).
void ToVariant(const BagValue& entry, VARIANT& value) {
  // An entry that is neither a flag, a 32-bit integer nor a text leaves value untouched, so it
  // stays empty when the caller has just initialised it.
  if (const auto* flag = std::get_if<bool>(&entry)) {
    value.vt = VT_BOOL;
    value.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const auto* number = std::get_if<std::int32_t>(&entry)) {
    value.vt = VT_I4;
    value.lVal = *number;
  } else if (const auto* text = std::get_if<std::u16string>(&entry)) {
    // The text is stored before the type is set. If NewBstr throws, the variant is still marked
    // empty and the caller's clearing does not free a pointer that was never set.
    value.bstrVal = NewBstr(*text);
    value.vt = VT_BSTR;
  }
}

// The type a setting's entry is asked for when a bag cannot give an entry in its own type.
VARTYPE TypeHint(std::u16string_view name) {
  if (name == ErrorShowEnabledName) return VT_BOOL;
  if (name == ApproximateBitName) return VT_I4;
  return VT_BSTR;
}

// Reads entry name of bag: in the entry's own type, else in the setting's type (some bags, and
// the platform's marshaling of a bag from another apartment, want a type).
bool ReadNamed(IPropertyBag& bag, const wchar_t* name, VARTYPE hint, VARIANT& value) {
  ::VariantClear(&value);
  // The variant is empty at this first try, which leaves the choice of type to the bag. Whatever a
  // failed try left behind is cleared before the next one.
  if (SUCCEEDED(bag.Read(name, &value, nullptr))) return true;
  ::VariantClear(&value);
  value.vt = hint;
  if (SUCCEEDED(bag.Read(name, &value, nullptr))) return true;
  ::VariantClear(&value);
  // After a failure value is empty again, so ReadBagEntry can use the same variant for its next
  // name.
  return false;
}

// Reads one entry of a property bag: under its own name, then under its lower-case name (saved
// layouts hold them so), then under any name that equals it apart from letter case when the
// bag can list its names.
std::optional<BagValue> ReadBagEntry(IPropertyBag& bag, IErrorLog* log, const char16_t* name) {
  VariantScope value;
  const VARTYPE hint = TypeHint(name);
  if (ReadNamed(bag, Wide(name), hint, value.Value)) return FromVariant(value.Value);
  const std::u16string lower = LowerCase(name);
  if (ReadNamed(bag, Wide(lower.c_str()), hint, value.Value)) return FromVariant(value.Value);
  IPropertyBag2* listing = nullptr;
  // A bag that cannot list its names ends the search here; the empty optional tells the core that
  // the entry is absent.
  if (FAILED(bag.QueryInterface(IID_IPropertyBag2, reinterpret_cast<void**>(&listing)))) return std::nullopt;
  std::optional<BagValue> found;
  ULONG count = 0;
  if (SUCCEEDED(listing->CountProperties(&count))) {
    for (ULONG i = 0; i < count && !found; ++i) {
      PROPBAG2 info{};
      ULONG got = 0;
      if (FAILED(listing->GetPropertyInfo(i, 1, &info, &got)) || got != 1) continue;
      // The bag allocates the name for the caller, who frees it below whether or not it matched.
      if (info.pstrName != nullptr &&
          SameIgnoringCase(reinterpret_cast<const char16_t*>(info.pstrName), std::u16string_view(name))) {
        HRESULT readStatus = S_OK;
        // The call and the single property report separately, and both must succeed before the
        // value is used. The loop goes on to later names when either fails.
        if (SUCCEEDED(listing->Read(1, &info, log, &value.Value, &readStatus)) && SUCCEEDED(readStatus)) {
          found = FromVariant(value.Value);
        }
      }
      ::CoTaskMemFree(info.pstrName);
    }
  }
  listing->Release();
  return found;
}

// Reads and writes the stream form.
class StreamIo {
 public:
  explicit StreamIo(IStream& stream) : stream_(stream) {}
  HRESULT Write(const void* data, ULONG size) {
    ULONG written = 0;
    const HRESULT status = stream_.Write(data, size, &written);
    if (FAILED(status)) return status;
    // A stream may report success and still take fewer bytes, so a short write is turned into a
    // failure of its own.
    return written == size ? S_OK : STG_E_MEDIUMFULL;
  }
  HRESULT Read(void* data, ULONG size) {
    ULONG read = 0;
    const HRESULT status = stream_.Read(data, size, &read);
    if (FAILED(status)) return status;
    // Reaching the end of a stream is no error for IStream, so the byte count decides. Without
    // this test a cut-off stream would load as zeros.
    return read == size ? S_OK : STG_E_READFAULT;
  }
  HRESULT WriteText(std::u16string_view text) {
    // The length counts UTF-16 units, not bytes, and no terminator is written: "ab" takes 4 bytes
    // of length and 4 bytes of text.
    const DWORD length = static_cast<DWORD>(text.size());
    if (HRESULT status = Write(&length, sizeof length); FAILED(status)) return status;
    return Write(text.data(), static_cast<ULONG>(text.size() * sizeof(char16_t)));
  }
  HRESULT ReadText(std::u16string& text) {
    DWORD length = 0;
    if (HRESULT status = Read(&length, sizeof length); FAILED(status)) return status;
    // The limit of 1,048,576 units is tested before memory is taken, so a damaged length cannot
    // ask for gigabytes. It also keeps the byte count below within a ULONG.
    if (length > 0x100000) return STG_E_INVALIDHEADER;
    text.assign(length, u'\0');
    return Read(text.data(), static_cast<ULONG>(length * sizeof(char16_t)));
  }

 private:
  IStream& stream_;
};

// The type tags of the stream form.
enum : WORD { StreamBoolean = VT_BOOL, StreamInt32 = VT_I4, StreamText = VT_BSTR };

std::size_t StreamSize(const std::array<BagEntry, 5>& entries) {
  // The sum must follow Save field by field; a change to the layout there has to be made here too.
  // The header's three DWORDs take 12 bytes.
  std::size_t size = 3 * sizeof(DWORD);
  for (const BagEntry& entry : entries) {
    // A ten-character name takes 4 + 20 bytes and the type tag 2. With a number behind it the
    // entry comes to 30 bytes; with a three-character text it comes to 26 + 4 + 6 = 36.
    size += sizeof(DWORD) + std::char_traits<char16_t>::length(entry.Name) * sizeof(char16_t) + sizeof(WORD);
    if (const auto* text = std::get_if<std::u16string>(&entry.Value)) {
      size += sizeof(DWORD) + text->size() * sizeof(char16_t);
    } else {
      size += sizeof(LONG);
    }
  }
  return size;
}

}  // namespace

// The type library is loaded from the control file itself on each creation, because dispatch and
// class information both come from it. The new control holds one reference, which is given back at
// the end: if QueryInterface succeeded, the caller's reference remains, and if not, that Release
// deletes the control.
HRESULT NumbrelControl::Create(REFIID iid, void** object) {
  ITypeLib* library = nullptr;
  const std::wstring path = ModulePath();
  if (path.empty()) return E_UNEXPECTED;
  // REGKIND_NONE loads the library without writing anything to the registry.
  if (HRESULT status = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library); FAILED(status)) return status;
  NumbrelControl* control = nullptr;
  try {
    control = new NumbrelControl(library);
  } catch (...) {
    // The control's destructor releases the library, but it does not run when construction fails,
    // so the reference is given back here.
    library->Release();
    throw;
  }
  // A constructor cannot return a status, so a failed lookup of the interface's description shows
  // as a null pointer. It is caught here because the dispatch methods use that pointer without
  // testing it.
  if (control->numbrelType_ == nullptr) {
    control->Release();
    return TYPE_E_ELEMENTNOTFOUND;
  }
  const HRESULT status = control->QueryInterface(iid, object);
  control->Release();
  return status;
}

NumbrelControl::NumbrelControl(ITypeLib* library) : library_(library) {
  library_->GetTypeInfoOfGuid(IID__Numbrel, &numbrelType_);
  AddModuleObject();
}

// Sinks and sites are let go first, while the other members still exist, since releasing them can
// run foreign code. The module count drops last, because once it reaches zero DllCanUnloadNow may
// let the file be unloaded.
NumbrelControl::~NumbrelControl() {
  propertyPoint_.Clear();
  eventPoint_.Clear();
  ReleaseSite();
  if (adviseHolder_ != nullptr) adviseHolder_->Release();
  if (viewSink_ != nullptr) viewSink_->Release();
  if (numbrelType_ != nullptr) numbrelType_->Release();
  library_->Release();
  ReleaseModuleObject();
}

// The common gate for the members that use the core's state. It refuses calls from another thread,
// then calls that arrive while the core is evaluating, for example from code run by a message loop
// in between. After that it runs the body with exceptions turned into statuses.
template <class Body>
HRESULT NumbrelControl::Enter(Body&& body) noexcept {
  if (::GetCurrentThreadId() != creator_) return RPC_E_WRONG_THREAD;
  if (core_.Evaluating()) return RPC_E_CALL_REJECTED;
  // The body may call sinks or the container, which may drop their last reference to the control.
  // This extra one keeps it alive until the body is done, and after Release just the local status
  // is touched.
  AddRef();
  const HRESULT status = Guarded(body);
  Release();
  return status;
}

// IUnknown

STDMETHODIMP NumbrelControl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown must give the same pointer each time, as COM clients compare it to tell objects
  // apart. The control has several bases that each contain an IUnknown, so one of them, _Numbrel,
  // is chosen for good.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID__Numbrel)) {
    *object = static_cast<_Numbrel*>(this);
  } else if (IsEqualIID(iid, IID_IProvideClassInfo)) {
    *object = static_cast<IProvideClassInfo*>(this);
  } else if (IsEqualIID(iid, IID_IOleObject)) {
    *object = static_cast<IOleObject*>(this);
  } else if (IsEqualIID(iid, IID_IOleControl)) {
    *object = static_cast<IOleControl*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
    *object = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
    *object = static_cast<IViewObject2*>(this);
  } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit) ||
             IsEqualIID(iid, IID_IPersistStream)) {
    // IPersistStream's members are the first ones of IPersistStreamInit.
    *object = static_cast<IPersistStreamInit*>(this);
  } else if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
    *object = static_cast<IPersistPropertyBag*>(this);
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) NumbrelControl::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) NumbrelControl::Release() {
  const LONG left = ::InterlockedDecrement(&references_);
  // Nothing after this may touch a member, so the count to return was copied first.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// IDispatch: the platform's dispatch through the description of _Numbrel, so that names,
// named and positional arguments, conversions and failures are the platform's own.

STDMETHODIMP NumbrelControl::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetTypeInfo(UINT index, LCID, ITypeInfo** type) {
  if (type == nullptr) return E_POINTER;
  *type = nullptr;
  // There is a single description, in line with the count of 1 given above, so index 0 is the one
  // that exists.
  if (index != 0) return DISP_E_BADINDEX;
  numbrelType_->AddRef();
  *type = numbrelType_;
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return ::DispGetIDsOfNames(numbrelType_, names, count, ids);
}

// Script hosts pass a variable as a reference to its variant. The type library's dispatch is
// given the variant's own value instead, and for the text of GetExpressionValue a reference to
// the variable's text, so that the variable receives the changed text.
STDMETHODIMP NumbrelControl::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* exception, UINT* argError) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // Without arguments there is nothing to unwrap or copy, so the caller's parameters go to the
  // platform as they are.
  if (params == nullptr || params->cArgs == 0 || params->rgvarg == nullptr) {
    return ::DispInvoke(static_cast<_Numbrel*>(this), numbrelType_, member, flags, params, result, exception,
                        argError);
  }
  return Guarded([&] {
    // Shallow copies: the caller keeps owning every value.
    std::vector<VARIANT> arguments(params->rgvarg, params->rgvarg + params->cArgs);
    // A text passed by value to GetExpressionValue is handed over as a copy of the control's
    // own, so that the caller's text stays as it was. copied[i] marks such an argument; after
    // the call the argument holds whatever text the call left there, which is freed.
    std::vector<bool> copied(arguments.size(), false);
    // The destructor frees the copies even when an exception leaves the lambda. It is declared
    // after both vectors, so it runs while they still exist.
    struct CopiesScope {
      std::vector<VARIANT>& Arguments;
      std::vector<bool>& Copied;
      ~CopiesScope() {
        for (std::size_t i = 0; i < Arguments.size(); ++i) {
          if (Copied[i]) ::SysFreeString(Arguments[i].bstrVal);
        }
      }
    } copiesScope{arguments, copied};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      VARIANT& argument = arguments[i];
      if (argument.vt == (VT_VARIANT | VT_BYREF) && argument.pvarVal != nullptr) {
        VARIANT& variable = *argument.pvarVal;
        if (member == dispid::GetExpressionValue && variable.vt == VT_BSTR) {
          // For a variable holding "2+3", the argument now points at the variable's own BSTR. When
          // GetExpressionValue replaces the text, the new pointer lands in the variable itself.
          argument.vt = VT_BSTR | VT_BYREF;
          argument.pbstrVal = &variable.bstrVal;
          continue;
        }
        // One level is unwrapped: a variable holding the integer 5 is passed as a plain integer 5.
        // A variable that is itself a reference to a variant is left to the platform.
        if (variable.vt != (VT_VARIANT | VT_BYREF)) argument = variable;
      }
      // GetExpressionValue frees the text it is given and puts another in its place. Without the
      // copy, the caller's own variant would be left with a pointer to freed memory.
      if (member == dispid::GetExpressionValue && argument.vt == VT_BSTR) {
        argument.bstrVal = NewBstr(View(argument.bstrVal));
        // The mark is set after the copy exists. If NewBstr throws, the argument still holds the
        // caller's text, which must not be freed here.
        copied[i] = true;
      }
    }
    // Counts and named arguments are kept, and just the array pointer is replaced, so the caller's
    // structure is not changed.
    DISPPARAMS unwrapped = *params;
    unwrapped.rgvarg = arguments.data();
    // The value -1 shows afterwards whether the platform named the refused argument.
    UINT wrongArgument = static_cast<UINT>(-1);
    const HRESULT status = ::DispInvoke(static_cast<_Numbrel*>(this), numbrelType_, member, flags, &unwrapped,
                                        result, exception, &wrongArgument);
    // Every member takes at most one argument: a refused argument is argument 0.
    if ((status == DISP_E_TYPEMISMATCH || status == DISP_E_PARAMNOTFOUND) && argError != nullptr) {
      *argError = wrongArgument != static_cast<UINT>(-1) ? wrongArgument : 0;
    }
    return status;
  });
}

// _Numbrel

STDMETHODIMP NumbrelControl::ClearVarList() {
  return Enter([&] {
    core_.ClearVarList();
    return S_OK;
  });
}

// The result is set to null before Enter, so a call refused for its thread or during an evaluation
// still leaves a defined pointer. The other members that return text do the same.
STDMETHODIMP NumbrelControl::GetVariableValue(BSTR varName, BSTR* result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  return Enter([&] {
    *result = NewBstr(core_.GetVariableValue(View(varName)));
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::GetExpressionValue(BSTR* exp, BSTR* result) {
  if (exp == nullptr || result == nullptr) return E_POINTER;
  *result = nullptr;
  return Enter([&] {
    // The core works on a copy that it may change; the caller's text is not touched until
    // everything below has succeeded.
    std::u16string text(View(*exp));
    const std::u16string value = core_.GetExpressionValue(text);
    // Both results are allocated before the caller's text is freed. If either allocation throws,
    // the owners free what exists, and *exp still holds its old text.
    BstrOwner answer(NewBstr(value));
    BstrOwner changed(NewBstr(text));
    ::SysFreeString(*exp);
    *exp = changed.Release();
    *result = answer.Release();
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::ShowAbout() {
  return Enter([&] {
    // S_OK says nothing about whether a page was opened, since OpenProductPage reports no failure.
    OpenProductPage(ContainerWindow());
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_ErrorShowEnabled(VARIANT_BOOL* result) {
  if (result == nullptr) return E_POINTER;
  return Enter([&] {
    *result = core_.ErrorShowEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::put_ErrorShowEnabled(VARIANT_BOOL newVal) {
  return Enter([&] {
    // Any value other than VARIANT_FALSE counts as true, so a caller that passes 1 instead of -1
    // is understood.
    core_.PutErrorShowEnabled(newVal != VARIANT_FALSE);
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_NumericalResult(double* result) {
  if (result == nullptr) return E_POINTER;
  return Enter([&] {
    *result = core_.NumericalResult();
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_VarsList(BSTR* result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  return Enter([&] {
    *result = NewBstr(core_.VarsList());
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_ErrorCaptured(VARIANT_BOOL* result) {
  if (result == nullptr) return E_POINTER;
  return Enter([&] {
    *result = core_.ErrorCaptured() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_ErrorNumber(short* result) {
  if (result == nullptr) return E_POINTER;
  return Enter([&] {
    *result = core_.ErrorNumber();
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_ErrorWindowCaption(BSTR* result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  return Enter([&] {
    *result = NewBstr(core_.ErrorWindowCaption());
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::put_ErrorWindowCaption(BSTR newVal) {
  return Enter([&] {
    core_.PutErrorWindowCaption(View(newVal));
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::get_ApproximateBit(LONG* result) {
  if (result == nullptr) return E_POINTER;
  return Enter([&] {
    *result = core_.ApproximateBit();
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::put_ApproximateBit(LONG newVal) {
  return Enter([&] {
    core_.PutApproximateBit(newVal);
    return S_OK;
  });
}

// The core's calls out.

void NumbrelControl::ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
  // A string view need not end in a zero, which MessageBoxW requires, hence the copies. The box
  // blocks until it is closed and runs a message loop meanwhile, during which the container can
  // call the control.
  const std::u16string captionText(caption);
  const std::u16string messageText(text);
  ::MessageBoxW(ContainerWindow(), Wide(messageText.c_str()), Wide(captionText.c_str()), MB_OK | MB_ICONINFORMATION);
}

void NumbrelControl::PropertyChanged(std::int32_t dispId, const char16_t*) {
  // The flag is set before the sinks are told, so a sink that asks IsDirty from within OnChanged
  // already gets the new answer.
  dirty_ = true;
  // The loop runs over a list with its own references, so a sink may disconnect itself or others
  // during the call. Each reference is given back after its sink was called.
  for (IUnknown* sink : propertyPoint_.Sinks()) {
    // Advise stored the pointer that the sink gave for the point's interface, so it is
    // reinterpreted by way of void* rather than asked for again.
    static_cast<IPropertyNotifySink*>(static_cast<void*>(sink))->OnChanged(dispId);
    sink->Release();
  }
}

// The in-place site is asked first, then the client site as a window, then the client site's
// in-place interface. Null means that no window was found, and boxes opened with it have no owner.
HWND NumbrelControl::ContainerWindow() const {
  HWND window = nullptr;
  if (inPlaceSite_ != nullptr && SUCCEEDED(inPlaceSite_->GetWindow(&window))) return window;
  if (site_ == nullptr) return nullptr;
  IOleWindow* siteWindow = nullptr;
  if (SUCCEEDED(site_->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&siteWindow)))) {
    // A failed call may have left something in window, so it is reset; the null also starts the
    // second attempt below.
    if (FAILED(siteWindow->GetWindow(&window))) window = nullptr;
    siteWindow->Release();
  }
  if (window == nullptr) {
    IOleInPlaceSite* placeSite = nullptr;
    if (SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&placeSite)))) {
      if (FAILED(placeSite->GetWindow(&window))) window = nullptr;
      placeSite->Release();
    }
  }
  return window;
}

void NumbrelControl::LeaveInPlace() {
  if (inPlaceSite_ == nullptr) return;
  IOleInPlaceSite* site = inPlaceSite_;
  // The member is cleared before the site is told. A container that calls back into
  // InPlaceDeactivate or Close then finds nothing to leave, and the site is neither told nor
  // released twice.
  inPlaceSite_ = nullptr;
  site->OnInPlaceDeactivate();
  site->Release();
}

void NumbrelControl::ReleaseSite() {
  // The in-place site is left first, while the client site is still held. The client site is then
  // cleared before its release, for the same reason as in LeaveInPlace.
  LeaveInPlace();
  if (site_ != nullptr) {
    IOleClientSite* site = site_;
    site_ = nullptr;
    site->Release();
  }
}

// IProvideClassInfo

STDMETHODIMP NumbrelControl::GetClassInfo(ITypeInfo** type) {
  if (type == nullptr) return E_POINTER;
  *type = nullptr;
  return library_->GetTypeInfoOfGuid(CLSID_Numbrel, type);
}

// IOleObject

STDMETHODIMP NumbrelControl::SetClientSite(IOleClientSite* site) {
  // The new site gets its reference before the old one is released. If the container passes the
  // same site again, it cannot be destroyed in between. A null site just detaches the control.
  if (site != nullptr) site->AddRef();
  ReleaseSite();
  site_ = site;
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = site_;
  if (site_ != nullptr) site_->AddRef();
  return S_OK;
}

STDMETHODIMP NumbrelControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP NumbrelControl::Close(DWORD saveOption) {
  LeaveInPlace();
  // The container is asked to save for OLECLOSE_SAVEIFDIRTY alone; with the other options changes
  // are dropped without a question. Saving comes before the close notice, while the container
  // still regards the object as open.
  if (dirty_ && site_ != nullptr && (saveOption == OLECLOSE_SAVEIFDIRTY)) site_->SaveObject();
  if (adviseHolder_ != nullptr) adviseHolder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP NumbrelControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP NumbrelControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker == nullptr) return E_POINTER;
  *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP NumbrelControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP NumbrelControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data == nullptr) return E_POINTER;
  *data = nullptr;
  return E_NOTIMPL;
}

// The control has no window of its own and nothing to show at run time: activating it only
// tells the in-place site, so that the container knows it is active.
STDMETHODIMP NumbrelControl::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND, LPCRECT) {
  // Failing to activate is not reported as an error: without a site, or with one that does not
  // support or allow activation, the verb still returns S_OK and the control stays inactive.
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE: {
      // Already active: a second notice would have no matching deactivation, and the reference
      // held in inPlaceSite_ would be lost.
      if (inPlaceSite_ != nullptr) return S_OK;
      IOleClientSite* site = activeSite != nullptr ? activeSite : site_;
      if (site == nullptr) return S_OK;
      IOleInPlaceSite* placeSite = nullptr;
      if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&placeSite)))) return S_OK;
      // A site refuses with S_FALSE, which is a success code, so the test is for S_OK and not for
      // failure.
      if (placeSite->CanInPlaceActivate() != S_OK) {
        placeSite->Release();
        return S_OK;
      }
      placeSite->OnInPlaceActivate();
      // The reference from QueryInterface passes to the member; LeaveInPlace gives it back.
      inPlaceSite_ = placeSite;
      return S_OK;
    }
    case OLEIVERB_HIDE:
      LeaveInPlace();
      return S_OK;
    default:
      // Unknown positive verbs are answered with OLEOBJ_S_INVALIDVERB, which is a success code,
      // while the remaining negative ones, which OLE defines itself, are reported as not
      // implemented.
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

STDMETHODIMP NumbrelControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs == nullptr) return E_POINTER;
  // The verbs come from the class's registry entries, so the list depends on how the control was
  // registered. The user type below is read the same way.
  return ::OleRegEnumVerbs(CLSID_Numbrel, verbs);
}

STDMETHODIMP NumbrelControl::Update() { return S_OK; }
STDMETHODIMP NumbrelControl::IsUpToDate() { return S_OK; }

STDMETHODIMP NumbrelControl::GetUserClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_Numbrel;
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetUserType(DWORD form, LPOLESTR* name) {
  if (name == nullptr) return E_POINTER;
  return ::OleRegGetUserType(CLSID_Numbrel, form, name);
}

// The size is fixed: whatever the container asks, the extent stays 660 by 660 twips.
STDMETHODIMP NumbrelControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // The size asked for is not read; S_OK is returned all the same, and GetExtent goes on answering
  // from the core.
  core_.Resize();
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  size->cx = core_.ExtentX();
  size->cy = core_.ExtentY();
  return S_OK;
}

STDMETHODIMP NumbrelControl::Advise(IAdviseSink* sink, DWORD* connection) {
  if (connection == nullptr) return E_POINTER;
  *connection = 0;
  // The holder is created at the first connection and then kept until the destructor. Methods that
  // find it missing treat that as no connections.
  if (adviseHolder_ == nullptr) {
    if (HRESULT status = ::CreateOleAdviseHolder(&adviseHolder_); FAILED(status)) return status;
  }
  return adviseHolder_->Advise(sink, connection);
}

STDMETHODIMP NumbrelControl::Unadvise(DWORD connection) {
  if (adviseHolder_ == nullptr) return OLE_E_NOCONNECTION;
  return adviseHolder_->Unadvise(connection);
}

STDMETHODIMP NumbrelControl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises == nullptr) return E_POINTER;
  *advises = nullptr;
  // Success with a null enumerator tells the caller that there are no connections.
  if (adviseHolder_ == nullptr) return S_OK;
  return adviseHolder_->EnumAdvise(advises);
}

STDMETHODIMP NumbrelControl::GetMiscStatus(DWORD, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = MiscStatusFlags;
  return S_OK;
}

STDMETHODIMP NumbrelControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IOleControl: no mnemonics, nothing that depends on ambient properties, no events to freeze.

STDMETHODIMP NumbrelControl::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  info->cb = sizeof *info;
  // An empty accelerator table tells the container that there are no keys to forward to
  // OnMnemonic.
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP NumbrelControl::OnMnemonic(MSG*) { return E_NOTIMPL; }
STDMETHODIMP NumbrelControl::OnAmbientPropertyChange(DISPID) { return S_OK; }
STDMETHODIMP NumbrelControl::FreezeEvents(BOOL) { return S_OK; }

// IOleInPlaceObject and IOleInPlaceActiveObject: no window, no user interface, no accelerators.

STDMETHODIMP NumbrelControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = nullptr;
  // Containers ask for the window to find out whether there is one; the failure with a null handle
  // is the answer that there is none.
  return E_FAIL;
}

STDMETHODIMP NumbrelControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP NumbrelControl::InPlaceDeactivate() {
  LeaveInPlace();
  return S_OK;
}

STDMETHODIMP NumbrelControl::UIDeactivate() { return S_OK; }
STDMETHODIMP NumbrelControl::SetObjectRects(LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP NumbrelControl::ReactivateAndUndo() { return INPLACE_E_NOTUNDOABLE; }
// S_FALSE tells the container that the key was not used, so it goes on handling the message
// itself.
STDMETHODIMP NumbrelControl::TranslateAccelerator(LPMSG) { return S_FALSE; }
STDMETHODIMP NumbrelControl::OnFrameWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP NumbrelControl::OnDocWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP NumbrelControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
STDMETHODIMP NumbrelControl::EnableModeless(BOOL) { return S_OK; }

// IViewObject2: the design-time face, the 44 by 44 picture stretched over the bounds.

STDMETHODIMP NumbrelControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                  BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (dc == nullptr || bounds == nullptr) return E_INVALIDARG;
  HRSRC found = ::FindResourceW(ModuleHandle(), MAKEINTRESOURCEW(FacePictureId), MAKEINTRESOURCEW(2));
  // A missing resource passes through as null to the single test below. Memory from LockResource
  // belongs to the loaded file, so nothing is freed here.
  HGLOBAL loaded = found != nullptr ? ::LoadResource(ModuleHandle(), found) : nullptr;
  const auto* info = loaded != nullptr ? static_cast<const BITMAPINFO*>(::LockResource(loaded)) : nullptr;
  if (info == nullptr) return E_UNEXPECTED;
  // The pixels are taken to start right behind the header, at byte 40 for a header of that size.
  // The picture must therefore carry no colour table or masks in between.
  const auto* bits = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
  // StretchDIBits takes a width and a height, not corners: bounds from 10 to 54 give 44, the
  // picture's own size. It returns 0 when nothing was drawn.
  const int drawn =
      ::StretchDIBits(dc, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, 0, 0,
                      info->bmiHeader.biWidth, info->bmiHeader.biHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
  return drawn == 0 ? E_FAIL : S_OK;
}

STDMETHODIMP NumbrelControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) {
  if (colours == nullptr) return E_POINTER;
  *colours = nullptr;
  return S_FALSE;
}

STDMETHODIMP NumbrelControl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze != nullptr) *freeze = 0;
  return E_NOTIMPL;
}

STDMETHODIMP NumbrelControl::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP NumbrelControl::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) {
  // The new sink is held before the old one is released, so setting the same sink again does not
  // destroy it. A null sink ends the connection.
  if (sink != nullptr) sink->AddRef();
  if (viewSink_ != nullptr) viewSink_->Release();
  viewSink_ = sink;
  viewAspects_ = aspects;
  viewAdvf_ = advf;
  // With ADVF_PRIMEFIRST the sink wants one notice at once, without waiting for a change; -1
  // stands for the whole view.
  if (sink != nullptr && (advf & ADVF_PRIMEFIRST) != 0) sink->OnViewChange(DVASPECT_CONTENT, -1);
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) {
  // Each output is optional, so a caller may ask for a single value. A sink that is handed out
  // carries a new reference.
  if (aspects != nullptr) *aspects = viewAspects_;
  if (advf != nullptr) *advf = viewAdvf_;
  if (sink != nullptr) {
    *sink = viewSink_;
    if (viewSink_ != nullptr) viewSink_->AddRef();
  }
  return S_OK;
}

STDMETHODIMP NumbrelControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  // IViewObject2 has its own GetExtent with more parameters; both overloads answer the same,
  // whatever the target device.
  return GetExtent(aspect, size);
}

// IPersistStreamInit and IPersistPropertyBag

STDMETHODIMP NumbrelControl::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_Numbrel;
  return S_OK;
}

// The answer is in the success code: S_OK means that there are changes to save, S_FALSE that there
// are none. FAILED cannot tell them apart.
STDMETHODIMP NumbrelControl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

STDMETHODIMP NumbrelControl::InitNew() {
  return Enter([&] {
    core_.InitProperties();
    core_.Resize();
    // The flag is cleared after the core calls, so a change they report through PropertyChanged
    // does not leave a fresh control marked as changed. Both Load methods keep the same order.
    dirty_ = false;
    return S_OK;
  });
}

// All entries are read before the core sees any of them, so a stream that is damaged or cut off
// leaves the settings and dirty_ as they were.
STDMETHODIMP NumbrelControl::Load(LPSTREAM stream) {
  if (stream == nullptr) return E_POINTER;
  return Enter([&] {
    StreamIo io(*stream);
    DWORD header[3] = {};
    if (HRESULT status = io.Read(header, sizeof header); FAILED(status)) return status;
    // The limit of 64 entries leaves room beyond the five that Save writes and stops a damaged
    // count from driving the loop.
    if (header[0] != StreamMark || header[1] != StreamFormat || header[2] > 64) return STG_E_INVALIDHEADER;
    std::vector<std::pair<std::u16string, BagValue>> entries;
    for (DWORD i = 0; i < header[2]; ++i) {
      std::u16string name;
      if (HRESULT status = io.ReadText(name); FAILED(status)) return status;
      WORD type = 0;
      if (HRESULT status = io.Read(&type, sizeof type); FAILED(status)) return status;
      if (type == StreamText) {
        std::u16string text;
        if (HRESULT status = io.ReadText(text); FAILED(status)) return status;
        auto& entry = entries.emplace_back();
        entry.first = std::move(name);
        entry.second = std::move(text);
        continue;
      }
      // Any tag other than text is read as a four-byte number, which keeps the reader in step with
      // the next entry. An unknown tag leaves the entry with its default value.
      LONG number = 0;
      if (HRESULT status = io.Read(&number, sizeof number); FAILED(status)) return status;
      auto& entry = entries.emplace_back();
      entry.first = std::move(name);
      if (type == StreamBoolean) {
        entry.second = number != 0;
      } else if (type == StreamInt32) {
        entry.second = static_cast<std::int32_t>(number);
      }
    }
    // The core asks for its settings by name, so the order in the stream does not matter and
    // unknown entries are passed over. If a name occurs twice, the first one counts.
    core_.ReadProperties([&entries](const char16_t* name) -> std::optional<BagValue> {
      for (const auto& [saved, value] : entries) {
        if (SameIgnoringCase(saved, name)) return value;
      }
      return std::nullopt;
    });
    core_.Resize();
    dirty_ = false;
    return S_OK;
  });
}

// The fields must be written in the order in which Load reads them: name, type, value for each
// entry. A failure part of the way leaves an incomplete stream behind and dirty_ set.
STDMETHODIMP NumbrelControl::Save(LPSTREAM stream, BOOL clearDirty) {
  if (stream == nullptr) return E_POINTER;
  return Enter([&] {
    StreamIo io(*stream);
    const auto entries = core_.SavedEntries();
    const DWORD header[3] = {StreamMark, StreamFormat, static_cast<DWORD>(entries.size())};
    if (HRESULT status = io.Write(header, sizeof header); FAILED(status)) return status;
    for (const BagEntry& entry : entries) {
      if (HRESULT status = io.WriteText(entry.Name); FAILED(status)) return status;
      HRESULT status = S_OK;
      if (const auto* text = std::get_if<std::u16string>(&entry.Value)) {
        const WORD type = StreamText;
        status = io.Write(&type, sizeof type);
        if (SUCCEEDED(status)) status = io.WriteText(*text);
      } else {
        const bool isFlag = std::holds_alternative<bool>(entry.Value);
        const WORD type = isFlag ? StreamBoolean : StreamInt32;
        // A flag is stored as a four-byte -1 or 0, although VARIANT_BOOL has two bytes; Load
        // accepts any value but 0 as true. An entry that is neither flag nor 32-bit integer makes
        // std::get throw, and Enter returns E_UNEXPECTED.
        const LONG number = isFlag ? (std::get<bool>(entry.Value) ? -1 : 0) : std::get<std::int32_t>(entry.Value);
        status = io.Write(&type, sizeof type);
        if (SUCCEEDED(status)) status = io.Write(&number, sizeof number);
      }
      if (FAILED(status)) return status;
    }
    // The flag changes after the last write succeeded, and only if the caller asks: saving a copy
    // elsewhere passes FALSE and leaves the control marked as changed.
    if (clearDirty) dirty_ = false;
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  return Enter([&] {
    // The size is exact for the present settings, not a fixed upper bound, so it must be asked
    // again after a text has changed.
    size->QuadPart = StreamSize(core_.SavedEntries());
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  return Enter([&] {
    // The bag is read entry by entry as the core asks. An entry that cannot be read counts as
    // absent and does not make the load fail.
    core_.ReadProperties([bag, log](const char16_t* name) { return ReadBagEntry(*bag, log, name); });
    core_.Resize();
    dirty_ = false;
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (bag == nullptr) return E_POINTER;
  return Enter([&] {
    // Every entry is written even when an earlier one fails; the first failure is reported.
    HRESULT first = S_OK;
    for (const BagEntry& entry : core_.SavedEntries()) {
      // Each entry gets a fresh variant, whose text is freed at the end of the turn.
      VariantScope value;
      ToVariant(entry.Value, value.Value);
      const HRESULT status = bag->Write(Wide(entry.Name), &value.Value);
      if (FAILED(status) && SUCCEEDED(first)) first = status;
    }
    // After any failed entry the control stays marked as changed, so the container can tell that
    // it still needs saving.
    if (SUCCEEDED(first) && clearDirty) dirty_ = false;
    return first;
  });
}

// IConnectionPointContainer

STDMETHODIMP NumbrelControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = nullptr;
  // The enumerator takes references on the points, and these count on the control. An enumerator
  // still held by a client therefore keeps the control alive.
  return Guarded([&] {
    *points = NewPointEnumerator({&propertyPoint_, &eventPoint_});
    return S_OK;
  });
}

STDMETHODIMP NumbrelControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  // The interface asked for decides between the two points. The reference added below goes to the
  // control by way of the point, and any other interface gets no point at all.
  if (IsEqualIID(iid, IID_IPropertyNotifySink)) {
    *point = &propertyPoint_;
  } else if (IsEqualIID(iid, DIID___Numbrel)) {
    *point = &eventPoint_;
  } else {
    return CONNECT_E_NOCONNECTION;
  }
  (*point)->AddRef();
  return S_OK;
}

}  // namespace numbrel::control::win
