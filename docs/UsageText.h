#pragma once
// The usage texts of numbrel-regsvr and of the demo window, generated from docs/manual by
// tools/gen-manual at build time (UTF-8).

#include <string_view>

namespace numbrel::manual {

/// Returns what numbrel-regsvr prints for /? and after a wrong usage.
std::string_view RegsvrUsageText();

/// Returns the usage manual that the demo window shows in its bottom box.
std::string_view DemoUsageText();

}  // namespace numbrel::manual
