/* The instance callbacks of the cell walk and the scores behind the naming-convention and
   colour-table rows. */
#include "conformFunc.h"
#include <vector>
#include "colourTable.h"
#include "comSymbMatchScore.h"
#include "mdlElmdscr.h"
#include "mdlSelect.h"
#include "qxElm.h"
#include "qxStringAsList.h"
#include "qxTChar.h"

namespace conformfunc {

/* ---- instance callbacks ---- */

/* The walk's extra arguments: the flag (a byte, promoted) and the counter; the int after
   them is not read. */
struct CellWalk
{
    int    flag;
    Int32* counter;
};

static CellWalk cellWalk(va_list args)
{
    CellWalk walk;
    walk.flag = va_arg(args, int);
    walk.counter = va_arg(args, Int32*);
    return walk;
}

static UInt32 filePosOf(UInt64 elementId, DgnModelRefP model)
{
    UInt32 filePos = 0;
    qxElm_getFilePosFromElmIDAndModel(&filePos, elementId, model);
    return filePos;
}

static int selectInstance(MSElementDescr*, UInt64 elementId, DgnModelRefP model)
{
    mdlSelect_addElement(filePosOf(elementId, model), model, true);
    return QX_ERROR;
}

static int deleteInstance(MSElementDescr* element, UInt64 elementId, DgnModelRefP model)
{
    if (element)
        mdlElmdscr_undoableDelete(element, filePosOf(elementId, model), true);
    return QX_ERROR;
}

/* The first instance: counted, acted on, and the walk stops. */
static int actOnFirst(int (*act)(MSElementDescr*, UInt64, DgnModelRefP), MSElementDescr* element,
                      UInt64 elementId, DgnModelRefP model, va_list args)
{
    CellWalk walk = cellWalk(args);
    if (!walk.counter)
        return QX_ERROR;
    ++*walk.counter;
    return act(element, elementId, model);
}

/* The first instance after the one already counted: acted on, and the walk stops. */
static int actOnNext(int (*act)(MSElementDescr*, UInt64, DgnModelRefP), MSElementDescr* element, UInt64 elementId,
                     DgnModelRefP model, va_list args)
{
    CellWalk walk = cellWalk(args);
    if (!walk.counter)
        return QX_ERROR;
    if ((*walk.counter)++ > 0)
        return act(element, elementId, model);
    return 0;
}

} // namespace conformfunc

int conformFunc_selectFirstElm(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 elementId,
                               DgnModelRefP model, int, va_list args)
{
    return conformfunc::actOnFirst(conformfunc::selectInstance, element, elementId, model, args);
}

int conformFunc_selectNextElm(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 elementId,
                              DgnModelRefP model, int, va_list args)
{
    return conformfunc::actOnNext(conformfunc::selectInstance, element, elementId, model, args);
}

int conformFunc_deleteFirstElm(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 elementId,
                               DgnModelRefP model, int, va_list args)
{
    return conformfunc::actOnFirst(conformfunc::deleteInstance, element, elementId, model, args);
}

int conformFunc_deleteNextElm(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 elementId,
                              DgnModelRefP model, int, va_list args)
{
    return conformfunc::actOnNext(conformfunc::deleteInstance, element, elementId, model, args);
}

namespace conformfunc {

/* the element id the counter saw last, for the life of the process */
static UInt64 sLastCountedId;

} // namespace conformfunc

int conformFunc_checkCellCountIsOne(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr*, UInt64 elementId, DgnModelRefP,
                                    int, va_list args)
{
    conformfunc::CellWalk walk = conformfunc::cellWalk(args);
    if (!walk.counter)
        return QX_ERROR;
    const UInt64 previous = conformfunc::sLastCountedId;
    conformfunc::sLastCountedId = elementId;
    if (!walk.flag)
    {
        ++*walk.counter;
        return 0;
    }
    /* with the flag only two distinct instances matter; a component visited again keeps its id */
    if (*walk.counter == 0)
        *walk.counter = 1;
    else if (elementId != previous)
        *walk.counter = 2;
    return *walk.counter > 1 ? QX_ERROR : 0;
}

namespace conformfunc {

/* ---- scores ---- */

static int storeStringScore(const TChar*, const TChar* member, int index, va_list args)
{
    const WChar* text = va_arg(args, const WChar*);
    Int32* scores = va_arg(args, Int32*);
    bool caseSensitive = va_arg(args, int) != 0;
    std::vector<WChar> wide(qxTChar_strlen(member) + 1);
    qxTChar_towcs(wide.data(), member, wide.size() - 1);
    scores[index] = comSymbMatch_getStringScore(wide.data(), text, caseSensitive);
    return 0;
}

} // namespace conformfunc

int conformFunc_getStringMatchScores(const TChar* list, const TChar* text, const TChar* separator, Int32* scores,
                                     bool caseSensitive)
{
    if (!list || !text || !scores)
        return QX_ERROR;
    std::vector<WChar> wide(qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return qxStringAsList_processMembers(conformfunc::storeStringScore, list, separator, static_cast<const WChar*>(wide.data()),
                                         scores, int(caseSensitive));
}

namespace conformfunc {

static int storeColourTableScore(const TChar*, const TChar* member, int index, va_list args)
{
    COLOURTABLE_MatchContext* context = va_arg(args, COLOURTABLE_MatchContext*);
    colourTable_matchFile(member, index, context);
    return 0;
}

} // namespace conformfunc

int conformFunc_getColourTableMatchScores(const TChar* list, const void* activeColourTable, const TChar* separator,
                                          Int32* scores)
{
    if (!list || !activeColourTable || !scores)
        return QX_ERROR;
    COLOURTABLE_MatchContext context{static_cast<const unsigned char*>(activeColourTable), scores, false};
    return qxStringAsList_processMembers(conformfunc::storeColourTableScore, list, separator, &context);
}
