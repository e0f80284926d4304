// The type descriptions of Numbrelkit 1.1 as constant objects. Each reference handed out counts
// as a live object of the file, so that the descriptions' texts outlive every holder.

#include "control/ocx/TypeLibrary.h"

#include <span>

#include "common/AsciiText.h"
#include "control/layer/Layer.h"
#include "control/ocx/Module.h"

namespace numbrel::control {
namespace {

// Answers questions about the control's types from constant tables: one library object and one
// type object for each entry of Types. Callers start at NumbrelTypeInfo or NumbrelkitTypeLib and
// move on by index or identifier, and every step hands out a counted reference to a static object,
// so nothing is allocated or freed. The functions at the end serve dispatch calls: MapNames turns
// names into ids, and SelectMember turns an id with call flags into a position in the member
// table.
constexpr std::uint32_t EnglishLocale = 1033;

// TypeIndex is a position in Types and TypeInfos, not a pointer, which lets the class refer to
// types defined after it.
struct ImplementedType {
  std::uint32_t TypeIndex;
  std::uint16_t Flags;
};

// The spans only point at static arrays. A class fills Implemented and leaves Members empty; a
// dispatch type does the reverse, and the events type has neither.
struct TypeDescription {
  const NbGuid* Guid;
  const NbChar* Name;
  std::uint16_t Kind;
  std::uint16_t Flags;
  std::span<const NbMemberDesc> Members;
  std::span<const ImplementedType> Implemented;
};

// The positions of the types in the library.
enum TypeIndex : std::uint32_t { NumbrelClassIndex, NumbrelInterfaceIndex, NumbrelEventsIndex, TypeCount };

// Both entries are defaults, one for each direction: _Numbrel for calls into the control, and the
// source entry for events that the control sends out.
constexpr ImplementedType NumbrelClassInterfaces[] = {
    {NumbrelInterfaceIndex, NB_IMPL_FLAG_DEFAULT},
    {NumbrelEventsIndex, NB_IMPL_FLAG_DEFAULT | NB_IMPL_FLAG_SOURCE},
};

// A control placed on a container, not creatable by clients.
constexpr std::uint16_t ClassFlags = NB_TYPE_FLAG_CONTROL;
constexpr std::uint16_t InterfaceFlags = NB_TYPE_FLAG_HIDDEN | NB_TYPE_FLAG_DUAL |
                                         NB_TYPE_FLAG_NON_EXTENSIBLE | NB_TYPE_FLAG_AUTOMATION |
                                         NB_TYPE_FLAG_DISPATCHABLE;
constexpr std::uint16_t EventsFlags =
    NB_TYPE_FLAG_HIDDEN | NB_TYPE_FLAG_NON_EXTENSIBLE | NB_TYPE_FLAG_DISPATCHABLE;

// The rows must follow the order of the TypeIndex enumeration, because DescriptionOf and
// GetTypeInfoOfGuid use the position as the index.
const TypeDescription Types[TypeCount] = {
    {&NbClsidNumbrel, u"Numbrel", NB_TYPE_KIND_CLASS, ClassFlags, {}, NumbrelClassInterfaces},
    {&NbIidNumbrel, u"_Numbrel", NB_TYPE_KIND_DISPATCH, InterfaceFlags, NumbrelMembers, {}},
    {&NbIidNumbrelEvents, u"__Numbrel", NB_TYPE_KIND_DISPATCH, EventsFlags, {}, {}},
};

// Interface must stay the first member: callers hold a pointer to it, and DescriptionOf casts that
// back to the whole object to read Index.
struct TypeInfoObject {
  NbTypeInfo Interface;
  std::uint32_t Index;
};

struct TypeLibObject {
  NbTypeLib Interface;
};

const TypeDescription& DescriptionOf(NbTypeInfo* self) {
  return Types[reinterpret_cast<TypeInfoObject*>(self)->Index];
}

// The object is static and has no count of its own, so only the module's count changes and the
// returned 2 is a fixed value.
std::uint32_t AddRefConstant(NbUnknown*) {
  AddModuleObject();
  return 2;
}

// Returns 1 and never 0, since the object continues to exist after its last holder has let go.
std::uint32_t ReleaseConstant(NbUnknown*) {
  ReleaseModuleObject();
  return 1;
}

// Declared early to break a circle: GetImplementedType needs this function, which needs TypeInfos,
// whose entries point to the vtable that contains GetImplementedType.
NbTypeInfo* TypeInfoAt(std::uint32_t index);

NbStatus TypeInfoQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (!layer::SameGuid(*iid, NbIidUnknown) && !layer::SameGuid(*iid, NbIidTypeInfo)) {
    return NB_E_NO_INTERFACE;
  }
  AddRefConstant(self);
  *object = self;
  return NB_S_OK;
}

NbStatus GetTypeAttr(NbTypeInfo* self, NbTypeAttr* attr) {
  if (attr == nullptr) return NB_E_POINTER;
  // The two counts written below are the limits for the indexes of GetMember and
  // GetImplementedType. For the class they are 0 and 2.
  const TypeDescription& type = DescriptionOf(self);
  *attr = NbTypeAttr{*type.Guid,
                     type.Name,
                     EnglishLocale,
                     type.Kind,
                     type.Flags,
                     static_cast<std::uint16_t>(type.Members.size()),
                     static_cast<std::uint16_t>(type.Implemented.size())};
  return NB_S_OK;
}

NbStatus GetMember(NbTypeInfo* self, std::uint32_t index, NbMemberDesc* member) {
  if (member == nullptr) return NB_E_POINTER;
  const TypeDescription& type = DescriptionOf(self);
  if (index >= type.Members.size()) return NB_E_BAD_INDEX;
  *member = type.Members[index];
  return NB_S_OK;
}

NbStatus GetImplementedType(NbTypeInfo* self, std::uint32_t index, std::uint16_t* flags, NbTypeInfo** out) {
  if (flags == nullptr || out == nullptr) return NB_E_POINTER;
  *out = nullptr;
  const TypeDescription& type = DescriptionOf(self);
  // A bad index leaves *out null and *flags untouched. Otherwise TypeInfoAt has already added the
  // reference that the caller must release.
  if (index >= type.Implemented.size()) return NB_E_BAD_INDEX;
  *flags = type.Implemented[index].Flags;
  *out = TypeInfoAt(type.Implemented[index].TypeIndex);
  return NB_S_OK;
}

NbStatus TypeInfoGetIDsOfNames(NbTypeInfo* self, const NbChar* const* names, std::uint32_t count,
                               NbDispId* ids) {
  // MapNames searches the members of _Numbrel whatever type was asked, so types without members
  // must be answered here, or they would claim names that are not theirs.
  if (DescriptionOf(self).Members.empty()) {
    if (ids == nullptr || names == nullptr) return NB_E_POINTER;
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = NB_DISPID_UNKNOWN;
    return count == 0 ? NB_S_OK : NB_E_UNKNOWN_NAME;
  }
  return MapNames(names, count, ids);
}

NbStatus GetContainingTypeLib(NbTypeInfo* self, NbTypeLib** lib, std::uint32_t* index) {
  if (lib == nullptr) return NB_E_POINTER;
  *lib = NumbrelkitTypeLib();
  // The index is optional, while the library is required and comes with a reference that the
  // caller must release.
  if (index != nullptr) *index = reinterpret_cast<TypeInfoObject*>(self)->Index;
  return NB_S_OK;
}

const NbTypeInfoVtbl TypeInfoVtable = {
    {TypeInfoQueryInterface, AddRefConstant, ReleaseConstant},
    GetTypeAttr,
    GetMember,
    GetImplementedType,
    TypeInfoGetIDsOfNames,
    GetContainingTypeLib,
};

// Each Index must equal the object's own position, or a type would describe itself with another
// type's data.
TypeInfoObject TypeInfos[TypeCount] = {
    {{&TypeInfoVtable}, NumbrelClassIndex},
    {{&TypeInfoVtable}, NumbrelInterfaceIndex},
    {{&TypeInfoVtable}, NumbrelEventsIndex},
};

// Does not check index, so callers must pass one below TypeCount.
NbTypeInfo* TypeInfoAt(std::uint32_t index) {
  AddModuleObject();
  return &TypeInfos[index].Interface;
}

NbStatus TypeLibQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  if (!layer::SameGuid(*iid, NbIidUnknown) && !layer::SameGuid(*iid, NbIidTypeLib)) {
    return NB_E_NO_INTERFACE;
  }
  AddRefConstant(self);
  *object = self;
  return NB_S_OK;
}

