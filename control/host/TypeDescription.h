#pragma once
// Reading type information into plain values: a type's attributes, members and the
// interfaces a class implements.

#include <cstdint>
#include <string>
#include <vector>

#include <numbrel/component.h>

#include "control/host/Outcome.h"

namespace numbrel::host {

struct ParamInfo {
  std::u16string Name;
  NbVarType Type = NB_VT_EMPTY;
  std::uint16_t Flags = 0;
};

struct MemberInfo {
  std::u16string Name;
  NbDispId DispId = NB_DISPID_UNKNOWN;
  std::uint16_t Kind = 0;
  std::uint16_t VtableIndex = 0;
  NbVarType ResultType = NB_VT_EMPTY;
  std::vector<ParamInfo> Params;
};

struct ImplementedInfo {
  NbGuid Guid{};
  std::u16string Name;
  std::uint16_t Flags = 0;
};

struct TypeDescription {
  NbGuid Guid{};
  std::u16string Name;
  std::uint32_t Locale = 0;
  std::uint16_t Kind = 0;
  std::uint16_t Flags = 0;
  std::vector<MemberInfo> Members;
  std::vector<ImplementedInfo> Implemented;
};

struct LibraryDescription {
  NbGuid Guid{};
  std::u16string Name;
  std::u16string HelpString;
  std::uint32_t Locale = 0;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
  std::uint16_t Flags = 0;
  std::vector<TypeDescription> Types;
};

/// Reads the description of type.
Outcome DescribeType(NbTypeInfo* type, TypeDescription& description);
/// Reads the description of the interface that object's dispatch interface describes.
Outcome DescribeDispatch(NbDispatch* object, TypeDescription& description);
/// Reads the description of lib with all its types.
Outcome DescribeLibrary(NbTypeLib* lib, LibraryDescription& description);

}  // namespace numbrel::host
