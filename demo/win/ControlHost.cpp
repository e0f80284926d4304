#include "demo/win/ControlHost.h"

#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "demo/win/WideText.h"

namespace numbrel::demo::win {

namespace {

/// The name under which the window's layout holds the control, and the window's own name.
constexpr wchar_t ControlName[] = L"Numbrel1";
constexpr wchar_t ContainerName[] = L"Form1";

/// The extent the layout keeps beside the settings, in HIMETRIC units.
constexpr char16_t ExtentXName[] = u"extentx";
constexpr char16_t ExtentYName[] = u"extenty";

/// Returns the class GUID that className names: a braced GUID or a programmatic identifier.
HRESULT ClassOf(std::u16string_view className, CLSID& clsid) {
  const std::u16string name(className);
  if (name.starts_with(u'{')) return CLSIDFromString(Wide(name), &clsid);
  return CLSIDFromProgID(Wide(name), &clsid);
}

/// Returns a status as the text of its eight hexadecimal digits.
std::u16string StatusText(HRESULT status) {
  wchar_t digits[16];
  wsprintfW(digits, L"0x%08lX", static_cast<unsigned long>(status));
  return FromWide(digits);
}

/// Returns the system's message for status, or its number.
std::u16string Describe(HRESULT status) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::u16string text = StatusText(status);
  if (length > 0 && message != nullptr) {
    std::u16string words = FromWide(message, length);
    while (!words.empty() && (words.back() == u'\n' || words.back() == u'\r' || words.back() == u' '))
      words.pop_back();
    text = words + u" (" + text + u")";
  }
  if (message != nullptr) LocalFree(message);
  return text;
}

/// Makes variant hold value: a Boolean, a 32-bit integer, a double or a text.
HRESULT ToVariant(const layout::LayoutValue& value, VARIANT& variant) {
  VariantInit(&variant);
  if (const bool* flag = std::get_if<bool>(&value)) {
    variant.vt = VT_BOOL;
    variant.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const std::int32_t* whole = std::get_if<std::int32_t>(&value)) {
    variant.vt = VT_I4;
    variant.lVal = *whole;
  } else if (const double* number = std::get_if<double>(&value)) {
    variant.vt = VT_R8;
    variant.dblVal = *number;
  } else {
    const std::u16string& text = std::get<std::u16string>(value);
    BSTR copy = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()));
    if (copy == nullptr) return E_OUTOFMEMORY;
    variant.vt = VT_BSTR;
    variant.bstrVal = copy;
  }
  return S_OK;
}

/// The IUnknown part of the container's objects: one reference count, and the interfaces that
/// Derived lists in Interfaces.
template <class Derived>
class ComObject {
 public:
  ULONG AddRefObject() { return static_cast<ULONG>(++references_); }
  ULONG ReleaseObject() {
    const long left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return static_cast<ULONG>(left);
  }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  long references_ = 1;
};

#define NUMBREL_COM_UNKNOWN                                                              \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {         \
    return QueryObject(iid, object);                                                     \
  }                                                                                      \
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }                   \
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }

/// The layout's entries of one control as a property bag. Reading asks for an entry by name,
/// without regard to ASCII letter case; a value of another type than the one asked for is
/// converted as the platform converts variants, independent of the user's locale.
class LayoutPropertyBag final : public IPropertyBag, public ComObject<LayoutPropertyBag> {
 public:
  explicit LayoutPropertyBag(const layout::LayoutObject& saved) : saved_(saved) {}
  NUMBREL_COM_UNKNOWN

  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override {
    if (name == nullptr || value == nullptr) return E_POINTER;
    const layout::LayoutEntry* entry = saved_.Find(FromWide(name));
    if (entry == nullptr) return E_INVALIDARG;
    const VARTYPE wanted = value->vt;
    VARIANT stored;
    if (const HRESULT made = ToVariant(entry->Value, stored); FAILED(made)) return made;
    HRESULT status = S_OK;
    if (wanted == VT_EMPTY || wanted == stored.vt) {
      VariantClear(value);
      *value = stored;
      return S_OK;
    }
    VARIANT converted;
    VariantInit(&converted);
    status = VariantChangeTypeEx(&converted, &stored, LOCALE_INVARIANT, 0, wanted);
    VariantClear(&stored);
    if (FAILED(status)) {
      if (log != nullptr) {
        EXCEPINFO failure{};
        failure.scode = status;
        log->AddError(name, &failure);
      }
      return status;
    }
    VariantClear(value);
    *value = converted;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT*) override {
    // The demo runs its layout and never saves it.
    return E_NOTIMPL;
  }

 private:
  friend class ComObject<LayoutPropertyBag>;
  ~LayoutPropertyBag() = default;

  HRESULT QueryObject(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
      *object = static_cast<IPropertyBag*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  const layout::LayoutObject& saved_;
};

/// The frame of the in-place site: the demo window itself, with no menus, tool space or status
/// line to lend.
class FrameObject final : public IOleInPlaceFrame, public ComObject<FrameObject> {
 public:
  explicit FrameObject(HWND window) : window_(window) {}
  NUMBREL_COM_UNKNOWN

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  friend class ComObject<FrameObject>;
  ~FrameObject() = default;

