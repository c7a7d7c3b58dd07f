/* Test hooks of the stand-in's cells. Only tests and the runner call these. */
#pragma once

namespace hostTesting {

/* detaches the active cell library and closes every library opened this session, so a
   test can write library files anew; the true-scale lock goes off */
void closeCellLibraries();

} // namespace hostTesting
