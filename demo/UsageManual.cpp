#include "demo/UsageManual.h"

#include "docs/UsageText.h"

namespace numbrel::demo {

// The manual's source is the section "Usage manual" of docs/manual/NumbrelDemo.txt.
QString UsageManualText() {
  const std::string_view text = manual::DemoUsageText();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace numbrel::demo