NbStatus GetLibAttr(NbTypeLib*, NbLibAttr* attr) {
  if (attr == nullptr) return NB_E_POINTER;
  *attr = NbLibAttr{NbLibIdNumbrelkit, u"Numbrelkit", u"Numbrelkit", EnglishLocale, 1, 1,
                    NB_LIB_FLAG_CONTROL};
  return NB_S_OK;
}

NbStatus GetTypeInfoCount(NbTypeLib*, std::uint32_t* count) {
  if (count == nullptr) return NB_E_POINTER;
  *count = TypeCount;
  return NB_S_OK;
}

NbStatus GetTypeInfo(NbTypeLib*, std::uint32_t index, NbTypeInfo** type) {
  if (type == nullptr) return NB_E_POINTER;
  *type = nullptr;
  if (index >= TypeCount) return NB_E_BAD_INDEX;
  *type = TypeInfoAt(index);
  return NB_S_OK;
}

NbStatus GetTypeInfoOfGuid(NbTypeLib*, const NbGuid* guid, NbTypeInfo** type) {
  if (type == nullptr || guid == nullptr) return NB_E_POINTER;
  *type = nullptr;
  for (std::uint32_t index = 0; index < TypeCount; ++index) {
    if (layer::SameGuid(*Types[index].Guid, *guid)) {
      *type = TypeInfoAt(index);
      return NB_S_OK;
    }
  }
  return NB_E_ELEMENT_NOT_FOUND;
}

