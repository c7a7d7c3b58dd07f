/* The 32-bit hosts' C interface over the stand-in's model: dimension-style names, the
   level library's model and geographic coordinate systems. */
#include <cwchar>
#include "dgnInternal.h"
#include "host/testingDgnFile.h"
#include "mdlCnv.h"
#include "mdlModelRef.h"
#include "mdlV8i.h"

using namespace dgn;

namespace hostTesting {

// Reads and writes the coordinate system name kept on a DgnModel, and serves the hosts' C calls
// for style names and the level library. A model reference is resolved through modelOfRef first.
// The name set here is the one MstnGCS::FromModel copies into its object; an empty name means the
// model has none.
bool setCoordinateSystem(DgnModelRefP ref, const std::wstring& name)
{
    DgnModel* m = modelOfRef(ref);
    if (!m)
        return false;
    m->coordinateSystem = name;
    return true;
}

} // namespace hostTesting

#if QM_HOST_V8I

StatusInt mdlDimStyle_getName(MSWChar* name, int maxChars, const DimensionStyle* style)
{
    if (!name || !style || maxChars < 1)
        return MDLERR_BADARG;
    // One character is held back for the terminator, which wcsncpy leaves out when it cuts a long
    // name.
    wcsncpy(name, style->GetName(), size_t(maxChars) - 1);
    name[maxChars - 1] = 0;
    return SUCCESS;
}

DgnModelRefP mdlLevelLibrary_getModelRefEx(DgnModelRefP)
{
    DgnModelRefP library = nullptr;
    for (DgnFile* file : levelLibraryFiles())
        if (mdlDgnFileObj_loadModelById(&library, file, 0) == SUCCESS)
            return library;
    return nullptr;
}

std::unique_ptr<MstnGCS> MstnGCS::FromModel(DgnModelRefP model, bool)
{
    DgnModel* m = modelOfRef(model);
    if (!m || m->coordinateSystem.empty())
        return nullptr;
    return std::make_unique<MstnGCS>(m->coordinateSystem);
}

bool MstnGCS::GetDisplayName(char* name, int maxChars) const
{
    if (!name || maxChars < 1 || m_name.empty())
        return false;
    int n = mdlCnv_convertUnicodeToMultibyte(m_name.c_str(), -1, name, maxChars);
    // A count of maxChars still ends inside the buffer; zero or less leaves an empty name,
    // reported as false.
    name[n > 0 ? n - 1 : 0] = 0;
    return name[0] != 0;
}

#endif
