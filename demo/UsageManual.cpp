#include "demo/UsageManual.h"

#include "demo/UsageManualText.h"

namespace numbrel::demo {

QString UsageManualText() {
  return QString::fromUtf16(UsageManualWords.data(), static_cast<qsizetype>(UsageManualWords.size()));
}

}  // namespace numbrel::demo
