// Fuzz target of the saved-layout reader: any text either reads, or is refused with a reason
// and nothing of it kept. A layout that reads is written back without failure, and that text
// reads back as the same layout and writes as the same text again. When the build has the
// control file, the first objects' property bags are also loaded into fresh control
// instances: every well-typed setting is taken, and a saved instance loads into another one
// that saves the same bag.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "control/host/Layout.h"
#include "fuzz/FuzzCheck.h"

#if NUMBREL_FUZZ_LOADS_CONTROL
#include "fuzz/ComponentLoader.h"
#endif

namespace numbrel::fuzz {
namespace {

// Types are compared first, so a 16-bit 5 and a 32-bit 5 are different. A type without a case of
// its own is never equal, not even to itself, so an entry of such a type breaks every comparison
// it takes part in.
bool SameVariant(const host::Variant& a, const host::Variant& b) {
  if (a.Type() != b.Type()) return false;
  const NbVariant& x = a.Raw();
  const NbVariant& y = b.Raw();
  switch (a.Type()) {
    case NB_VT_BOOL: return x.Value.Bool == y.Value.Bool;
    case NB_VT_INT16: return x.Value.Int16 == y.Value.Int16;
    case NB_VT_INT32: return x.Value.Int32 == y.Value.Int32;
    // Compares bits because == would call a NaN different from itself and 0.0 the same as -0.0.
    case NB_VT_DOUBLE: return std::bit_cast<std::uint64_t>(x.Value.Double) == std::bit_cast<std::uint64_t>(y.Value.Double);
    case NB_VT_TEXT: return a.AsText() == b.AsText();
    default: return false;
  }
}

// Compares entry by entry, so the order counts: the same settings in another order make a
// different bag.
bool SameBag(const host::PropertyBag& a, const host::PropertyBag& b) {
  const auto& x = a.Entries();
  const auto& y = b.Entries();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].Name != y[i].Name || !SameVariant(x[i].Value, y[i].Value)) return false;
  }
  return true;
}

bool SameLayout(const host::Layout& a, const host::Layout& b) {
  if (a.Objects.size() != b.Objects.size()) return false;
  for (std::size_t i = 0; i < a.Objects.size(); ++i) {
    const host::LayoutObject& x = a.Objects[i];
    const host::LayoutObject& y = b.Objects[i];
    if (x.Name != y.Name || x.ClassName != y.ClassName || !SameBag(x.Properties, y.Properties)) return false;
  }
  return true;
}

// Both comparisons are needed. A value lost by the first writing would be missing from the second
// as well, so the texts would agree and only SameLayout would notice; a difference in spelling
// alone shows only in the texts.
void CheckRead(const host::Layout& layout, const CheckContext& context) {
  std::string text;
  const host::Outcome written = host::FormatLayout(layout, text);
  context.Expect(written.Ok(), "a layout that reads is written back");
  const host::LayoutRead again = host::ParseLayout(text);
  context.Expect(again.Result.Ok(), "a written layout reads back");
  context.Expect(SameLayout(layout, again.Value), "a written layout reads back unchanged");
  std::string second;
  context.Expect(host::FormatLayout(again.Value, second).Ok() && second == text,
                 "writing a layout read back gives the same text");
  for (const host::LayoutObject& object : layout.Objects) {
    context.Expect(layout.Find(object.Name) != nullptr, "every object is found by its name");
  }
}

#if NUMBREL_FUZZ_LOADS_CONTROL
// Bounds the work for one input: two instances for each object make six at most.
constexpr std::size_t LoadedObjects = 3;

