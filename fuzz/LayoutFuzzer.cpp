// Fuzz target of the saved-layout reader: any text either reads, or is refused with a reason
// and nothing of it kept. A layout that reads is written back without failure, and that text
// reads back as the same layout and writes as the same text again.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "control/host/Layout.h"
#include "fuzz/FuzzCheck.h"

namespace numbrel::fuzz {
namespace {

bool SameVariant(const host::Variant& a, const host::Variant& b) {
  if (a.Type() != b.Type()) return false;
  const NbVariant& x = a.Raw();
  const NbVariant& y = b.Raw();
  switch (a.Type()) {
    case NB_VT_BOOL: return x.Value.Bool == y.Value.Bool;
    case NB_VT_INT16: return x.Value.Int16 == y.Value.Int16;
    case NB_VT_INT32: return x.Value.Int32 == y.Value.Int32;
    case NB_VT_DOUBLE: return std::bit_cast<std::uint64_t>(x.Value.Double) == std::bit_cast<std::uint64_t>(y.Value.Double);
    case NB_VT_TEXT: return a.AsText() == b.AsText();
    default: return false;
  }
}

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

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckContext context;
  context.Describe([text] { return "layout text \"" + fuzz::Printable(text) + "\""; });
  const host::LayoutRead read = host::ParseLayout(text);
  if (!read.Result.Ok()) {
    context.Expect(read.Result.Status == NB_E_LAYOUT_MALFORMED, "a refused layout is malformed");
    context.Expect(!read.Result.Message.empty(), "a refused layout comes with its reason");
    context.Expect(read.Value.Objects.empty(), "nothing of a refused layout is used");
    return 0;
  }
  fuzz::CheckRead(read.Value, context);
  return 0;
}
