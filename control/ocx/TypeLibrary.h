#pragma once
// The type library Numbrelkit 1.1: the class Numbrel, its dual interface _Numbrel with the
// fourteen members, and its empty event interface __Numbrel.

#include <array>
#include <cstddef>
#include <cstdint>

#include <numbrel/numbrel-control.h>

namespace numbrel::control {

inline constexpr NbParamDesc VarNameParams[] = {{u"varName", NB_VT_TEXT, NB_PARAM_FLAG_IN}};
inline constexpr NbParamDesc ExpParams[] = {
    {u"Exp", NB_VT_TEXT | NB_VT_BYREF, NB_PARAM_FLAG_IN | NB_PARAM_FLAG_OUT}};
inline constexpr NbParamDesc BoolNewValParams[] = {{u"NewVal", NB_VT_BOOL, NB_PARAM_FLAG_IN}};
inline constexpr NbParamDesc TextNewValParams[] = {{u"NewVal", NB_VT_TEXT, NB_PARAM_FLAG_IN}};
inline constexpr NbParamDesc Int32NewValParams[] = {{u"NewVal", NB_VT_INT32, NB_PARAM_FLAG_IN}};

/// The first vtable slot after the seven dispatch members.
inline constexpr std::uint16_t FirstOwnSlot = 7;

/// The positions of the members in NumbrelMembers, which are their vtable order.
enum class NumbrelMember : std::uint16_t {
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
  Count,
};

/// The members of _Numbrel in vtable order.
inline constexpr std::array<NbMemberDesc, static_cast<std::size_t>(NumbrelMember::Count)> NumbrelMembers = {{
    {u"ClearVarList", NB_DISPID_CLEAR_VAR_LIST, NB_DISPATCH_METHOD, 7, NB_VT_EMPTY, 0, nullptr},
    {u"GetVariableValue", NB_DISPID_GET_VARIABLE_VALUE, NB_DISPATCH_METHOD, 8, NB_VT_TEXT, 1, VarNameParams},
    {u"GetExpressionValue", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, 9, NB_VT_TEXT, 1, ExpParams},
    {u"ShowAbout", NB_DISPID_SHOW_ABOUT, NB_DISPATCH_METHOD, 10, NB_VT_EMPTY, 0, nullptr},
    {u"ErrorShowEnabled", NB_DISPID_ERROR_SHOW_ENABLED, NB_DISPATCH_PROPERTY_GET, 11, NB_VT_BOOL, 0, nullptr},
    {u"ErrorShowEnabled", NB_DISPID_ERROR_SHOW_ENABLED, NB_DISPATCH_PROPERTY_PUT, 12, NB_VT_EMPTY, 1, BoolNewValParams},
    {u"NumericalResult", NB_DISPID_NUMERICAL_RESULT, NB_DISPATCH_PROPERTY_GET, 13, NB_VT_DOUBLE, 0, nullptr},
    {u"VarsList", NB_DISPID_VARS_LIST, NB_DISPATCH_PROPERTY_GET, 14, NB_VT_TEXT, 0, nullptr},
    {u"ErrorCaptured", NB_DISPID_ERROR_CAPTURED, NB_DISPATCH_PROPERTY_GET, 15, NB_VT_BOOL, 0, nullptr},
    {u"ErrorNumber", NB_DISPID_ERROR_NUMBER, NB_DISPATCH_PROPERTY_GET, 16, NB_VT_INT16, 0, nullptr},
    {u"ErrorWindowCaption", NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPATCH_PROPERTY_GET, 17, NB_VT_TEXT, 0, nullptr},
    {u"ErrorWindowCaption", NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPATCH_PROPERTY_PUT, 18, NB_VT_EMPTY, 1, TextNewValParams},
    {u"ApproximateBit", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_GET, 19, NB_VT_INT32, 0, nullptr},
    {u"ApproximateBit", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, 20, NB_VT_EMPTY, 1, Int32NewValParams},
}};
static_assert(NumbrelMembers.size() == 14, "_Numbrel has fourteen members");

/// Returns the position in NumbrelMembers of the member with dispId whose kind suits flags, or
/// Count when there is none.
NumbrelMember SelectMember(NbDispId dispId, std::uint16_t flags);

/// Maps names[0] to a member's identifier and names[1..] to the positions of its parameters,
/// without regard to ASCII letter case.
NbStatus MapNames(const NbChar* const* names, std::uint32_t count, NbDispId* ids);

/// Returns a new reference to the description of _Numbrel.
NbTypeInfo* NumbrelTypeInfo();
/// Returns a new reference to the type library.
NbTypeLib* NumbrelkitTypeLib();

}  // namespace numbrel::control
