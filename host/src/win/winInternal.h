/* Helpers shared by the stand-in's Windows services. */
#pragma once
#include <string>

namespace hostWin {
/* $XDG_CONFIG_HOME (else ~/.config) with "/qmhost": the registry and the Windows folder. */
std::string configFolder();
/* The stand-in's Windows folder, made when missing. */
std::string windowsFolder();
/* Writes the file beside itself and renames it into place; 0 or an errno value. */
int writeFileAtomically(const std::string& path, const std::string& content);
/* Makes the folder and its parents; false when that fails. */
bool makeFolders(const std::string& path);
}
