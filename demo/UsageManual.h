#pragma once
// The usage manual that the demo window shows in its text box Text3.

#include <QString>

namespace numbrel::demo {

/// Returns the usage manual: notes, the operators and functions, the constants, the added
/// features, examples with their results, and the control's properties and methods.
QString UsageManualText();

}  // namespace numbrel::demo
