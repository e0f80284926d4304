// Late-bound calls on the Numbrel control: members chosen by dispatch identifier and flags,
// arguments checked and converted, results delivered as variants.

#include "control/ocx/NumbrelDispatch.h"

#include "control/layer/Layer.h"
#include "control/ocx/NumbrelObject.h"
#include "control/ocx/TypeLibrary.h"

namespace numbrel::control {
namespace {

// The type library names the settings' properties as the settings table does, and gives them
// the control's dispatch identifiers.
constexpr bool NamedAsTheTableNames(NumbrelMember get, NumbrelMember put, Setting setting) {
  // The enum value is the row index, so ApproximateBit compares rows 12 and 13 of NumbrelMembers.
  // The enum and the table must therefore keep the same order.
  const NbMemberDesc& getter = NumbrelMembers[static_cast<std::size_t>(get)];
  const NbMemberDesc& putter = NumbrelMembers[static_cast<std::size_t>(put)];
  const std::u16string_view name = InfoOf(setting).Property;
  return getter.Name == name && putter.Name == name && getter.DispId == PropertyOf(setting).Dispid &&
         putter.DispId == PropertyOf(setting).Dispid;
}
// A property whose name or identifier differs between the two tables stops the build here, so a
// change to one table has to be made in the other as well.
static_assert(NamedAsTheTableNames(NumbrelMember::GetApproximateBit, NumbrelMember::PutApproximateBit, Setting::ApproximateBit) &&
              NamedAsTheTableNames(NumbrelMember::GetErrorShowEnabled, NumbrelMember::PutErrorShowEnabled,
                                   Setting::ErrorShowEnabled) &&
              NamedAsTheTableNames(NumbrelMember::GetErrorWindowCaption, NumbrelMember::PutErrorWindowCaption,
                                   Setting::ErrorWindowCaption));

// The cast relies on self being the Interface at the start of a NumbrelFace, which is what
// QueryInterface hands out for NbIidDispatch. The Owner pointer is then read from just behind it,
// so a pointer to the control face must not come here.
NumbrelObject& OwnerOf(NbDispatch* self) { return NumbrelObject::Of(reinterpret_cast<NbNumbrel*>(self)); }

// Owns a variant for the length of a scope.
struct VariantScope {
  VariantScope() { NbVariantInit(&Value); }
  ~VariantScope() { NbVariantClear(&Value); }
  // A copy would hold the same text pointer, and both destructors would clear it.
  VariantScope(const VariantScope&) = delete;
  VariantScope& operator=(const VariantScope&) = delete;
  NbVariant Value;
};

NbVariant MakeVariant(NbVarType type) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = type;
  return value;
}

NbVariant BoolVariant(bool flag) {
  NbVariant value = MakeVariant(NB_VT_BOOL);
  value.Value.Bool = flag ? NB_TRUE : NB_FALSE;
  return value;
}

NbVariant Int16Variant(std::int16_t number) {
  NbVariant value = MakeVariant(NB_VT_INT16);
  value.Value.Int16 = number;
  return value;
}

NbVariant Int32Variant(std::int32_t number) {
  NbVariant value = MakeVariant(NB_VT_INT32);
  value.Value.Int32 = number;
  return value;
}

NbVariant DoubleVariant(double number) {
  NbVariant value = MakeVariant(NB_VT_DOUBLE);
  value.Value.Double = number;
  return value;
}

// The variant owns the new text: whoever receives it must clear it or hand it on.
NbVariant TextVariant(std::u16string_view units) {
  NbVariant value = MakeVariant(NB_VT_TEXT);
  value.Value.Text = layer::NewText(units);
  return value;
}

// Checks the arguments' shape against the member: arrays, named arguments, count.
NbStatus CheckArguments(const NbMemberDesc& member, const NbDispParams& params) {
  // Null arrays are accepted as long as their counts are 0. Checking this first lets the code
  // below read NamedArgIds[0] and Args[0].
  if ((params.ArgCount > 0 && params.Args == nullptr) ||
      (params.NamedArgCount > 0 && params.NamedArgIds == nullptr) ||
      params.NamedArgCount > params.ArgCount) {
    return NB_E_INVALID_ARG;
  }
  // A put may name its value NB_DISPID_PROPERTY_PUT; nothing else takes named arguments.
  const bool namedValue = member.Kind == NB_DISPATCH_PROPERTY_PUT && params.NamedArgCount == 1 &&
                          params.NamedArgIds[0] == NB_DISPID_PROPERTY_PUT;
  if (params.NamedArgCount != 0 && !namedValue) return NB_E_NO_NAMED_ARGS;
  // ArgCount includes a named value: a put with ArgCount 1 and NamedArgCount 1 passes, as does one
  // with ArgCount 1 and no names. Once this check has passed, a member with one parameter can rely
  // on Args[0] being there.
  if (params.ArgCount != member.ParamCount) return NB_E_BAD_PARAM_COUNT;
  return NB_S_OK;
}

// Converts the member's only argument to type; a refusal names the argument in argError.
NbStatus ArgumentAs(const NbDispParams& params, NbVarType type, NbVariant& value, std::uint32_t* argError) {
  // Needs the argument count already checked by CheckArguments, and a value that is already
  // initialized, which VariantScope provides.
  const NbStatus status = NbVariantChangeType(&value, &params.Args[0], type);
  // The index is 0 because no member takes more than one argument. Running out of memory is not
  // the argument's fault, so argError stays untouched then.
  if (NB_FAILED(status) && status != NB_E_OUT_OF_MEMORY && argError != nullptr) *argError = 0;
  return status;
}

NbStatus RunGetVariableValue(NumbrelObject& object, const NbDispParams& params, NbVariant& out,
                             std::uint32_t* argError) {
  VariantScope name;
  if (NbStatus status = ArgumentAs(params, NB_VT_TEXT, name.Value, argError); NB_FAILED(status)) return status;
  // The returned string is a temporary that lives until the end of this statement, long enough for
  // TextVariant to copy its units.
  out = TextVariant(object.GetVariableValue(layer::TextView(name.Value.Value.Text)));
  return NB_S_OK;
}

// A text passed by reference receives the normalized text; one passed by value stays as it was.
NbStatus RunGetExpressionValue(NumbrelObject& object, const NbDispParams& params, NbVariant& out,
                               std::uint32_t* argError) {
  NbVariant& argument = params.Args[0];
  // Only the exact combination of text and by-reference gives a place to write back to. Any other
  // type leaves this null, and EvaluateText then skips the write-back.
  NbString* byReference = argument.Type == (NB_VT_TEXT | NB_VT_BYREF) ? argument.Value.TextRef : nullptr;
  VariantScope text;
  if (NbStatus status = ArgumentAs(params, NB_VT_TEXT, text.Value, argError); NB_FAILED(status)) return status;
  NbString answer = nullptr;
  object.EvaluateText(layer::TextView(text.Value.Value.Text), byReference, answer);
  // The variant takes over answer here, so InvokeMember's scope frees it if the caller wants no
  // result.
  out = MakeVariant(NB_VT_TEXT);
  out.Value.Text = answer;
  return NB_S_OK;
}

// Converts the value of a put to type and hands it to store.
template <class Store>
NbStatus RunPut(const NbDispParams& params, NbVarType type, std::uint32_t* argError, Store store) {
  // The converted value is cleared when this function returns, so store must not keep a pointer or
  // view into it. The scope also clears it when store throws.
  VariantScope value;
  if (NbStatus status = ArgumentAs(params, type, value.Value, argError); NB_FAILED(status)) return status;
  store(value.Value);
  return NB_S_OK;
}

NbStatus Run(NumbrelObject& o, NumbrelMember member, const NbDispParams& params, NbVariant& out,
             std::uint32_t* argError) {
  // Expects a member found by SelectMember and arguments passed by CheckArguments. Methods without
  // a result and puts leave out empty.
  switch (member) {
    case NumbrelMember::ClearVarList: o.ClearVarList(); return NB_S_OK;
    case NumbrelMember::GetVariableValue: return RunGetVariableValue(o, params, out, argError);
    case NumbrelMember::GetExpressionValue: return RunGetExpressionValue(o, params, out, argError);
    case NumbrelMember::ShowAbout: o.ShowAbout(); return NB_S_OK;
    case NumbrelMember::GetErrorShowEnabled: out = BoolVariant(o.ErrorShowEnabled()); return NB_S_OK;
    case NumbrelMember::PutErrorShowEnabled:
      // Any value other than NB_FALSE counts as true, not just NB_TRUE.
      return RunPut(params, NB_VT_BOOL, argError,
                    [&o](const NbVariant& v) { o.PutErrorShowEnabled(v.Value.Bool != NB_FALSE); });
    case NumbrelMember::GetNumericalResult: out = DoubleVariant(o.NumericalResult()); return NB_S_OK;
    case NumbrelMember::GetVarsList: out = TextVariant(o.VarsList()); return NB_S_OK;
    case NumbrelMember::GetErrorCaptured: out = BoolVariant(o.ErrorCaptured()); return NB_S_OK;
    case NumbrelMember::GetErrorNumber: out = Int16Variant(o.ErrorNumber()); return NB_S_OK;
    case NumbrelMember::GetErrorWindowCaption: out = TextVariant(o.ErrorWindowCaption()); return NB_S_OK;
    case NumbrelMember::PutErrorWindowCaption:
      return RunPut(params, NB_VT_TEXT, argError,
                    [&o](const NbVariant& v) { o.PutErrorWindowCaption(layer::TextView(v.Value.Text)); });
    case NumbrelMember::GetApproximateBit: out = Int32Variant(o.ApproximateBit()); return NB_S_OK;
    case NumbrelMember::PutApproximateBit:
      return RunPut(params, NB_VT_INT32, argError, [&o](const NbVariant& v) { o.PutApproximateBit(v.Value.Int32); });
    // Count is no member, and InvokeMember turns it away beforehand. The case makes the switch
    // name each enumerator.
    case NumbrelMember::Count: break;
  }
  return NB_E_MEMBER_NOT_FOUND;
}

NbStatus InvokeMember(NumbrelObject& object, NbDispId dispId, std::uint16_t flags, NbDispParams* params,
                      NbVariant* result, std::uint32_t* argError) {
  // Initialized before the checks, so that a refused or failed call leaves the caller an empty
  // variant.
  if (result != nullptr) NbVariantInit(result);
  // A property's get and put share one identifier, so the flags decide between them:
  // ErrorShowEnabled is row 4 for a get and row 5 for a put.
  const NumbrelMember member = SelectMember(dispId, flags);
  if (member == NumbrelMember::Count) return NB_E_MEMBER_NOT_FOUND;
  // Null params count as no arguments: a property get still runs, while a member with one
  // parameter fails with NB_E_BAD_PARAM_COUNT, as 0 is not 1.
  const NbDispParams none{};
  const NbDispParams& arguments = params != nullptr ? *params : none;
  if (NbStatus status = CheckArguments(NumbrelMembers[static_cast<std::size_t>(member)], arguments);
      NB_FAILED(status)) {
    return status;
  }
  // The result is built in a local scope even when the caller passes no result, so a returned text
  // is freed on that path and on a failure or exception.
  VariantScope out;
  const NbStatus status = Run(object, member, arguments, out.Value, argError);
  if (NB_SUCCEEDED(status) && result != nullptr) {
    *result = out.Value;
    // The assignment above copied only the struct, so a text in it now belongs to the caller.
    // Emptying out keeps its destructor from freeing that text.
    NbVariantInit(&out.Value);
  }
  return status;
}

}  // namespace