  HRESULT QueryObject(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
        IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
      *object = static_cast<IOleInPlaceFrame*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HWND window_;
};

}  // namespace

/// The site of the control on the demo window: its client site, its in-place site (whose
/// window, the demo's, owns the control's message boxes), its control site and the ambient
/// properties of a window at run time.
class SiteObject final : public IOleClientSite,
                         public IOleInPlaceSite,
                         public IOleControlSite,
                         public IDispatch,
                         public ComObject<SiteObject> {
 public:
  explicit SiteObject(HWND window) : window_(window) {}
  NUMBREL_COM_UNKNOWN

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return window_ != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        info == nullptr)
      return E_POINTER;
    *document = nullptr;
    *frame = new (std::nothrow) FrameObject(window_);
    if (*frame == nullptr) return E_OUTOFMEMORY;
    // The control is invisible at run time: it gets no room of its own on the window.
    SetRectEmpty(position);
    GetClientRect(window_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleControlSite
  HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** extended) override {
    if (extended != nullptr) *extended = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
    if (himetric == nullptr || container == nullptr) return E_POINTER;
    // The window measures in pixels: 2540 HIMETRIC units an inch.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if ((flags & XFORMCOORDS_HIMETRICTOCONTAINER) != 0) {
      container->x = static_cast<float>(himetric->x) * static_cast<float>(dpiX) / 2540.0f;
      container->y = static_cast<float>(himetric->y) * static_cast<float>(dpiY) / 2540.0f;
    } else if ((flags & XFORMCOORDS_CONTAINERTOHIMETRIC) != 0) {
      himetric->x = static_cast<LONG>(container->x * 2540.0f / static_cast<float>(dpiX) + 0.5f);
      himetric->y = static_cast<LONG>(container->y * 2540.0f / static_cast<float>(dpiY) + 0.5f);
    } else {
      return E_INVALIDARG;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnFocus(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids != nullptr && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (params != nullptr && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (result == nullptr) return E_POINTER;
    VariantInit(result);
    switch (id) {
      case DISPID_AMBIENT_USERMODE: return Boolean(result, true);
      case DISPID_AMBIENT_UIDEAD:
      case DISPID_AMBIENT_SHOWHATCHING:
      case DISPID_AMBIENT_SHOWGRABHANDLES:
      case DISPID_AMBIENT_MESSAGEREFLECT:
      case DISPID_AMBIENT_SUPPORTSMNEMONICS: return Boolean(result, false);
      case DISPID_AMBIENT_LOCALEID:
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(GetUserDefaultLCID());
        return S_OK;
      case DISPID_AMBIENT_DISPLAYNAME:
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(ControlName);
        return result->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
      case DISPID_AMBIENT_BACKCOLOR:
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(0x80000000u | COLOR_BTNFACE);
        return S_OK;
      case DISPID_AMBIENT_FORECOLOR:
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(0x80000000u | COLOR_BTNTEXT);
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

  /// Forgets the window: a control that asks after the demo let it go gets no owner.
  void Detach() { window_ = nullptr; }

 private:
  friend class ComObject<SiteObject>;
  ~SiteObject() = default;

  static HRESULT Boolean(VARIANT* result, bool value) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT QueryObject(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleControlSite)) {
      *object = static_cast<IOleControlSite*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch)) {
      *object = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HWND window_;
};

namespace {

/// Releases an interface pointer and clears it.
template <class Interface>
void ReleaseInterface(Interface*& pointer) {
  if (pointer != nullptr) pointer->Release();
  pointer = nullptr;
}

/// Returns the layout's value of name as a whole number of HIMETRIC units, if it is one.
bool ExtentEntry(const layout::LayoutObject& saved, std::u16string_view name, LONG& units) {
  const layout::LayoutEntry* entry = saved.Find(name);
  if (entry == nullptr) return false;
  const std::int32_t* whole = std::get_if<std::int32_t>(&entry->Value);
  if (whole == nullptr || *whole <= 0) return false;
  units = *whole;
  return true;
}

std::u16string ResultText(VARIANT& result) {
  std::u16string text;
  if (result.vt == VT_BSTR && result.bstrVal != nullptr)
    text = FromWide(result.bstrVal, SysStringLen(result.bstrVal));
  return text;
}

}  // namespace

ControlHost::~ControlHost() { Release(); }

bool ControlHost::IsClassRegistered(std::u16string_view className) {
  CLSID clsid;
  if (FAILED(ClassOf(className, clsid))) return false;
  // The class must name its server too: a programmatic identifier alone is not enough.
  wchar_t* text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text))) return false;
  std::wstring key = L"CLSID\\";
  key += text;
  key += L"\\InprocServer32";
  CoTaskMemFree(text);
  HKEY server = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &server) != ERROR_SUCCESS)
    return false;
  RegCloseKey(server);
  return true;
}

