// An instance of the Numbrel control: settings, notifications, message box and lifecycle.

#include "control/ocx/NumbrelObject.h"

#include <memory>
#include <optional>
#include <variant>

#include "control/layer/Layer.h"
#include "control/ocx/About.h"

namespace numbrel::control {
namespace {

using layer::BoolVariant;
using layer::Int32Variant;
using layer::BorrowedTextVariant;

using TextOwner = std::unique_ptr<NbChar, decltype(&NbStringFree)>;

// The text is freed with NbStringFree unless release() hands it on.
TextOwner OwnText(std::u16string_view units) { return {layer::NewText(units), &NbStringFree}; }

// Reads entry name from bag as a value of the core's types; nothing when it is missing or
// unreadable.
std::optional<BagValue> ReadEntry(NbPropertyBag& bag, const NbChar* name) {
  NbVariant stored;
  NbVariantInit(&stored);
  // Only a failed read gives nothing. A stored value of a type not listed below comes back as a
  // default-constructed BagValue.
  if (NB_FAILED(bag.Vtbl->Read(&bag, name, &stored))) return std::nullopt;
  BagValue value;
  switch (stored.Type) {
    case NB_VT_BOOL: value = stored.Value.Bool != NB_FALSE; break;
    case NB_VT_INT16: value = stored.Value.Int16; break;
    case NB_VT_INT32: value = stored.Value.Int32; break;
    case NB_VT_DOUBLE: value = stored.Value.Double; break;
    // The units are copied into a string of their own, because clearing stored below ends the life
    // of its text.
    case NB_VT_TEXT: value = std::u16string(layer::TextView(stored.Value.Text)); break;
    default: break;
  }
  NbVariantClear(&stored);
  return value;
}

NbStatus WriteEntry(NbPropertyBag& bag, const NbChar* name, const NbVariant& value) {
  return bag.Vtbl->Write(&bag, name, &value);
}

}  // namespace

NumbrelObject* NumbrelObject::Create() { return new NumbrelObject(); }

// The count is raised after the members are built, so a constructor that throws earlier leaves it
// unchanged.
NumbrelObject::NumbrelObject() { AddModuleObject(); }

NumbrelObject::~NumbrelObject() {
  if (site_ != nullptr) site_->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(site_));
  // Comes after the site's release, so the file still counts as in use while that call runs.
  ReleaseModuleObject();
}

NbStatus NumbrelObject::QueryInterface(const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
  // These three identifiers share one face, so a request for NbIidUnknown gives the same address
  // each time and callers can compare instances by it.
  if (layer::SameGuid(*iid, NbIidUnknown) || layer::SameGuid(*iid, NbIidDispatch) ||
      layer::SameGuid(*iid, NbIidNumbrel)) {
    *object = &numbrelFace_.Interface;
  } else if (layer::SameGuid(*iid, NbIidControl)) {
    *object = &controlFace_.Interface;
  } else {
    return NB_E_NO_INTERFACE;
  }
  AddRef();
  return NB_S_OK;
}

// Relaxed order is enough, since whoever adds a reference already holds one that keeps the
// instance alive.
std::uint32_t NumbrelObject::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t NumbrelObject::Release() {
  // fetch_sub returns the old count: 1 gives left 0 and deletes the instance. The acquire-release
  // order makes what other threads wrote before their releases visible to the destructor.
  const std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  // Uses the local copy, as the instance may be gone by now.
  return left;
}

void NumbrelObject::EvaluateText(std::u16string_view input, NbString* exp, NbString& result) {
  // Copied first, because input may view the very text that *exp holds, which is freed below.
  std::u16string text(input);
  const std::u16string value = GetExpressionValue(text);
  TextOwner answer = OwnText(value);
  if (exp != nullptr) {
    // Both new texts exist before the caller's text is freed, so a failed allocation leaves *exp
    // and result as they were.
    TextOwner changed = OwnText(text);
    NbStringFree(*exp);
    *exp = changed.release();
  }
  result = answer.release();
}

void NumbrelObject::ShowAbout() const { OpenProductPage(); }

void NumbrelObject::SetSite(NbSite* site) {
  // The new reference is taken before the old one is released. Otherwise setting the same site
  // again could drop its last reference.
  if (site != nullptr) site->Vtbl->Unknown.AddRef(reinterpret_cast<NbUnknown*>(site));
  NbSite* old = site_;
  site_ = site;
  if (old != nullptr) old->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(old));
}

NbSite* NumbrelObject::Site() const {
  if (site_ != nullptr) site_->Vtbl->Unknown.AddRef(reinterpret_cast<NbUnknown*>(site_));
  return site_;
}

void NumbrelObject::UserControl_InitProperties() { core_.InitProperties(); }

void NumbrelObject::UserControl_ReadProperties(NbPropertyBag& bag) {
  core_.ReadProperties([&bag](const char16_t* name) { return ReadEntry(bag, name); });
}

NbStatus NumbrelObject::UserControl_WriteProperties(NbPropertyBag& bag) const {
  // Every entry is written even when an earlier one fails; the first failure is reported.
  NbStatus first = NB_S_OK;
  for (const BagEntry& entry : core_.SavedEntries()) {
    NbStatus status = NB_S_OK;
    if (const auto* flag = std::get_if<bool>(&entry.Value)) {
      status = WriteEntry(bag, entry.Name, BoolVariant(*flag));
    } else if (const auto* number = std::get_if<std::int32_t>(&entry.Value)) {
      status = WriteEntry(bag, entry.Name, Int32Variant(*number));
    } else if (const auto* text = std::get_if<std::u16string>(&entry.Value)) {
      // The variant only borrows this text, so owned has to outlive the write.
      const TextOwner owned = OwnText(*text);
      status = WriteEntry(bag, entry.Name, BorrowedTextVariant(owned.get()));
    }
    // If the second and third entries fail, the second's status is returned.
    if (NB_FAILED(status) && NB_SUCCEEDED(first)) first = status;
  }
  return first;
}

void NumbrelObject::UserControl_Resize() {
  // The core settles its size first, so the extent sent to the site is the corrected one.
  core_.Resize();
  if (site_ != nullptr) {
    const NbSize extent = Extent();
    site_->Vtbl->SetExtent(site_, &extent);
  }
}

void NumbrelObject::ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
  if (site_ == nullptr) return;
  const TextOwner captionText = OwnText(caption);
  const TextOwner messageText = OwnText(text);
  // The host may release the instance or replace the site while the box is open. Enter's
  // self-reference keeps the instance alive, and the texts are locals of this call.
  site_->Vtbl->ShowMessage(site_, captionText.get(), messageText.get());
}

void NumbrelObject::PropertyChanged(std::int32_t dispId, const char16_t* name) {
  if (site_ != nullptr) site_->Vtbl->OnPropertyChanged(site_, dispId, name);
}

}  // namespace numbrel::control
