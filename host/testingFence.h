/* Test hooks of the fence and clips. Only tests and the runner call these. */
#pragma once
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {
/* Gives a reference attachment a clip boundary (an empty outline takes it away). */
void setRefBoundary(DgnModelRefP model, const std::vector<DPoint3d>& outline);
/* No fence, no reference boundaries, fence view 0 and no fence modes. */
void resetFence();
} // namespace hostTesting
