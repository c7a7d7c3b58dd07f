/* Test hooks of the stand-in's Windows services. */
#pragma once
#include <string>

namespace hostTesting {
/* Resolves the drive letter to a folder of this machine; an empty folder removes it. */
void mapDrive(wchar_t letter, const std::string& folder);
}
