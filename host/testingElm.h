/* Test hooks of element highlighting. Only tests and the runner call these. */
#pragma once
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {

struct Hilite
{
    ElementRefP  ref;
    DgnModelRefP model;
};
/* the highlighted elements in the order they were highlighted */
std::vector<Hilite> hilitedElements();
/* how often every highlight was cleared */
int hiliteClearCount();

} // namespace hostTesting
