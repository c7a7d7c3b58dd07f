/* The Update Disciplines dialog and the installation of the chosen disciplines. */
#pragma once
#include <string>

/* ---- used by the download's poll timer ---- */
/* Reads the list, shows the dialog and starts the install; always false. */
bool disciplines_showUpdateDialog(const std::wstring& availableFile);
