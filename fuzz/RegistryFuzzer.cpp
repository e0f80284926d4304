// Fuzz target of the registry file reader: any text either parses, or is refused with a reason
// and nothing of it kept. A parsed registry written back reads back as the same registry, and
// writing that again gives the same text, comments included; every section is found again by its kind and key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "control/registry/Registry.h"
#include "fuzz/FuzzCheck.h"

namespace numbrel::fuzz {
namespace {

bool SameSections(const registry::Registry& a, const registry::Registry& b) {
  if (a.Sections.size() != b.Sections.size() || a.Preamble != b.Preamble || a.Closing != b.Closing) return false;
  for (std::size_t i = 0; i < a.Sections.size(); ++i) {
    const registry::RegistrySection& x = a.Sections[i];
    const registry::RegistrySection& y = b.Sections[i];
    if (x.Kind != y.Kind || x.Key != y.Key || x.Values.size() != y.Values.size() || x.Comments != y.Comments) {
      return false;
    }
    for (std::size_t j = 0; j < x.Values.size(); ++j) {
      if (x.Values[j].Name != y.Values[j].Name || x.Values[j].Value != y.Values[j].Value ||
          x.Values[j].Comments != y.Values[j].Comments) {
        return false;
      }
    }
  }
  return true;
}

void CheckParsed(const registry::Registry& parsed, const CheckContext& context) {
  const std::string text = registry::FormatRegistry(parsed);
  const registry::RegistryParse again = registry::ParseRegistry(text);
  context.Expect(again.Ok, "a written registry reads back");
  context.Expect(SameSections(parsed, again.Value), "a written registry reads back unchanged");
  context.Expect(registry::FormatRegistry(again.Value) == text, "writing a registry read back gives the same text");
  for (const registry::RegistrySection& section : parsed.Sections) {
    context.Expect(parsed.Find(section.Kind, section.Key) != nullptr, "every section is found by its kind and key");
  }
}

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckContext context;
  context.Describe([text] { return "registry text \"" + fuzz::Printable(text) + "\""; });
  const registry::RegistryParse parsed = registry::ParseRegistry(text);
  if (!parsed.Ok) {
    context.Expect(!parsed.Error.empty(), "a refused registry comes with its reason");
    context.Expect(parsed.Value.Sections.empty(), "nothing of a refused registry is used");
    return 0;
  }
  fuzz::CheckParsed(parsed.Value, context);
  return 0;
}
