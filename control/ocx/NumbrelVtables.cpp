// The vtables of the Numbrel control's two faces. Each function is an entry point: it checks
// its pointers, enters the instance (creator's thread, not during an evaluation) and turns
// exceptions into statuses.

#include <cstddef>

#include "control/layer/Layer.h"
#include "control/ocx/NumbrelDispatch.h"
#include "control/ocx/NumbrelObject.h"
#include "control/ocx/TypeLibrary.h"

namespace numbrel::control {
namespace {

// Connects the C-style function slots of both faces to the one NumbrelObject behind them. A call
// arrives with a face pointer, Of reads the Owner stored beside that face's Interface, and a
// helper such as Get, Act or ActOnControl runs a small lambda on the owner. Calls that must also
// work while an expression is being evaluated use EnterReadOnly; the others use Enter and are then
// refused with NB_E_BUSY. The two constant tables at the end are what the faces point to, and
// their slot order is part of the binary contract with callers.
NumbrelObject& NumbrelOwner(NbUnknown* self) { return NumbrelObject::Of(reinterpret_cast<NbNumbrel*>(self)); }
// The unknown slots receive an NbUnknown pointer, but its address is that of the NbControl at the
// start of a ControlFace. The cast back is what lets Of reach the Owner.
NumbrelObject& ControlOwner(NbUnknown* self) { return NumbrelObject::Of(reinterpret_cast<NbControl*>(self)); }

// Both faces answer through this one function, so a query gives the same result whichever face was
// asked. It stays open during an evaluation, when a call-out may lead the host to ask for another
// interface. The pointer is cleared before entry, so a call refused for its thread still leaves
// null behind.
NbStatus QueryThrough(NumbrelObject& object, const NbGuid* iid, void** out) {
  if (out == nullptr) return NB_E_POINTER;
  *out = nullptr;
  return object.EnterReadOnly([&] { return object.QueryInterface(iid, out); });
}

NbStatus NumbrelQueryInterface(NbUnknown* self, const NbGuid* iid, void** out) {
  return QueryThrough(NumbrelOwner(self), iid, out);
}
// AddRef and Release skip the thread and evaluation checks: the count is atomic, so they may come
// from another thread, and Enter itself takes a reference through AddRef.
std::uint32_t NumbrelAddRef(NbUnknown* self) { return NumbrelOwner(self).AddRef(); }
std::uint32_t NumbrelRelease(NbUnknown* self) { return NumbrelOwner(self).Release(); }

// Runs a getter that delivers a value through result.
template <class Value, class Getter>
NbStatus Get(NbNumbrel* self, Value* result, Getter getter) {
  if (result == nullptr) return NB_E_POINTER;
  *result = Value{};
  NumbrelObject& object = NumbrelObject::Of(self);
  // When Enter refuses the call or getter throws, the assignment is never reached and the caller
  // keeps the Value{} stored above: a null text or a zero number.
  return object.Enter([&] {
    *result = getter(object);
    return NB_S_OK;
  });
}

// For members without a result of their own: the action returns nothing, so the status is NB_S_OK
// unless Enter refuses the call or an exception is turned into a status.
template <class Action>
NbStatus Act(NbNumbrel* self, Action action) {
  NumbrelObject& object = NumbrelObject::Of(self);
  return object.Enter([&] {
    action(object);
    return NB_S_OK;
  });
}

NbBool AsBool(bool value) { return value ? NB_TRUE : NB_FALSE; }

NbStatus ClearVarList(NbNumbrel* self) {
  return Act(self, [](NumbrelObject& o) { o.ClearVarList(); });
}

NbStatus GetVariableValue(NbNumbrel* self, NbString varName, NbString* result) {
  // The lambda captures only the caller's text pointer, which has to stay valid just for this
  // call. The engine's answer is a temporary string, so it must become an NbString before the
  // lambda returns.
  return Get(self, result, [varName](NumbrelObject& o) {
    return layer::NewText(o.GetVariableValue(layer::TextView(varName)));
  });
}

// This does not use Get because exp is both input and output: its text is evaluated and then
// replaced by the normalized form. When memory runs out, *exp keeps the caller's text and *result
// stays null.
NbStatus GetExpressionValue(NbNumbrel* self, NbString* exp, NbString* result) {
  if (exp == nullptr || result == nullptr) return NB_E_POINTER;
  *result = nullptr;
  // The view passed as input looks into the same text that exp lets EvaluateText replace, so the
  // input must be fully read before the replacement.
  return Act(self, [exp, result](NumbrelObject& o) { o.EvaluateText(layer::TextView(*exp), exp, *result); });
}

NbStatus ShowAbout(NbNumbrel* self) {
  return Act(self, [](NumbrelObject& o) { o.ShowAbout(); });
}

NbStatus GetErrorShowEnabled(NbNumbrel* self, NbBool* result) {
  return Get(self, result, [](NumbrelObject& o) { return AsBool(o.ErrorShowEnabled()); });
}

NbStatus PutErrorShowEnabled(NbNumbrel* self, NbBool newVal) {
  // Any value other than NB_FALSE switches the setting on, so hosts need not pass exactly NB_TRUE.
  return Act(self, [newVal](NumbrelObject& o) { o.PutErrorShowEnabled(newVal != NB_FALSE); });
}

NbStatus GetNumericalResult(NbNumbrel* self, double* result) {
  return Get(self, result, [](NumbrelObject& o) { return o.NumericalResult(); });
}

NbStatus GetVarsList(NbNumbrel* self, NbString* result) {
  return Get(self, result, [](NumbrelObject& o) { return layer::NewText(o.VarsList()); });
}

NbStatus GetErrorCaptured(NbNumbrel* self, NbBool* result) {
  return Get(self, result, [](NumbrelObject& o) { return AsBool(o.ErrorCaptured()); });
}

NbStatus GetErrorNumber(NbNumbrel* self, std::int16_t* result) {
  return Get(self, result, [](NumbrelObject& o) { return o.ErrorNumber(); });
}

NbStatus GetErrorWindowCaption(NbNumbrel* self, NbString* result) {
  return Get(self, result, [](NumbrelObject& o) { return layer::NewText(o.ErrorWindowCaption()); });
}

NbStatus PutErrorWindowCaption(NbNumbrel* self, NbString newVal) {
  return Act(self, [newVal](NumbrelObject& o) { o.PutErrorWindowCaption(layer::TextView(newVal)); });
}

NbStatus GetApproximateBit(NbNumbrel* self, std::int32_t* result) {
  return Get(self, result, [](NumbrelObject& o) { return o.ApproximateBit(); });
}

NbStatus PutApproximateBit(NbNumbrel* self, std::int32_t newVal) {
  return Act(self, [newVal](NumbrelObject& o) { o.PutApproximateBit(newVal); });
}

NbStatus ControlQueryInterface(NbUnknown* self, const NbGuid* iid, void** out) {
  return QueryThrough(ControlOwner(self), iid, out);
}
// Counts on the same references_ as the other face, so a reference taken through one face keeps
// both alive.
std::uint32_t ControlAddRef(NbUnknown* self) { return ControlOwner(self).AddRef(); }
std::uint32_t ControlRelease(NbUnknown* self) { return ControlOwner(self).Release(); }

// Unlike Act, this passes on the status that the action returns; Save needs that to report a
// failed write to the container.
template <class Action>
NbStatus ActOnControl(NbControl* self, Action action) {
  NumbrelObject& object = NumbrelObject::Of(self);
  return object.Enter([&] { return action(object); });
}

NbStatus SetSite(NbControl* self, NbSite* site) {
  return ActOnControl(self, [site](NumbrelObject& o) {
    o.SetSite(site);
    return NB_S_OK;
  });
}

NbStatus GetSite(NbControl* self, NbSite** site) {
  if (site == nullptr) return NB_E_POINTER;
  *site = nullptr;
  NumbrelObject& object = NumbrelObject::Of(self);
  // The caller receives a reference of its own and has to release it. An instance without a site
  // gives null together with NB_S_OK.
  return object.EnterReadOnly([&] {
    *site = object.Site();
    return NB_S_OK;
  });
}

NbStatus InitNew(NbControl* self) {
  return ActOnControl(self, [](NumbrelObject& o) {
    o.UserControl_InitProperties();
    o.UserControl_Resize();
    return NB_S_OK;
  });
}

NbStatus Load(NbControl* self, NbPropertyBag* bag) {
  if (bag == nullptr) return NB_E_POINTER;
  return ActOnControl(self, [bag](NumbrelObject& o) {
    o.UserControl_ReadProperties(*bag);
    // Resizing comes last so that the fixed size holds after loading, whatever extent the bag
    // contained.
    o.UserControl_Resize();
    return NB_S_OK;
  });
}

NbStatus Save(NbControl* self, NbPropertyBag* bag) {
  if (bag == nullptr) return NB_E_POINTER;
  return ActOnControl(self, [bag](NumbrelObject& o) { return o.UserControl_WriteProperties(*bag); });
}

// The requested size is not used: the control has a fixed size, and any request sets it back to
// that. A container learns the actual size from GetExtent.
NbStatus SetExtent(NbControl* self, const NbSize* extent) {
  if (extent == nullptr) return NB_E_POINTER;
  return ActOnControl(self, [](NumbrelObject& o) {
    o.UserControl_Resize();
    return NB_S_OK;
  });
}

NbStatus GetExtent(NbControl* self, NbSize* extent) {
  if (extent == nullptr) return NB_E_POINTER;
  NumbrelObject& object = NumbrelObject::Of(self);
  return object.EnterReadOnly([&] {
    *extent = object.Extent();
    return NB_S_OK;
  });
}

NbStatus GetMiscStatus(NbControl* self, std::uint32_t* flags) {
  if (flags == nullptr) return NB_E_POINTER;
  NumbrelObject& object = NumbrelObject::Of(self);
  return object.EnterReadOnly([&] {
    *flags = NB_NUMBREL_MISC_STATUS;
    return NB_S_OK;
  });
}

// The vtable order must be the order of the member table.
constexpr std::size_t SlotOf(std::size_t offset) { return offset / sizeof(void (*)()); }
// Dividing a byte offset by the pointer size gives the slot. Three unknown and four dispatch
// functions come first, so with 8-byte pointers ClearVarList lies at offset 56, and 56 / 8 = 7.
static_assert(SlotOf(offsetof(NbNumbrelVtbl, ClearVarList)) == NumbrelMembers[0].VtableIndex);
static_assert(SlotOf(offsetof(NbNumbrelVtbl, GetExpressionValue)) == NumbrelMembers[2].VtableIndex);
static_assert(SlotOf(offsetof(NbNumbrelVtbl, PutErrorShowEnabled)) == NumbrelMembers[5].VtableIndex);
static_assert(SlotOf(offsetof(NbNumbrelVtbl, GetErrorNumber)) == NumbrelMembers[9].VtableIndex);
static_assert(SlotOf(offsetof(NbNumbrelVtbl, PutApproximateBit)) == NumbrelMembers[13].VtableIndex);
// The checks above sample single members; this one compares the total, so a slot added to only one
// of the two tables stops the compilation.
static_assert(SlotOf(sizeof(NbNumbrelVtbl)) == FirstOwnSlot + NumbrelMembers.size());

}  // namespace

// The entries are matched by position alone. Two functions of the same signature, such as
// GetVarsList and GetErrorWindowCaption, could be swapped here without an error, because the
// assertions above check the structure and not this list.
const NbNumbrelVtbl NumbrelVtable = {
    {{NumbrelQueryInterface, NumbrelAddRef, NumbrelRelease},
     NumbrelGetTypeInfoCount,
     NumbrelGetTypeInfo,
     NumbrelGetIDsOfNames,
     NumbrelInvoke},
    ClearVarList,
    GetVariableValue,
    GetExpressionValue,
    ShowAbout,
    GetErrorShowEnabled,
    PutErrorShowEnabled,
    GetNumericalResult,
    GetVarsList,
    GetErrorCaptured,
    GetErrorNumber,
    GetErrorWindowCaption,
    PutErrorWindowCaption,
    GetApproximateBit,
    PutApproximateBit,
};

// Has its own three unknown functions because self points to a ControlFace here, not a
// NumbrelFace.
const NbControlVtbl ControlVtable = {
    {ControlQueryInterface, ControlAddRef, ControlRelease},
    SetSite,
    GetSite,
    InitNew,
    Load,
    Save,
    SetExtent,
    GetExtent,
    GetMiscStatus,
};

}  // namespace numbrel::control
