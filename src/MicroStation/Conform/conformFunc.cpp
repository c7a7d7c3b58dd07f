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
#include "qxStringToken.h"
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

/* Calls fn with each member of a convention list and its position, read as the checks and
   their fix rows read it (blanks and tabs trimmed, double quotes around a member that holds
   the separator), so that a score lines up with its row. QX_ERROR for an empty list or no
   separator. */
template <class Fn>
static int forEachConventionMember(const TChar* list, const TChar* separator, Fn fn)
{
    if (!separator || !*separator || !*list)
        return QX_ERROR;
    std::vector<TChar> member(qxTChar_strlen(list) + 1);
    int index = 0;
    for (const TChar* p = list; *p;)
    {
        const int used = qxStringToken_getTTokenExtN(member.data(), p, TEXT(" \t"), TEXT(" \t"), nullptr, separator,
                                                     nullptr, TEXT("\""), int(member.size() - 1));
        if (used <= 0 || !member[0])
            break;
        p += used;
        fn(member.data(), index++);
    }
    return QX_SUCCESS;
}

} // namespace conformfunc

int conformFunc_getStringMatchScores(const TChar* list, const TChar* text, const TChar* separator, Int32* scores,
                                     bool caseSensitive)
{
    if (!list || !text || !scores)
        return QX_ERROR;
    std::vector<WChar> wideText(qxTChar_strlen(text) + 1);
    qxTChar_towcs(wideText.data(), text, wideText.size() - 1);
    std::vector<WChar> wideMember(qxTChar_strlen(list) + 1);
    return conformfunc::forEachConventionMember(list, separator, [&](const TChar* member, int index) {
        qxTChar_towcs(wideMember.data(), member, wideMember.size() - 1);
        scores[index] = comSymbMatch_getStringScore(wideMember.data(), wideText.data(), caseSensitive);
    });
}

int conformFunc_getColourTableMatchScores(const TChar* list, const void* activeColourTable, const TChar* separator,
                                          Int32* scores)
{
    if (!list || !activeColourTable || !scores)
        return QX_ERROR;
    COLOURTABLE_MatchContext context{static_cast<const unsigned char*>(activeColourTable), scores, false};
    return conformfunc::forEachConventionMember(
        list, separator, [&](const TChar* member, int index) { colourTable_matchFile(member, index, &context); });
}
