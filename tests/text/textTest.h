// Helpers shared by the text tests.
#pragma once
#include <string>
#include "qxTypes.h"

using TString = std::basic_string<TChar>;

// A T text of n copies of c.
inline TString repeatT(size_t n, TChar c) { return TString(n, c); }
