// A control placed in a host.

#include "control/host/HostedControl.h"

#include <cstdio>
#include <vector>

#include "control/host/ObjectFactory.h"
#include "control/layer/Layer.h"

namespace numbrel::host {
namespace {

// Places one control, hands it this host's site and forwards calls to it, turning layer statuses
// into Outcomes. Create must succeed first: it stores the dispatch and control pointers together,
// and the forwarding methods check for them before use. InitNew, Load, Save and Resize use the
// control interface, while Call, Get and Put all go through Invoke on the dispatch interface.
// Close drops both pointers, after which Create may run again.
std::string MemberText(NbDispId member) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(member));
  return text;
}

}  // namespace

HostedControl::~HostedControl() { Close(); }

void HostedControl::Close() {
  // The site is a member of this host, so the control is told to let go of it before the
  // references are returned. A control still referenced elsewhere could otherwise keep a pointer
  // to a destroyed site.
  if (control_) control_->Vtbl->SetSite(control_.Get(), nullptr);
  control_.Reset();
  dispatch_.Reset();
}

Outcome HostedControl::RequireControl(const char* operation) const {
  if (IsCreated()) return {};
  return {NB_E_POINTER, std::string(operation) + " needs a created control"};
}

Outcome HostedControl::Create(std::u16string_view classId, const std::string& registryPath) {
  // Any earlier control is given up first, so a failed Create leaves the host empty, not with the
  // old control.
  Close();
  InterfacePtr<NbDispatch> dispatch;
  if (Outcome created = CreateObject(classId, NbIidDispatch, dispatch, registryPath); !created) return created;
  InterfacePtr<NbControl> control;
  const NbStatus status = dispatch.Query(NbIidControl, control);
  if (Outcome queried = Outcome::OfReceived(status, control.Get(), "asking for the control interface"); !queried) {
    return queried;
  }
  if (Outcome sited = Outcome::Of(control->Vtbl->SetSite(control.Get(), site_.Interface()), "SetSite"); !sited) {
    return sited;
  }
  // The members are filled only once SetSite has succeeded, so IsCreated implies a sited control.
  // On the earlier returns the local pointers release what was obtained.
  dispatch_ = std::move(dispatch);
  control_ = std::move(control);
  return {};
}

// When Load fails, the control stays created and sited; only the Outcome tells that its settings
// were not loaded.
Outcome HostedControl::CreateFromLayout(const LayoutObject& object, const std::string& registryPath) {
  if (Outcome created = Create(object.ClassName, registryPath); !created) return created;
  return Load(object.Properties);
}

Outcome HostedControl::InitNew() {
  if (Outcome ready = RequireControl("InitNew"); !ready) return ready;
  return Outcome::Of(control_->Vtbl->InitNew(control_.Get()), "InitNew");
}

Outcome HostedControl::Load(const PropertyBag& bag) {
  if (Outcome ready = RequireControl("Load"); !ready) return ready;
  return Outcome::Of(control_->Vtbl->Load(control_.Get(), bag.Interface()), "Load");
}

Outcome HostedControl::Save(PropertyBag& bag) const {
  if (Outcome ready = RequireControl("Save"); !ready) return ready;
  return Outcome::Of(control_->Vtbl->Save(control_.Get(), bag.Interface()), "Save");
}

Outcome HostedControl::Resize(const NbSize& extent) {
  if (Outcome ready = RequireControl("Resize"); !ready) return ready;
  return Outcome::Of(control_->Vtbl->SetExtent(control_.Get(), &extent), "SetExtent");
}

Outcome HostedControl::Invoke(NbDispId member, std::uint16_t flags, std::span<const Variant> args, Variant* result) {
  if (Outcome ready = RequireControl("Invoke"); !ready) return ready;
  // The layer takes the arguments last first; the copies share the variants' contents.
  std::vector<NbVariant> reversed;
  reversed.reserve(args.size());
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(it->Raw());
  NbDispId putId = NB_DISPID_PROPERTY_PUT;
  const bool put = (flags & NB_DISPATCH_PROPERTY_PUT) != 0;
  // A property put marks its value as the one named argument through putId; other calls name none.
  NbDispParams params{reversed.data(), put ? &putId : nullptr, static_cast<std::uint32_t>(reversed.size()),
                      put ? 1u : 0u};
  std::uint32_t argError = 0;
  const NbStatus status = dispatch_->Vtbl->Invoke(dispatch_.Get(), member, 1033, flags, &params,
                                                  result != nullptr ? result->Receive() : nullptr, &argError);
  Outcome outcome = Outcome::Of(status, "Invoke of member " + MemberText(member));
  if (status == NB_E_TYPE_MISMATCH || status == NB_E_OVERFLOW || status == NB_E_BAD_VAR_TYPE) {
    // argError counts in the reversed array, so subtracting it gives the one-based natural
    // position: of three arguments, index 2 is argument 1 and index 0 is argument 3.
    outcome.Message += " at argument " + std::to_string(args.size() - argError);
  }
  return outcome;
}

Outcome HostedControl::Call(NbDispId method, std::initializer_list<Variant> args, Variant* result) {
  return Invoke(method, NB_DISPATCH_METHOD, std::span<const Variant>(args.begin(), args.size()), result);
}

Outcome HostedControl::Get(NbDispId property, Variant& result) {
  return Invoke(property, NB_DISPATCH_PROPERTY_GET, {}, &result);
}

Outcome HostedControl::Put(NbDispId property, const Variant& value) {
  return Invoke(property, NB_DISPATCH_PROPERTY_PUT, std::span<const Variant>(&value, 1));
}

NbDispId HostedControl::IdOfName(std::u16string_view name) const {
  if (!IsCreated()) return NB_DISPID_UNKNOWN;
  // A string_view need not end in a terminator, which the C interface's names need, hence the
  // copy.
  const std::u16string terminated(name);
  const NbChar* names[] = {terminated.c_str()};
  NbDispId id = NB_DISPID_UNKNOWN;
  // The status is dropped: unless the call stores an identifier, id keeps NB_DISPID_UNKNOWN.
  dispatch_->Vtbl->GetIDsOfNames(dispatch_.Get(), names, 1, 1033, &id);
  return id;
}

}  // namespace numbrel::host
