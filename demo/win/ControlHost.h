#pragma once
// The demo window's container for the Numbrel control: it creates the control through COM by
// the class its saved layout names, sites it on the window (client site, in-place site and the
// ambient properties, as far as a control that is invisible at run time needs them), loads its
// settings from the layout's property bag and calls it late-bound, by dispatch identifier.

#include <windows.h>

#include <oaidl.h>

#include <string>
#include <string_view>

#include <numbrel/numbrel-control.h>

#include "common/LayoutText.h"

namespace numbrel::demo::win {

/// The dispatch identifiers of the control's members that the demo calls (its contract,
/// numbrel/numbrel-control.h).
enum class DispatchId : DISPID {
  ClearVarList = NB_DISPID_CLEAR_VAR_LIST,
  GetVariableValue = NB_DISPID_GET_VARIABLE_VALUE,
  GetExpressionValue = NB_DISPID_GET_EXPRESSION_VALUE,
  ShowAbout = NB_DISPID_SHOW_ABOUT,
  VarsList = NB_DISPID_VARS_LIST,
};

class SiteObject;

class ControlHost {
 public:
  ControlHost() = default;
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  /// Returns true when the class registry knows className (a programmatic identifier or a
  /// braced class GUID).
  static bool IsClassRegistered(std::u16string_view className);

  /// Creates the control of saved, sites it on owner, whose window owns the control's message
  /// boxes, and loads its settings from saved's entries. Returns the empty text, or why the
  /// control is not there; then every call does nothing.
  std::u16string Create(const layout::LayoutObject& saved, HWND owner);
  bool IsCreated() const { return dispatch_ != nullptr; }
  /// Takes the control off its site and lets it go.
  void Release();

  void ClearVarList();
  /// Evaluates exp, passed by reference: exp comes back as the control left it.
  std::u16string GetExpressionValue(std::u16string& exp);
  std::u16string VarsList();
  std::u16string GetVariableValue(std::u16string_view varName);
  void ShowAbout();

 private:
  /// Calls member id with args (in their order) and returns its status; the member's result,
  /// when it is a text, goes to text.
  HRESULT Invoke(DispatchId id, WORD flags, VARIANTARG* args, UINT count, std::u16string* text);

  SiteObject* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IDispatch* dispatch_ = nullptr;
};

}  // namespace numbrel::demo::win
