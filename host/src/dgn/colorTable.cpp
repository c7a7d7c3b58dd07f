/* Colour tables attached to the active design file. */
#include <cstring>
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"
#include "mdlColorTable.h"

// Copies a caller's 256 colours and the table's name into the active design file, where the name
// can be read back. Nothing is changed when an argument is null or no file is active.
StatusInt mdlColor_attachColorTable(const RgbColorDef colorTable[256], const MSWChar* name)
{
    if (!colorTable || !name)
        return MDLERR_BADARG;
    DgnFile* f = dgn::activeFile();
    if (!f)
        return MDLERR_NOMODEL;
    for (int i = 0; i < 256; ++i)
    {
        f->colors[i][0] = colorTable[i].red;
        f->colors[i][1] = colorTable[i].green;
        f->colors[i][2] = colorTable[i].blue;
    }
    f->colorTableName = name;
    return SUCCESS;
}

namespace hostTesting {

std::wstring attachedColorTableName(DgnFileP file)
{
    return file ? file->colorTableName : std::wstring();
}

} // namespace hostTesting
