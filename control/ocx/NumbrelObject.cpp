// An instance of the Numbrel control: settings, notifications, message box and lifecycle.

#include "control/ocx/NumbrelObject.h"

#include <memory>

#include "control/layer/Layer.h"
#include "control/ocx/About.h"
#include "engine/Conversions.h"
#include "functions/Functions.h"

namespace numbrel::control {
namespace {

using TextOwner = std::unique_ptr<NbChar, decltype(&NbStringFree)>;

TextOwner OwnText(std::u16string_view units) { return {layer::NewText(units), &NbStringFree}; }

// Reads entry name from bag converted to type; false when it is missing, unreadable or of a
// type that does not convert.
bool ReadEntry(NbPropertyBag& bag, const NbChar* name, NbVarType type, NbVariant& value) {
  NbVariant stored;
  NbVariantInit(&stored);
  if (NB_FAILED(bag.Vtbl->Read(&bag, name, &stored))) return false;
  const NbStatus status = NbVariantChangeType(&value, &stored, type);
  NbVariantClear(&stored);
  return NB_SUCCEEDED(status);
}

// Reads a text entry, converting a Boolean or a number to its text as a saved layout written by
// hand may hold one ("True", "5", "2.5"). Returns false for a missing or unconvertible entry.
bool ReadTextEntry(NbPropertyBag& bag, const NbChar* name, std::u16string& text) {
  NbVariant stored;
  NbVariantInit(&stored);
  if (NB_FAILED(bag.Vtbl->Read(&bag, name, &stored))) return false;
  bool read = true;
  switch (stored.Type) {
    case NB_VT_TEXT: text = layer::TextView(stored.Value.Text); break;
    case NB_VT_BOOL: text = stored.Value.Bool != NB_FALSE ? u"True" : u"False"; break;
    case NB_VT_INT16: text = NumberToText(stored.Value.Int16); break;
    case NB_VT_INT32: text = NumberToText(stored.Value.Int32); break;
    case NB_VT_DOUBLE: text = NumberToText(stored.Value.Double); break;
    default: read = false; break;
  }
  NbVariantClear(&stored);
  return read;
}

NbStatus WriteEntry(NbPropertyBag& bag, const NbChar* name, const NbVariant& value) {
  return bag.Vtbl->Write(&bag, name, &value);
}

NbVariant Int32Variant(std::int32_t number) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = NB_VT_INT32;
  value.Value.Int32 = number;
  return value;
}

NbVariant BoolVariant(bool flag) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = NB_VT_BOOL;
  value.Value.Bool = flag ? NB_TRUE : NB_FALSE;
  return value;
}

// A text variant that only lends text: it must not be cleared.
NbVariant BorrowedTextVariant(NbString text) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = NB_VT_TEXT;
  value.Value.Text = text;
  return value;
}

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

NumbrelObject* NumbrelObject::Create() { return new NumbrelObject(); }

NumbrelObject::NumbrelObject() : engine_(&StandardFunctions(), this) { AddModuleObject(); }

NumbrelObject::~NumbrelObject() {
  if (site_ != nullptr) site_->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(site_));
  ReleaseModuleObject();
}

