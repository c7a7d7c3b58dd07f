/* Shared by the design-file modules only. */
#pragma once

/* the name and extension of a path, without device and folder (MAXFILELENGTH) */
void qxDgnFile_nameAndExtension(wchar_t* out, const wchar_t* path);
