#pragma once
// The result of a host operation: a status and, on failure, what went wrong. The layer's
// outcome, which creation through the class registry reports as well.

#include "control/layer/Outcome.h"

namespace numbrel::host {

using layer::DescribeStatus;
using layer::Outcome;

}  // namespace numbrel::host
