// The C++ conveniences of Layer.h: views and copies of texts, and GUID texts. They sit apart
// from the layer's C functions so that the control file and the host library can link them
// without a second copy of the runtime.

#include <limits>

#include "control/layer/Layer.h"

namespace numbrel::layer {

std::u16string_view TextView(NbString text) {
  if (text == nullptr) return {};
  return {text, NbStringLength(text)};
}

NbString NewText(std::u16string_view units) {
  // NbStringAlloc refuses lengths beyond what its prefix can state.
  if (units.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  NbString text = NbStringAlloc(units.data(), static_cast<std::uint32_t>(units.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

std::u16string_view NulTerminated(const NbChar* units) {
  if (units == nullptr) return {};
  return std::u16string_view(units);
}

std::string GuidText(const NbGuid& guid) {
  char text[NB_GUID_TEXT_SIZE];
  NbGuidFormat(&guid, text);
  return text;
}

bool ParseGuid(std::string_view text, NbGuid& guid) {
  return NbGuidParse(text.data(), text.size(), &guid) == NB_S_OK;
}

}  // namespace numbrel::layer
