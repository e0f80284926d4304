/*
 * Calls from a container arrive through the public COM bases of one object and work on one
 * reference count and one set of sites, sinks and flags. The object passes itself to core_, which
 * can then ask it, through the private PlatformFace base, to show an error box or to report a
 * changed property. Enter is the gate for work that must run on the creating thread and outside an
 * evaluation. Create is the only public way to an instance, and the private destructor leaves the
 * end of its life to the class itself.
 */
#pragma once
// One instance of the Numbrel control as a COM object: the dual interface _Numbrel, dispatched
// through the type library, and what a container needs of an ActiveX control that is invisible
// at run time, all over the control core (control/core).

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "control/core/ControlCore.h"
#include "control/win/Connections.h"
#include "control/win/Numbrel_h.h"

namespace numbrel::control::win {

// Several bases derive from IUnknown separately, and the same holds for IOleWindow and IPersist,
// so one override here serves all copies of a method. A plain conversion to IUnknown is therefore
// ambiguous: code has to go through one chosen base, and the same one each time, because COM
// compares IUnknown pointers to tell whether two interfaces belong to one object.
class NumbrelControl final : public _Numbrel,
                             public IProvideClassInfo,
                             public IOleObject,
                             public IOleControl,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IViewObject2,
                             public IPersistStreamInit,
                             public IPersistPropertyBag,
                             public IConnectionPointContainer,
                             private PlatformFace {
 public:
  /// Creates an instance and stores its interface iid in *object.
  static HRESULT Create(REFIID iid, void** object);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  // The destructor is private, so an outside holder can end the object's life only by giving back
  // references here.
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** type) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

  // _Numbrel
  STDMETHODIMP ClearVarList() override;
  // The client expects spaces around the name to be ignored (" x " finds x) and an unknown
  // variable to give an empty text.
  STDMETHODIMP GetVariableValue(BSTR varName, BSTR* result) override;
  // exp is read and written: the client passes full-width 1+2 with a comment and expects the
  // result 3 and the text "1+2 " back in exp.
  STDMETHODIMP GetExpressionValue(BSTR* exp, BSTR* result) override;
  STDMETHODIMP ShowAbout() override;
  STDMETHODIMP get_ErrorShowEnabled(VARIANT_BOOL* result) override;
  STDMETHODIMP put_ErrorShowEnabled(VARIANT_BOOL newVal) override;
  STDMETHODIMP get_NumericalResult(double* result) override;
  // One line per variable, as the client expects it: name, tab, equals sign, tab, space, value,
  // then a carriage return and a line feed.
  STDMETHODIMP get_VarsList(BSTR* result) override;
  STDMETHODIMP get_ErrorCaptured(VARIANT_BOOL* result) override;
  // -1 stands for no error; 0 is already an error, as the client's 1/0+3=4 shows.
  STDMETHODIMP get_ErrorNumber(short* result) override;
  STDMETHODIMP get_ErrorWindowCaption(BSTR* result) override;
  // The client expects a caption of blanks alone to be replaced by the built-in one.
  STDMETHODIMP put_ErrorWindowCaption(BSTR newVal) override;
  STDMETHODIMP get_ApproximateBit(LONG* result) override;
  // With 2 the client expects 14/3 to give 4.67; -1 is the value of a new instance.
  STDMETHODIMP put_ApproximateBit(LONG newVal) override;

  // IProvideClassInfo
  STDMETHODIMP GetClassInfo(ITypeInfo** type) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR application, LPCOLESTR document) override;
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT position) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* name) override;
  // The client expects S_OK for 5000 x 77 while GetExtent goes on giving 1164 x 1164.
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD connection) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(MSG* message) override;
  STDMETHODIMP OnAmbientPropertyChange(DISPID member) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IOleWindow (of IOleInPlaceObject and IOleInPlaceActiveObject)
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
  // IOleInPlaceObject
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override;
  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG message) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  STDMETHODIMP EnableModeless(BOOL enable) override;

  // IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc, HDC dc,
                    LPCRECTL bounds, LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                    ULONG_PTR contArgument) override;
  STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc,
                           LOGPALETTE** colours) override;
  STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  STDMETHODIMP Unfreeze(DWORD freeze) override;
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override;
  // This overload belongs to IViewObject2; the one with two parameters belongs to IOleObject. They
  // differ only in their parameters, so a changed signature would leave one of the interfaces
  // without its override.
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;

  // IPersist (of IPersistStreamInit and IPersistPropertyBag)
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  // IPersistStreamInit
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override;
  // IPersistPropertyBag
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  explicit NumbrelControl(ITypeLib* library);
  ~NumbrelControl();
  NumbrelControl(const NumbrelControl&) = delete;
  NumbrelControl& operator=(const NumbrelControl&) = delete;

  /// Runs body on the creator's thread outside an evaluation; RPC_E_WRONG_THREAD or
  /// RPC_E_CALL_REJECTED otherwise. The instance holds a reference to itself meanwhile.
  template <class Body>
  HRESULT Enter(Body&& body) noexcept;

  // Called by way of PlatformFace, so it can run while an evaluation is still on the stack; a
  // message box runs a message loop, through which further calls can arrive, and Enter turns those
  // away.
  void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override;
  void PropertyChanged(std::int32_t dispId, const char16_t* name) override;
  /// The window that owns the message box: the container's, or none.
  HWND ContainerWindow() const;
  /// Tells the in-place site (if any) that the control leaves in-place activity.
  void LeaveInPlace();
  void ReleaseSite();

  // Starts at 1, so a new instance already belongs to its creator, who has to give this reference
  // back once the caller holds its own.
  LONG references_ = 1;
  // Taken when the instance is constructed, so the thread that constructs it is the one Enter
  // accepts.
  DWORD creator_ = ::GetCurrentThreadId();
  ITypeLib* library_ = nullptr;
  ITypeInfo* numbrelType_ = nullptr;
  IOleClientSite* site_ = nullptr;
  IOleInPlaceSite* inPlaceSite_ = nullptr;
  IOleAdviseHolder* adviseHolder_ = nullptr;
  IAdviseSink* viewSink_ = nullptr;
  DWORD viewAspects_ = 0;
  DWORD viewAdvf_ = 0;
  bool dirty_ = false;
  ConnectionPoint propertyPoint_{*this, IID_IPropertyNotifySink};
  ConnectionPoint eventPoint_{*this, DIID___Numbrel};
  // Declared last, so it is built after the members above and destroyed before them; a callback
  // from the core finds them alive. Keep new members that the callbacks use above it.
  ControlCore core_{*this};
};

}  // namespace numbrel::control::win
