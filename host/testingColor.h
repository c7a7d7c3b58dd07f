/* Test hooks of the colour share of the stand-in host. Only tests call these. */
#pragma once
#include <cstddef>
#include <string>
#include "mdlColor.h"

namespace hostTesting {

/* Adds a colour-book colour (book must not be empty) to the extended colours of the model's
   design file; its element colour, -256 without a file or when the list is full. */
Int32 addBookColor(DgnModelRefP model, const std::wstring& book, const std::wstring& name, const RgbColorDef& rgb);
/* How many extended colours the model's design file holds. */
size_t extendedColorCount(DgnModelRefP model);

} // namespace hostTesting
