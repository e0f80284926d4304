// Self-registration: the entries of the control file and the two registration entry points.

#include "control/ocx/Registration.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>

#include <numbrel/numbrel-control.h>

#include "control/layer/Layer.h"
#include "control/ocx/Exports.h"
#include "control/ocx/Module.h"
#include "control/ocx/Resources.h"
#include "control/registry/RegistryFile.h"

namespace numbrel::control {
namespace {

// Both numbers are part of the type library's key. Registering and unregistering must use the same
// pair, or the removal would miss the entry.
constexpr std::uint16_t LibraryMajor = 1;
constexpr std::uint16_t LibraryMinor = 1;

// An object inside the control file, whose address tells dladdr which file this is.
const char FileAnchor = 0;

std::string HexFlags(std::uint32_t flags) {
  // The longest output is 11 characters with the terminator: 0x, eight digits and the null. A
  // value of 26 gives 0x0000001A.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(flags));
  return text;
}

// Returns the absolute path of the loaded control file, or empty.
std::string ControlFilePath() {
  Dl_info info{};
  // dladdr reports failure with 0, unlike most system calls.
  if (::dladdr(&FileAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  // With a null buffer realpath allocates the result with malloc, hence the free. It returns null
  // when the path can't be resolved, which becomes an empty string.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(info.dli_fname, nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

registry::RegistrySection ClassSection(const std::string& file) {
  registry::RegistrySection section{std::string(registry::ClassKind), registry::ClassKey(NbClsidNumbrel), {}};
  section.Set("file", file);
  section.Set("threading", "Apartment");
  section.Set("misc-status", HexFlags(NB_NUMBREL_MISC_STATUS));
  // The value is the file path, a comma and the resource number under which FindResource serves
  // the bitmap.
  section.Set("toolbox-bitmap", file + "," + std::to_string(NB_RESOURCE_ID_TOOLBOX_BITMAP));
  section.Set("progid", NB_NUMBREL_PROG_ID);
  section.Set("typelib", layer::GuidText(NbLibIdNumbrelkit));
  section.Set("version", std::string(ControlVersion));
  return section;
}

registry::RegistrySection TypeLibSection(const std::string& file) {
  registry::RegistrySection section{std::string(registry::TypeLibKind),
                                    registry::TypeLibKey(NbLibIdNumbrelkit, LibraryMajor, LibraryMinor), {}};
  section.Set("file", file);
  section.Set("name", "Numbrelkit");
  section.Set("help", "Numbrelkit");
  section.Set("locale", "1033");
  section.Set("flags", HexFlags(NB_LIB_FLAG_CONTROL));
  return section;
}

NbStatus Update(const std::function<void(registry::Registry&)>& change) {
  // Exceptions from the change or the update become statuses here, so none crosses the entry
  // points' C-style boundary.
  return Guarded([&] {
    return registry::UpdateRegistry(registry::DefaultRegistryPath(), change).Status;
  });
}

}  // namespace

// The three entries refer to each other: the class names its programmatic identifier and type
// library, and the programmatic identifier points back to the class. Put all three in, or the
// lookups between them break.
void EnterRegistration(registry::Registry& registry, const std::string& file) {
  registry.Put(ClassSection(file));
  registry::RegistrySection progId{std::string(registry::ProgIdKind), NB_NUMBREL_PROG_ID, {}};
  progId.Set("class", layer::GuidText(NbClsidNumbrel));
  registry.Put(std::move(progId));
  registry.Put(TypeLibSection(file));
}

void RemoveRegistration(registry::Registry& registry) {
  // The keys come from the same constants and functions as in EnterRegistration. The file path is
  // in no key, so removal doesn't need it.
  registry.Remove(registry::ClassKind, registry::ClassKey(NbClsidNumbrel));
  registry.Remove(registry::ProgIdKind, NB_NUMBREL_PROG_ID);
  registry.Remove(registry::TypeLibKind, registry::TypeLibKey(NbLibIdNumbrelkit, LibraryMajor, LibraryMinor));
}

}  // namespace numbrel::control

NUMBREL_ENTRY NbStatus DllRegisterServer() {
  // This guard covers finding the path, whose strings can throw; Update has its own.
  return numbrel::control::Guarded([] {
    const std::string file = numbrel::control::ControlFilePath();
    // Without a path nothing is written, so existing entries stay as they are.
    if (file.empty()) return NB_E_UNEXPECTED;
    return numbrel::control::Update(
        [&file](numbrel::registry::Registry& registry) { numbrel::control::EnterRegistration(registry, file); });
  });
}

NUMBREL_ENTRY NbStatus DllUnregisterServer() {
  return numbrel::control::Update(numbrel::control::RemoveRegistration);
}
