// The container's site and its layer interface.

#include "control/host/Site.h"

#include "control/layer/Layer.h"

namespace numbrel::host {
namespace {

// Lets a control call back into its container through a C function table. The site functions of
// the table turn the NbSite pointer into its Site, which works because Interface is the first
// field of SiteFace, and forward to that object. Handler calls pass through Guarded, so an
// exception becomes NB_E_FAIL, while the extent is simply stored and read back.
Site& SiteOf(NbSite* self) { return *reinterpret_cast<SiteFace*>(self)->Owner; }

NbStatus SiteQueryInterface(NbUnknown* self, const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  // Both identifiers get the same pointer, since the NbSite vtable begins with the NbUnknown one.
  if (!layer::SameGuid(*iid, NbIidUnknown) && !layer::SameGuid(*iid, NbIidSite)) return NB_E_NO_INTERFACE;
  *object = self;
  return NB_S_OK;
}

std::uint32_t SiteAddRef(NbUnknown*) { return 1; }
std::uint32_t SiteRelease(NbUnknown*) { return 1; }

// Exceptions must not cross the C function pointers into the control, so whatever body throws ends
// here.
template <class Body>
NbStatus Guarded(Body&& body) noexcept {
  try {
    body();
    return NB_S_OK;
  } catch (...) {
    return NB_E_FAIL;
  }
}

NbStatus OnPropertyChanged(NbSite* self, NbDispId member, const NbChar* name) {
  return Guarded([&] { SiteOf(self).PropertyChanged(member, layer::NulTerminated(name)); });
}

NbStatus ShowMessage(NbSite* self, NbString caption, NbString text) {
  return Guarded([&] { SiteOf(self).ShowMessage(layer::TextView(caption), layer::TextView(text)); });
}

NbStatus SetExtent(NbSite* self, const NbSize* extent) {
  if (extent == nullptr) return NB_E_POINTER;
  SiteOf(self).SetExtent(*extent);
  return NB_S_OK;
}

NbStatus GetExtent(NbSite* self, NbSize* extent) {
  if (extent == nullptr) return NB_E_POINTER;
  *extent = SiteOf(self).Extent();
  return NB_S_OK;
}

const NbSiteVtbl SiteVtable = {
    {SiteQueryInterface, SiteAddRef, SiteRelease},
    OnPropertyChanged,
    ShowMessage,
    SetExtent,
    GetExtent,
};

}  // namespace

Site::Site() : face_{{&SiteVtable}, this} {}

// With no handler set this does nothing, and the control still gets NB_S_OK.
void Site::ShowMessage(std::u16string_view caption, std::u16string_view text) const {
  if (messageHandler_) messageHandler_(caption, text);
}

void Site::PropertyChanged(NbDispId member, std::u16string_view name) const {
  if (changeHandler_) changeHandler_(member, name);
}

}  // namespace numbrel::host
