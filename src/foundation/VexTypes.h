#pragma once

// Array and value types shared by the utility routines and the element code.

#include "platform/core/Geometry.h"

#include <climits>
#include <vector>

using TAInteger = std::vector<int>;
using TAPoint = std::vector<TPoint>;
using TAPointer = std::vector<void *>;
// Points of the arc hop drawn where a line crosses another.
using TArcPoints = std::vector<TPoint>;

// Days since 1899-12-30 with the time of day as the fraction.
using TDateTime = double;

// State of a line; kept in an element's live value as -2, 0, 1, -1.
enum TCommunState { csUnknown, csClosed, csOpened, csPowered };

// The value of a point that was never set.
inline constexpr TPoint NullPoint{INT_MIN, INT_MIN};