NbStatus NumbrelGetTypeInfoCount(NbDispatch* self, std::uint32_t* count) {
  if (count == nullptr) return NB_E_POINTER;
  // A read-only entry, so a host may ask for type information from a call-out while an evaluation
  // runs.
  return OwnerOf(self).EnterReadOnly([count] {
    *count = 1;
    return NB_S_OK;
  });
}

NbStatus NumbrelGetTypeInfo(NbDispatch* self, std::uint32_t index, std::uint32_t, NbTypeInfo** type) {
  if (type == nullptr) return NB_E_POINTER;
  *type = nullptr;
  return OwnerOf(self).EnterReadOnly([index, type] {
    // There is a single description, at index 0. Any other index leaves the caller's pointer null.
    if (index != 0) return NB_E_BAD_INDEX;
    *type = NumbrelTypeInfo();
    return NB_S_OK;
  });
}

NbStatus NumbrelGetIDsOfNames(NbDispatch* self, const NbChar* const* names, std::uint32_t count,
                              std::uint32_t, NbDispId* ids) {
  return OwnerOf(self).EnterReadOnly([&] { return MapNames(names, count, ids); });
}

NbStatus NumbrelInvoke(NbDispatch* self, NbDispId member, std::uint32_t, std::uint16_t flags,
                       NbDispParams* params, NbVariant* result, std::uint32_t* argError) {
  NumbrelObject& object = OwnerOf(self);
  // Gets go through Enter as well, so during an evaluation even reading a property returns
  // NB_E_BUSY. InvokeMember does not run then, and result and argError stay as the caller left
  // them.
  return object.Enter([&] { return InvokeMember(object, member, flags, params, result, argError); });
}

}  // namespace numbrel::control
