#include "mdlTcb.h"

namespace {
/* the design plane of 32-bit coordinates, in a three-dimensional design */
Tcb gTcb = {{{-2147483648.0, -2147483648.0, -2147483648.0}, {2147483647.0, 2147483647.0, 2147483647.0}}, 3, 0};
}

Tcb* tcb = &gTcb;