std::u16string ControlHost::Create(const layout::LayoutObject& saved, HWND owner) {
  Release();
  CLSID clsid;
  if (const HRESULT found = ClassOf(saved.ClassName, clsid); FAILED(found))
    return u"the class " + saved.ClassName + u" is not registered: " + Describe(found);
  HRESULT status = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&object_));
  if (FAILED(status)) {
    object_ = nullptr;
    return u"the class " + saved.ClassName + u" cannot be created: " + Describe(status);
  }
  site_ = new (std::nothrow) SiteObject(owner);
  if (site_ == nullptr) {
    Release();
    return u"out of memory";
  }
  DWORD misc = 0;
  if (FAILED(object_->GetMiscStatus(DVASPECT_CONTENT, &misc))) misc = 0;
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst) object_->SetClientSite(site_);

  // The saved settings: from the property bag, or the defaults of a new instance when the
  // control keeps no property bag.
  IPersistPropertyBag* persist = nullptr;
  status = object_->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(status) && persist != nullptr) {
    LayoutPropertyBag* bag = new (std::nothrow) LayoutPropertyBag(saved);
    status = bag == nullptr ? E_OUTOFMEMORY : persist->Load(bag, nullptr);
    if (bag != nullptr) bag->Release();
    persist->Release();
  } else {
    IPersistStreamInit* fresh = nullptr;
    status = object_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&fresh));
    if (SUCCEEDED(status) && fresh != nullptr) {
      status = fresh->InitNew();
      fresh->Release();
    }
  }
  if (FAILED(status)) {
    const std::u16string reason = u"the control's settings cannot be loaded: " + Describe(status);
    Release();
    return reason;
  }
  if (!siteFirst) object_->SetClientSite(site_);
  object_->SetHostNames(ContainerName, ControlName);

  SIZEL extent{};
  if (ExtentEntry(saved, ExtentXName, extent.cx) && ExtentEntry(saved, ExtentYName, extent.cy))
    object_->SetExtent(DVASPECT_CONTENT, &extent);
  // Invisible at run time: the control is not activated in place and draws nothing.

  status = object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch_));
  if (FAILED(status) || dispatch_ == nullptr) {
    dispatch_ = nullptr;
    const std::u16string reason = u"the control has no dispatch interface: " + Describe(status);
    Release();
    return reason;
  }
  return {};
}

void ControlHost::Release() {
  ReleaseInterface(dispatch_);
  if (object_ != nullptr) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  ReleaseInterface(object_);
  if (site_ != nullptr) {
    site_->Detach();
    site_->Release();
    site_ = nullptr;
  }
}

HRESULT ControlHost::Invoke(DispatchId id, WORD flags, VARIANTARG* args, UINT count,
                            std::u16string* text) {
  if (dispatch_ == nullptr) return E_UNEXPECTED;
  DISPPARAMS params{};
  // The dispatch interface takes the arguments last first; the demo passes at most one.
  params.rgvarg = args;
  params.cArgs = count;
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO failure{};
  UINT wrongArgument = 0;
  const HRESULT status = dispatch_->Invoke(static_cast<DISPID>(id), IID_NULL, LOCALE_USER_DEFAULT,
                                           flags, &params, &result, &failure, &wrongArgument);
  if (SUCCEEDED(status) && text != nullptr) *text = ResultText(result);
  VariantClear(&result);
  SysFreeString(failure.bstrSource);
  SysFreeString(failure.bstrDescription);
  SysFreeString(failure.bstrHelpFile);
  return status;
}

void ControlHost::ClearVarList() { Invoke(DispatchId::ClearVarList, DISPATCH_METHOD, nullptr, 0, nullptr); }

std::u16string ControlHost::GetExpressionValue(std::u16string& exp) {
  if (dispatch_ == nullptr) return {};
  BSTR line = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(exp.data()),
                                static_cast<UINT>(exp.size()));
  if (line == nullptr && !exp.empty()) return {};
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR | VT_BYREF;
  argument.pbstrVal = &line;
  std::u16string result;
  if (SUCCEEDED(Invoke(DispatchId::GetExpressionValue, DISPATCH_METHOD, &argument, 1, &result)))
    exp = FromWide(line != nullptr ? line : L"", SysStringLen(line));
  SysFreeString(line);
  return result;
}

std::u16string ControlHost::VarsList() {
  std::u16string result;
  Invoke(DispatchId::VarsList, DISPATCH_PROPERTYGET, nullptr, 0, &result);
  return result;
}

std::u16string ControlHost::GetVariableValue(std::u16string_view varName) {
  if (dispatch_ == nullptr) return {};
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(varName.data()),
                                       static_cast<UINT>(varName.size()));
  std::u16string result;
  if (argument.bstrVal != nullptr || varName.empty())
    Invoke(DispatchId::GetVariableValue, DISPATCH_METHOD, &argument, 1, &result);
  VariantClear(&argument);
  return result;
}

void ControlHost::ShowAbout() { Invoke(DispatchId::ShowAbout, DISPATCH_METHOD, nullptr, 0, nullptr); }

}  // namespace numbrel::demo::win
