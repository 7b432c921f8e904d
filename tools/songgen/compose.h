#pragma once
// Writing one pattern from its plan: the parts first, then the fills and accents on top.
#include "tools/songgen/score.h"

namespace songgen {

XmPattern composePattern(const PatternPlan& plan);
// True when the cell is a crash: the cymbal let ring (no note cut).
bool isCrash(const XmCell& cell);

} // namespace songgen