// One fresh instance, seen through its container face.
class LoadedControl {
 public:
  // Keeps a reference to context, which must outlive the control. The instance is checked first
  // because the query calls through it; the query then yields a second reference, held in
  // control_.
  explicit LoadedControl(const CheckContext& context) : context_(context), dispatch_(CreateNumbrel()) {
    context_.Expect(dispatch_ != nullptr, "an instance is created");
    context_.Expect(dispatch_->Vtbl->Unknown.QueryInterface(reinterpret_cast<NbUnknown*>(dispatch_), &NbIidControl,
                                                            reinterpret_cast<void**>(&control_)) == NB_S_OK,
                    "an instance has a container face");
  }
  ~LoadedControl() {
    // The container face goes first, so that the release below gives up the last reference and
    // must return 0. A reference kept by Load or Save would show up there.
    ReleaseInterface(control_);
    context_.Expect(dispatch_->Vtbl->Unknown.Release(reinterpret_cast<NbUnknown*>(dispatch_)) == 0,
                    "the last reference frees the instance");
  }
  LoadedControl(const LoadedControl&) = delete;
  LoadedControl& operator=(const LoadedControl&) = delete;

  // Must succeed for any bag a layout can hold, including one whose settings are absent or of
  // another type.
  void Load(const host::PropertyBag& bag) {
    context_.Expect(control_->Vtbl->Load(control_, bag.Interface()) == NB_S_OK, "a bag loads");
  }
  host::PropertyBag Save() const {
    // Starts from an empty bag, so that it holds only what the control itself writes.
    host::PropertyBag bag;
    context_.Expect(control_->Vtbl->Save(control_, bag.Interface()) == NB_S_OK, "an instance saves");
    return bag;
  }

 private:
  const CheckContext& context_;
  NbDispatch* dispatch_;
  NbControl* control_ = nullptr;
};

// A setting stored with the type the control saves it with is loaded as it stands.
void CheckTaken(const host::PropertyBag& loaded, const host::PropertyBag& saved, const CheckContext& context) {
  // The saved bag must hold all three settings, whatever was loaded. A setting that was absent, or
  // stored with another type than the control saves, is not compared, since the control need not
  // keep it.
  for (const std::u16string_view name : {u"ErrorShowEnabled", u"ErrorWindowCaption", u"ApproximateBit"}) {
    const host::Variant* given = loaded.Find(name);
    const host::Variant* kept = saved.Find(name);
    context.Expect(kept != nullptr, "an instance saves its three settings");
    if (given != nullptr && given->Type() == kept->Type()) {
      context.Expect(SameVariant(*given, *kept), "a well-typed setting is loaded as it stands");
    }
  }
}

void CheckLoads(const host::Layout& layout, const CheckContext& context) {
  for (std::size_t i = 0; i < layout.Objects.size() && i < LoadedObjects; ++i) {
    LoadedControl first(context);
    first.Load(layout.Objects[i].Properties);
    // The second instance loads this bag rather than the layout's own, which may lack settings or
    // carry others. What one instance saves must come through another unchanged, in the same
    // order.
    const host::PropertyBag saved = first.Save();
    CheckTaken(layout.Objects[i].Properties, saved, context);
    LoadedControl second(context);
    second.Load(saved);
    context.Expect(SameBag(saved, second.Save()), "a saved instance loads into one that saves the same bag");
  }
}
#endif

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckContext context;
  // Captures only a view of the input, which stays valid for the whole call, so the text is not
  // copied or escaped unless a check fails.
  context.Describe([text] { return "layout text \"" + fuzz::Printable(text) + "\""; });
  const host::LayoutRead read = host::ParseLayout(text);
  if (!read.Result.Ok()) {
    // A refusal is a normal end for an input, but only with this one status; any other failure of
    // the reader counts as a broken invariant.
    context.Expect(read.Result.Status == NB_E_LAYOUT_MALFORMED, "a refused layout is malformed");
    context.Expect(!read.Result.Message.empty(), "a refused layout comes with its reason");
    context.Expect(read.Value.Objects.empty(), "nothing of a refused layout is used");
    return 0;
  }
  fuzz::CheckRead(read.Value, context);
#if NUMBREL_FUZZ_LOADS_CONTROL
  fuzz::CheckLoads(read.Value, context);
#endif
  return 0;
}
