/*
 * Builds cell descriptors by name and reads names and placement data from cell elements. The
 * building entry points all run through buildCell: it looks the name up, moves the origin if
 * asked, has the host make the descriptor and, for a shared cell in the extended variants, swaps
 * that for a shared instance. The caller owns the descriptor it gets back in *cell.
 */
#include <cwchar>
#include "mdlCell.h"
#include "mdlCnvModel.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "qxCell.h"
#include "qxMSWChar.h"

// name must have room for QXCELL_NAME_SIZE characters. A null argument leaves it alone; when the
// host cannot extract, it becomes an empty string, so no old text is read.
int qxCell_extractName(WChar* name, const MSElement* el)
{
    if (!name || !el)
        return QX_ERROR;
    StatusInt st = mdlCell_extractName(name, QXCELL_NAME_SIZE, el);
    if (st != SUCCESS)
        name[0] = 0;
    return st;
}

int qxCell_extractNameA(char* name, const MSElement* el)
{
    if (!name || !el)
        return QX_ERROR;
    WChar wide[QXCELL_NAME_SIZE];
    int st = qxCell_extractName(wide, el);
    name[0] = 0;
    if (st == SUCCESS)
        qxMSWChar_toMonoN(name, wide, QXCELL_NAME_SIZE);
    return st;
}

bool qxCell_isAnnotationCell(const MSElement* el)
{
    // Only the lowest bit of byte 110 counts; a null element answers false before the bytes are
    // touched.
    return el && (el->bytes[110] & 1);
}

/* the placement origin moved by the cell's global origin, from the cell model's units to
   the active model's */
static void addGlobalOrigin(DPoint3d* origin, DgnFileP library, const WChar* name, DgnModelRefP definitionModel)
{
    DgnModelRefP model = definitionModel;
    bool opened = false;
    // Without a model from the caller, the cell's own model is opened from the library by name.
    // opened records that, so just this working model is freed at the end and a caller's model is
    // left alone. If neither is to be had, the origin stays as it came.
    if (!model && library && mdlModelRef_createWorkingByName(&model, library, name, false, false) == SUCCESS)
        opened = true;
    ModelInfo info;
    if (model && mdlModelRef_getModelInfo(&info, model) == SUCCESS)
    {
        double* in[3] = {&info.globalOrigin.x, &info.globalOrigin.y, &info.globalOrigin.z};
        double* out[3] = {&origin->x, &origin->y, &origin->z};
        for (int i = 0; i < 3; ++i)
        {
            double master = 0, uors = 0;
            // The figure in master units is what carries over between the models. With 1000 UORs
            // per master unit in the cell model and 10000 in the active one, a global origin of
            // 5000 becomes 5 and then 50000 UORs.
            mdlCnv_UORToMaster(&master, *in[i], model);
            mdlCnv_masterToUOR(&uors, master, mdlModelRef_getActive());
            *out[i] += uors;
        }
    }
    if (opened)
        mdlModelRef_freeWorking(model);
}

static int buildCell(MSElementDescr** cell, MSElementDescr** tags, bool withTags, const WChar* cellName,
                     const DPoint3d* origin, const DPoint3d* scale, const RotMatrix* rotation, UInt32 ggroup,
                     bool shared, bool globalOrigin, bool trueScale, DgnModelRefP destination, bool ext,
                     bool searchShared)
{
    if (!cell || !cellName)
        return QX_ERROR;
    /* the name goes whole: cut, it could name another cell */
    const WChar* name = cellName;
    DgnFileP library = nullptr;
    UInt32 definition = 0;
    DgnModelRefP definitionModel = nullptr;
    int st = ext ? qxCell_findCellExt(name, &library, CELL_SEARCH_LISTS, searchShared, &definition, &definitionModel,
                                      SHAREDCELL_SEARCH_ACTIVE)
                 : qxCell_findCell(name, &library, CELL_SEARCH_LISTS);
    if (st != QX_SUCCESS)
        return QX_ERROR;
    // A copy, so the shift below does not reach the caller's point; a null origin places the cell
    // at 0,0,0.
    DPoint3d at = origin ? *origin : DPoint3d{0, 0, 0};
    // A cell found in a library is read from there; the model of a shared definition is passed
    // just when no library was found.
    if (globalOrigin)
        addGlobalOrigin(&at, library, name, library ? nullptr : definitionModel);
    MSElementDescr* textNodes = nullptr;
    if (withTags)
        st = mdlCell_getElmDscrExtended(cell, tags, &textNodes, &at, scale, trueScale, rotation, nullptr, ggroup,
                                        shared, name, library, destination);
    else
        st = mdlCell_getElmDscr(cell, &textNodes, &at, scale, trueScale, rotation, nullptr, ggroup, shared, name,
                                library);
    // No caller of buildCell is given the text nodes, so they are freed here, also when the build
    // failed.
    if (textNodes)
        mdlElmdscr_freeAll(&textNodes);
    if (st != SUCCESS || !ext || !shared)
        return st;
    MSElementDescr* instance = nullptr;
    st = mdlSharedCell_fromCellHeader(&instance, *cell, rotation);
    if (st == SUCCESS)
        st = mdlSharedCell_makeSureDefExists(*cell, nullptr);
    if (st != SUCCESS)
    {
        mdlElmdscr_freeAll(&instance);
        return st;
    }
    // Freed only now, because both calls above still read the header in *cell.
    mdlElmdscr_freeAll(cell);
    *cell = instance;
    return st;
}

int qxCell_getElmDscr(MSElementDescr** cell, const WChar* cellName, const DPoint3d* origin, const DPoint3d* scale,
                      const RotMatrix* rotation, UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale)
{
    return buildCell(cell, nullptr, false, cellName, origin, scale, rotation, ggroup, shared, globalOrigin, trueScale,
                     nullptr, false, false);
}

int qxCell_getElmDscrExt(MSElementDescr** cell, const WChar* cellName, const DPoint3d* origin, const DPoint3d* scale,
                         const RotMatrix* rotation, UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale,
                         DgnModelRefP, bool searchShared)
{
    return buildCell(cell, nullptr, false, cellName, origin, scale, rotation, ggroup, shared, globalOrigin, trueScale,
                     nullptr, true, searchShared);
}

int qxCell_getElmDscrWithTags(MSElementDescr** cell, MSElementDescr** tags, const WChar* cellName,
                              const DPoint3d* origin, const DPoint3d* scale, const RotMatrix* rotation,
                              UInt32 ggroup, bool shared, bool globalOrigin, bool trueScale,
                              DgnModelRefP destination, bool searchShared)
{
    return buildCell(cell, tags, true, cellName, origin, scale, rotation, ggroup, shared, globalOrigin, trueScale,
                     destination, true, searchShared);
}

int qxCell_setRange(MSElementDescr* cell, DgnModelRefP model)
{
    if (cell)
        mdlCell_setRange(cell, model);
    return QX_SUCCESS;
}

int qxCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale, WChar* name,
                   int nameSize, const MSElement* cell)
{
    if (!cell)
        return QX_ERROR;
    return mdlCell_extract(origin, shape, rotation, scale, name, nameSize, cell);
}

int qxCell_fixv7LevelMask(MSElementDescr*, DgnModelRefP, bool)
{
    return QX_ERROR;
}