NbStatus NumbrelObject::QueryInterface(const NbGuid* iid, void** object) {
  if (object == nullptr || iid == nullptr) return NB_E_POINTER;
  *object = nullptr;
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

std::uint32_t NumbrelObject::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t NumbrelObject::Release() {
  const std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

std::u16string NumbrelObject::GetExpressionValue(std::u16string& exp) {
  // The message box may call back into the host, which must not re-enter the evaluation.
  const FlagScope evaluating(evaluating_);
  return engine_.GetExpressionValue(exp);
}

void NumbrelObject::EvaluateText(std::u16string_view input, NbString* exp, NbString& result) {
  std::u16string text(input);
  const std::u16string value = GetExpressionValue(text);
  TextOwner answer = OwnText(value);
  if (exp != nullptr) {
    TextOwner changed = OwnText(text);
    NbStringFree(*exp);
    *exp = changed.release();
  }
  result = answer.release();
}

void NumbrelObject::ShowAbout() const { OpenProductPage(); }

void NumbrelObject::PutErrorShowEnabled(bool newVal) {
  engine_.SetErrorShowEnabled(newVal);
  NotifyChanged(NB_DISPID_ERROR_SHOW_ENABLED, ErrorShowEnabledName);
}

void NumbrelObject::PutErrorWindowCaption(std::u16string_view newVal) {
  engine_.SetErrorWindowCaption(CaptionForPut(newVal));
  NotifyChanged(NB_DISPID_ERROR_WINDOW_CAPTION, ErrorWindowCaptionName);
}

void NumbrelObject::PutApproximateBit(std::int32_t newVal) {
  engine_.SetApproximateBit(newVal);
  NotifyChanged(NB_DISPID_APPROXIMATE_BIT, ApproximateBitName);
}

void NumbrelObject::SetSite(NbSite* site) {
  if (site != nullptr) site->Vtbl->Unknown.AddRef(reinterpret_cast<NbUnknown*>(site));
  NbSite* old = site_;
  site_ = site;
  if (old != nullptr) old->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(old));
}

NbSite* NumbrelObject::Site() const {
  if (site_ != nullptr) site_->Vtbl->Unknown.AddRef(reinterpret_cast<NbUnknown*>(site_));
  return site_;
}

void NumbrelObject::UserControl_InitProperties() {
  engine_.SetErrorShowEnabled(DefaultErrorShowEnabled);
  engine_.SetErrorWindowCaption(std::u16string(DefaultErrorWindowCaption));
  engine_.SetApproximateBit(DefaultApproximateBit);
}

void NumbrelObject::UserControl_ReadProperties(NbPropertyBag& bag) {
  // An entry that is missing or unreadable takes the value of a newly placed control, so that
  // a layout without "ApproximateBit" does not round every result to whole numbers.
  NbVariant value;
  NbVariantInit(&value);
  engine_.SetErrorShowEnabled(ReadEntry(bag, ErrorShowEnabledName, NB_VT_BOOL, value)
                                  ? value.Value.Bool != NB_FALSE
                                  : DefaultErrorShowEnabled);
  std::u16string caption;
  if (!ReadTextEntry(bag, ErrorWindowCaptionName, caption)) caption = DefaultErrorWindowCaption;
  engine_.SetErrorWindowCaption(std::move(caption));
  engine_.SetApproximateBit(ReadEntry(bag, ApproximateBitName, NB_VT_INT32, value)
                                ? value.Value.Int32
                                : DefaultApproximateBit);
}

NbStatus NumbrelObject::UserControl_WriteProperties(NbPropertyBag& bag) const {
  const TextOwner captionText = OwnText(engine_.ErrorWindowCaption());
  // Every entry is written even when an earlier one fails; the first failure is reported.
  const NbStatus results[] = {
      WriteEntry(bag, ExtentXName, Int32Variant(extent_.Width)),
      WriteEntry(bag, ExtentYName, Int32Variant(extent_.Height)),
      WriteEntry(bag, ErrorShowEnabledName, BoolVariant(engine_.ErrorShowEnabled())),
      WriteEntry(bag, ErrorWindowCaptionName, BorrowedTextVariant(captionText.get())),
      WriteEntry(bag, ApproximateBitName, Int32Variant(engine_.ApproximateBit())),
  };
  for (const NbStatus status : results) {
    if (NB_FAILED(status)) return status;
  }
  return NB_S_OK;
}

void NumbrelObject::UserControl_Resize() {
  extent_ = {NB_NUMBREL_EXTENT_HIMETRIC, NB_NUMBREL_EXTENT_HIMETRIC};
  if (site_ != nullptr) site_->Vtbl->SetExtent(site_, &extent_);
}

void NumbrelObject::ShowMessage(std::u16string_view caption, std::u16string_view text) {
  if (site_ == nullptr) return;
  const TextOwner captionText = OwnText(caption);
  const TextOwner messageText = OwnText(text);
  site_->Vtbl->ShowMessage(site_, captionText.get(), messageText.get());
}

void NumbrelObject::NotifyChanged(NbDispId member, const NbChar* name) const {
  if (site_ != nullptr) site_->Vtbl->OnPropertyChanged(site_, member, name);
}

}  // namespace numbrel::control