const NbTypeLibVtbl TypeLibVtable = {
    {TypeLibQueryInterface, AddRefConstant, ReleaseConstant},
    GetLibAttr,
    GetTypeInfoCount,
    GetTypeInfo,
    GetTypeInfoOfGuid,
};

TypeLibObject TheTypeLib = {{&TypeLibVtable}};

// The search continues past the first entry with this dispId, since a property's getter and putter
// may share one and only the putter may have the parameter. Positions count from 0, and position
// is left alone when nothing matches.
bool IsParamOf(NbDispId dispId, std::u16string_view name, NbDispId& position) {
  for (const NbMemberDesc& member : NumbrelMembers) {
    if (member.DispId != dispId) continue;
    for (std::uint16_t i = 0; i < member.ParamCount; ++i) {
      if (EqualsIgnoringCase(name, member.Params[i].Name)) {
        position = i;
        return true;
      }
    }
  }
  return false;
}

NbDispId DispIdOfName(std::u16string_view name) {
  for (const NbMemberDesc& member : NumbrelMembers) {
    if (EqualsIgnoringCase(name, member.Name)) return member.DispId;
  }
  return NB_DISPID_UNKNOWN;
}

}  // namespace

// Where a getter and a putter share a DispId, the flags decide between them. A put flag rules out
// methods and getters, and a by-reference put without the plain put flag matches nothing. A getter
// also accepts the method flag alone, because some clients read a property as if calling it. The
// result is a table position, so NumbrelMember must list the members in table order; Count means
// no match.
NumbrelMember SelectMember(NbDispId dispId, std::uint16_t flags) {
  const bool put = (flags & (NB_DISPATCH_PROPERTY_PUT | NB_DISPATCH_PROPERTY_PUT_REF)) != 0;
  for (std::size_t i = 0; i < NumbrelMembers.size(); ++i) {
    const NbMemberDesc& member = NumbrelMembers[i];
    if (member.DispId != dispId) continue;
    const bool suits = put ? member.Kind == NB_DISPATCH_PROPERTY_PUT && (flags & NB_DISPATCH_PROPERTY_PUT) != 0
                           : (member.Kind == NB_DISPATCH_METHOD && (flags & NB_DISPATCH_METHOD) != 0) ||
                                 (member.Kind == NB_DISPATCH_PROPERTY_GET &&
                                  (flags & (NB_DISPATCH_METHOD | NB_DISPATCH_PROPERTY_GET)) != 0);
    if (suits) return static_cast<NumbrelMember>(i);
  }
  return NumbrelMember::Count;
}

// The first name is a member and the rest are its parameters: a member followed by the name of its
// second parameter gives the member's DispId and 1.
NbStatus MapNames(const NbChar* const* names, std::uint32_t count, NbDispId* ids) {
  if (names == nullptr || ids == nullptr) return NB_E_POINTER;
  if (count == 0) return NB_S_OK;
  // Every id is preset before any lookup, so a null name found on the way leaves no half-made
  // mapping behind.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (names[i] == nullptr) return NB_E_POINTER;
    ids[i] = NB_DISPID_UNKNOWN;
  }
  bool allKnown = true;
  ids[0] = DispIdOfName(layer::NulTerminated(names[0]));
  allKnown = ids[0] != NB_DISPID_UNKNOWN;
  for (std::uint32_t i = 1; i < count; ++i) {
    NbDispId position = NB_DISPID_UNKNOWN;
    // IsParamOf stands to the left of && so that it runs for each name. The other way round, one
    // unknown name would leave all later parameters unmapped.
    allKnown = IsParamOf(ids[0], layer::NulTerminated(names[i]), position) && allKnown;
    ids[i] = position;
  }
  // With NB_E_UNKNOWN_NAME the ids that were found remain filled in, and the caller can tell the
  // unknown names by NB_DISPID_UNKNOWN.
  return allKnown ? NB_S_OK : NB_E_UNKNOWN_NAME;
}

// The caller receives a counted reference and must release it, or the module's object count never
// returns to zero.
NbTypeInfo* NumbrelTypeInfo() { return TypeInfoAt(NumbrelInterfaceIndex); }

NbTypeLib* NumbrelkitTypeLib() {
  AddModuleObject();
  return &TheTypeLib.Interface;
}

}  // namespace numbrel::control
