// The resource table of the control file.

#include "control/ocx/Resources.h"

#include <array>

#include <numbrel/numbrel-control.h>

#include "control/ocx/Exports.h"
#include "control/core/Pictures.h"

namespace numbrel::control {
namespace {

struct Resource {
  std::uint16_t Type;
  std::uint16_t Id;
  const void* Data;
  std::size_t Size;
};

constexpr std::array<Resource, 3> Resources = {{
    {NB_RESOURCE_BITMAP, NB_RESOURCE_ID_TOOLBOX_BITMAP, ToolboxBitmap.data(), ToolboxBitmap.size()},
    {NB_RESOURCE_BITMAP, NB_RESOURCE_ID_FACE_PICTURE, FacePicture.data(), FacePicture.size()},
    {NB_RESOURCE_VERSION, NB_RESOURCE_ID_VERSION, VersionRecord.data(), VersionRecord.size()},
}};

}  // namespace

// The caller gets a pointer into the file's own constants, not a copy: it must not free it, nor
// use it after the file is unloaded.
NbStatus FindResource(std::uint16_t type, std::uint16_t id, const void** data, std::size_t* size) {
  if (data == nullptr || size == nullptr) return NB_E_POINTER;
  *data = nullptr;
  *size = 0;
  for (const Resource& resource : Resources) {
    // Both numbers must match, since the two pictures share the bitmap type.
    if (resource.Type == type && resource.Id == id) {
      *data = resource.Data;
      *size = resource.Size;
      return NB_S_OK;
    }
  }
  return NB_E_ELEMENT_NOT_FOUND;
}

}  // namespace numbrel::control

NUMBREL_ENTRY NbStatus DllFindResource(std::uint16_t type, std::uint16_t id, const void** data,
                                       std::size_t* size) {
  // No guard is needed, as the search neither allocates nor throws.
  return numbrel::control::FindResource(type, id, data, size);
}
