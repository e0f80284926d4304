#pragma once
// Conversions between Numbers (doubles) and their texts, and the integer and rounding helpers
// that the operators and functions share. None of them depends on the locale.

#include "engine/NumberFormatting.h"
#include "engine/NumberReading.h"
#include "engine/Rounding.h"
