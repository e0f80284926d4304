// Reading type information into plain values.

#include "control/host/TypeDescription.h"

#include "control/host/Interfaces.h"
#include "control/layer/Layer.h"

namespace numbrel::host {
namespace {

// Walks the component layer's type information and copies it into values that own their strings,
// so a description stays usable after the component file is gone. DescribeLibrary runs
// DescribeType for each type, and DescribeDispatch runs it for the one type an object reports.
// DescribeType reads the attributes first, because their counts bound the loops over members and
// implemented interfaces. The first failed call ends the walk and comes back as an Outcome naming
// that call.
std::u16string Copy(const NbChar* text) { return std::u16string(layer::NulTerminated(text)); }

MemberInfo ToMemberInfo(const NbMemberDesc& desc) {
  MemberInfo member{Copy(desc.Name), desc.DispId, desc.Kind, desc.VtableIndex, desc.ResultType, {}};
  // Params is not read when ParamCount is 0.
  for (std::uint16_t i = 0; i < desc.ParamCount; ++i) {
    member.Params.push_back({Copy(desc.Params[i].Name), desc.Params[i].Type, desc.Params[i].Flags});
  }
  return member;
}

Outcome ReadImplemented(NbTypeInfo* type, std::uint32_t index, ImplementedInfo& implemented) {
  InterfacePtr<NbTypeInfo> other;
  const NbStatus status =
      type->Vtbl->GetImplementedType(type, index, &implemented.Flags, other.Out());
  if (Outcome read = Outcome::OfReceived(status, other.Get(), "GetImplementedType"); !read) return read;
  NbTypeAttr attr{};
  if (NbStatus read = other->Vtbl->GetTypeAttr(other.Get(), &attr); NB_FAILED(read)) {
    return Outcome::Of(read, "GetTypeAttr");
  }
  implemented.Guid = attr.Guid;
  implemented.Name = Copy(attr.Name);
  return {};
}

}  // namespace

Outcome DescribeType(NbTypeInfo* type, TypeDescription& description) {
  if (type == nullptr) return {NB_E_POINTER, "DescribeType needs a type"};
  NbTypeAttr attr{};
  if (NbStatus status = type->Vtbl->GetTypeAttr(type, &attr); NB_FAILED(status)) return Outcome::Of(status, "GetTypeAttr");
  description = {attr.Guid, Copy(attr.Name), attr.Locale, attr.Kind, attr.Flags, {}, {}};
  for (std::uint32_t i = 0; i < attr.MemberCount; ++i) {
    NbMemberDesc desc{};
    const NbStatus status = type->Vtbl->GetMember(type, i, &desc);
    // A member that names parameters must come with them.
    const void* params = desc.ParamCount > 0 ? static_cast<const void*>(desc.Params) : &desc;
    if (Outcome read = Outcome::OfReceived(status, params, "GetMember"); !read) return read;
    description.Members.push_back(ToMemberInfo(desc));
  }
  for (std::uint32_t i = 0; i < attr.ImplementedCount; ++i) {
    ImplementedInfo implemented;
    if (Outcome read = ReadImplemented(type, i, implemented); !read) return read;
    description.Implemented.push_back(std::move(implemented));
  }
  return {};
}

Outcome DescribeDispatch(NbDispatch* object, TypeDescription& description) {
  if (object == nullptr) return {NB_E_POINTER, "DescribeDispatch needs an object"};
  InterfacePtr<NbTypeInfo> type;
  const NbStatus status =
      object->Vtbl->GetTypeInfo(object, 0, 1033, type.Out());
  if (Outcome read = Outcome::OfReceived(status, type.Get(), "GetTypeInfo"); !read) return read;
  return DescribeType(type.Get(), description);
}

Outcome DescribeLibrary(NbTypeLib* lib, LibraryDescription& description) {
  if (lib == nullptr) return {NB_E_POINTER, "DescribeLibrary needs a library"};
  NbLibAttr attr{};
  if (NbStatus status = lib->Vtbl->GetLibAttr(lib, &attr); NB_FAILED(status)) return Outcome::Of(status, "GetLibAttr");
  description = {attr.Guid, Copy(attr.Name), Copy(attr.HelpString), attr.Locale, attr.MajorVersion,
                 attr.MinorVersion, attr.Flags, {}};
  std::uint32_t count = 0;
  if (NbStatus status = lib->Vtbl->GetTypeInfoCount(lib, &count); NB_FAILED(status)) {
    return Outcome::Of(status, "GetTypeInfoCount");
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    InterfacePtr<NbTypeInfo> type;
    const NbStatus status = lib->Vtbl->GetTypeInfo(lib, i, type.Out());
    if (Outcome read = Outcome::OfReceived(status, type.Get(), "GetTypeInfo"); !read) return read;
    TypeDescription typeDescription;
    if (Outcome read = DescribeType(type.Get(), typeDescription); !read) return read;
    description.Types.push_back(std::move(typeDescription));
  }
  return {};
}

}  // namespace numbrel::host
