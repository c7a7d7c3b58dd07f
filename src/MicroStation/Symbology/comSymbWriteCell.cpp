/*
 * Builds the cell that takes an element's place and reports the outcome through the write request.
 * comSymbWrite_writeCell works out name, scale, rotation and level, gathers them in a CellWrite
 * and may ask the user in the Choose Cell dialog. From there replace calls
 * comSymbWrite_replaceCell, which builds a named cell or, for an empty name, reshapes a copy of
 * the old one, then sets levels and carries the enter-data fields over. A result of -1, a named
 * cell that could not be built, leads to missingCell for one further try. The dialog settings in
 * gSettings are shared state: values chosen there are read back after it closes.
 */
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comConfig.h"
#include "comSymbWriteCell.h"
#include "comSymbWriteDataFields.h"
#include "dialogResources.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlCopyContext.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlTMatrix.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxLevel.h"
#include "qxMSWChar.h"
#include "qxParams.h"
#include "qxTChar.h"

typedef QXLIB_LINKEDLISTNODE Node;

#define ANNOTATION_FLAG_AT 110   /* the cell header's flags byte; bit 0 annotation */

// The buffer has one wide character per byte plus the terminator, which is enough because
// multibyte text never gives more characters than bytes. The text must not be null.
static std::wstring wide(const char* text)
{
    std::vector<MSWChar> out(std::strlen(text) + 1);
    qxMSWChar_fromMonoN(out.data(), text, int(out.size()));
    return out.data();
}

// Text too long for the buffer is cut: the last byte is forced to zero, so the result is
// terminated whatever the conversion wrote. The capacity must be at least 1.
static void narrow(char* out, size_t capacity, const std::wstring& text)
{
    qxMSWChar_toMonoN(out, text.c_str(), int(capacity));
    out[capacity - 1] = 0;
}

// Formats the text, converts it and passes it to the logged message box. A caller that has no use
// for the user's answer passes a null answer pointer.
static void message(int box, int icon, bool defaultYes, int* answer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vector<wchar_t> text(2048);
    std::vswprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Four units are allowed for each wide character. The vector starts zeroed and the conversion
    // is told one less than its size, so a terminator remains at the end.
    std::vector<TChar> t(4 * std::wcslen(text.data()) + 1);
    qxTChar_fromwcs(t.data(), text.data(), t.size() - 1);
    int a = errorMsg_logMessage(t.data(), box, icon, defaultYes);
    if (answer)
        *answer = a;
}

/* a host message box (not logged) */
static int box(int dialogId, int icon, const wchar_t* format, const wchar_t* value)
{
    // The format must hold exactly one %ls. Its three characters disappear when the value goes in,
    // so the two lengths plus one are enough room.
    std::vector<wchar_t> text(std::wcslen(format) + std::wcslen(value) + 1);
    std::swprintf(text.data(), text.size(), format, value);
    return qxDialog_openMessageBox(dialogId, text.data(), icon);
}

// Adds up the fields over all records, not the records themselves: two texts with 2 and 3 fields
// give 5. The list's first node is only a head, so counting starts at its next node, and a null
// list gives 0.
static int fieldCount(Node* list)
{
    int n = 0;
    for (Node* node = list ? list->next : nullptr; node; node = node->next)
        if (node->member)
            n += static_cast<const COMSYMB_DATAFIELD_RECORD*>(node->member)->numFields;
    return n;
}

// An all-zero matrix stands for "no rotation stored", and callers must test for it before using
// the matrix. The bytes are compared, so an entry of -0.0 already makes the matrix count as set.
static bool allZero(const RotMatrix& m)
{
    static const RotMatrix zero{};
    return std::memcmp(&m, &zero, sizeof m) == 0;
}

/* ---- replacement ---- */

/* the factor that takes a scale back to 1; a scale of 0 counts as 1 */
static double undoFactor(double scale)
{
    return scale == 0 ? 1.0 : 1.0 / scale;
}

/* the old cell copied and re-shaped about the element's origin to the new scale and rotation */
static int reshapeOld(MSElementDescr** out, MSElementDescr* oldDescr, const QXLIB_ELEMENTSYMBOLOGY* e,
                      const DPoint3d* scale, const RotMatrix* rotation)
{
    if (!oldDescr)
        return MDLERR_BADARG;
    // The descriptor is cut off from its chain while it is copied, so that the elements following
    // it are not duplicated too. The link is put back before the status is looked at, so the
    // caller's chain is whole again even when the copy failed.
    MSElementDescr* following = oldDescr->h.next;
    oldDescr->h.next = nullptr;
    int st = mdlElmdscr_duplicate(out, oldDescr);
    oldDescr->h.next = following;
    if (st != SUCCESS)
        return st;
    // With no rotation stored the identity is used, since a zero matrix has no inverse and would
    // flatten the cell.
    RotMatrix own, inverse;
    if (allZero(e->rotMatrix))
        mdlRMatrix_getIdentity(&own);
    else
        own = e->rotMatrix;
    // The order matters: the old rotation is taken out first, so that both scales work along the
    // cell's own axes, and a rotation is put back last.
    mdlRMatrix_getInverse(&inverse, &own);
    Transform t;
    mdlTMatrix_getIdentity(&t);
    mdlTMatrix_rotateByRMatrix(&t, &t, &inverse);
    /* undo the old scale so that the new one is not applied on top of it */
    mdlTMatrix_scale(&t, &t, undoFactor(e->scale.x), undoFactor(e->scale.y), undoFactor(e->scale.z));
    // Without a new scale the old one is applied again, so the two steps cancel out. With an old
    // scale of 2 and a new one of 3 the copy grows by 0.5 * 3 = 1.5. A null rotation likewise
    // turns the cell back to its own.
    const DPoint3d& s = scale ? *scale : e->scale;
    mdlTMatrix_scale(&t, &t, s.x, s.y, s.z);
    mdlTMatrix_rotateByRMatrix(&t, &t, rotation ? rotation : &own);
    /* the linear part acts about the element's origin */
    mdlTMatrix_setOrigin(&t, &e->origin);
    qxElm_transform(out, &t);
    return SUCCESS;
}

/* the library cell copied into the model with its levels, new graphic groups and nodes */
static void copyFromLibrary(MSElementDescr** cell, DgnFileP library, const wchar_t* name, DgnModelRefP model)
{
    // When no context can be made the function returns early and the cell stays as it was built.
    CopyContextP context = nullptr;
    if (mdlCopyContext_create(&context) != SUCCESS)
        return;
    mdlCopyContext_setLevelHandling(context, COPYCONTEXT_LEVEL_ByName);
    mdlCopyContext_setNewGraphicGroups(context, true);
    mdlCopyContext_setNewNodes(context, true);
    mdlCopyContext_setModelFromDescr(context, true);
    // The copy is wanted only as a descriptor in memory; the write itself comes later and
    // elsewhere.
    mdlCopyContext_setWriteElements(context, false);
    // The source model is found in the library under the cell's name. If it is not found the
    // source stays null, which is why the release below is conditional.
    DgnModelRefP source = nullptr;
    ModelId      id = 0;
    if (mdlDgnFileObj_findModelIDByName(library, &id, name) == SUCCESS)
        mdlModelRef_createWorking(&source, library, id, false, false);
    mdlElmdscr_copy(cell, source, model, context);
    if (source)
        mdlModelRef_freeWorking(source);
    mdlCopyContext_free(&context);
}

/* 0, 1 when the levels could not be fixed (unless the user goes on), 12 when a missing level
   was refused */
static int setCellLevel(MSElementDescr* cell, QXLIB_SYMBOLOGYWRITE* request, const wchar_t* cellName,
                        const wchar_t* levelName, DgnModelRefP model, DgnFileP library, int levelMode, int checkLevel)
{
    // Stays 0 when the level cannot be found and no check is asked for: the cell then keeps the
    // levels it has.
    int          result = 0;
    unsigned     id = 0;
    DgnModelRefP holder = nullptr;
    // Besides the id this gives the model that holds the level, which is needed further down as
    // the source when the level has to be copied.
    bool found = qxLevel_getIdFromNameExt(&id, levelName, model, &holder, true, true) == QX_SUCCESS;
    if (!found && checkLevel)
    {
        // A level that exists under this name is not created again. Creation may ask the user,
        // depending on the request's interactive flag and prompt state, and a non-zero answer ends
        // the work with nothing written.
        bool exists = qxLevel_nameExists(levelName, model, nullptr);
        if (!exists &&
            comConfig_createMissingLevel(levelName, request->bInteractive != 0, request->cLevelPromptState) != 0)
        {
            request->bWritten = 0;
            return 12;
        }
        // A level just created has to be looked up again. The second call is needed for the
        // holder, which the first does not give.
        if (qxLevel_getIdFromName(&id, levelName, model, true, true) == QX_SUCCESS)
            found = qxLevel_getIdFromNameExt(&id, levelName, model, &holder, true, true) == QX_SUCCESS;
    }
    if (!found)
        return result;
    DgnModelRefP active = mdlModelRef_getActive();
    // The level counts as present if the model knows its id, or if the model or the active model
    // knows its name. Only when all three tests fail is it copied into the active model.
    if (mdlLevel_isValid(model, id) != SUCCESS && mdlLevel_isValidByName(model, levelName) != SUCCESS &&
        mdlLevel_isValidByName(active, levelName) != SUCCESS)
    {
        LevelId copied = LEVEL_NULL_ID;
        if (mdlLevel_copyLevel(&copied, active, holder ? holder : model, id, nullptr) == SUCCESS)
        {
            // The level table is saved after the copy, and the new id replaces the one from the
            // holder, which need not mean the same level in the active model. If the copy fails
            // the old id stays in use.
            mdlLevelTable_rewrite(active);
            id = copied;
        }
    }
    UInt32 level = id;
    // Only the level is passed; the null arguments leave the other properties alone.
    qxElmdscr_setProperties(cell, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A shared cell's range is set from its definition, so it is worked out here with the model at
    // hand.
    if (mdlElement_getType(&cell->el) == SHARED_CELL_ELM)
        mdlSharedCell_setRange(cell, model);
    bool relative = levelMode == 2;
    // The components get their levels after the base level is set. A failure gives 1, and only an
    // interactive user who presses OK turns it back to 0; without a user it stays 1.
    if (mdlCell_fixLevels(cell, model, id, relative, library) != SUCCESS)
    {
        result = 1;
        if (request->bInteractive)
        {
            int answer = 0;
            message(-112, 3, true, &answer,
                    L"WARNING: Could not set %ls levels for cell '%ls' on base level '%ls' (ID = %d).\n\n"
                    L"This probably means that one of the component levels does not exist.\n\n%ls",
                    relative ? L"relative" : L"absolute", cellName ? cellName : L"", levelName, int(id),
                    L"Do you wish to continue?");
            if (answer == ACTIONBUTTON_OK)
                result = 0;
        }
    }
    return result;
}

/* The user's handling of a different number of fields: 0 copy, 1 drop, 2 ignore, -1 refused. */
static int fieldChoice(QXLIB_SYMBOLOGYWRITE* request, int newCount, int oldCount)
{
    // With nobody to ask, as many values as possible are copied.
    if (!request->bInteractive)
        return 0;
    Int32          radio = 0;
    wchar_t        text[512];
    const MSWChar* copy = L"Copy as many as possible to the new cell";
    const MSWChar* drop = L"Drop the existing Enter Data Fields";
    const MSWChar* ignore = L"Ignore the existing Enter Data Fields";
    int            answer;
    // Copying is offered only if the new cell has fields to receive values. The number of choices
    // therefore differs between the two branches, and so does the meaning of the radio index.
    if (newCount)
    {
        std::swprintf(text, 512,
                      L"WARNING: The cell you are replacing with has a different number of Enter Data Fields (%d) "
                      L"to the original cell (%d).\n\nHow do you wish to handle the existing Enter Data Fields?,",
                      newCount, oldCount);
        answer = qxDialogMsgBox_radioOKCancel(&radio, nullptr, L"Data Field Options", text, copy, drop, ignore,
                                              nullptr, nullptr, 2);
    }
    else
    {
        std::swprintf(text, 512,
                      L"WARNING: You are replacing a cell with %d Enter Data Fields with a cell that has none.\n\n"
                      L"How do you wish to handle the existing Enter Data Fields?,",
                      oldCount);
        answer = qxDialogMsgBox_radioOKCancel(&radio, nullptr, L"Data Field Options", text, drop, ignore, nullptr,
                                              nullptr, nullptr, 2);
        // Moves the index past the missing copy choice: 0 (drop) becomes 1 and 1 (ignore) becomes
        // 2, the same codes as in the first branch.
        ++radio;   /* the first offered is drop */
    }
    return answer == ACTIONBUTTON_OK ? radio : -1;
}

// Collects the new cell's fields, settles what to do if the counts differ, and then copies the old
// values or turns their texts into separate elements. Returns 1 when the user refused or the
// copying failed, otherwise 0. The old list stays with the caller.
static int carryDataFields(MSElementDescr** cell, MSElementDescr* oldDescr, Node* oldFields, int oldCount,
                           QXLIB_SYMBOLOGYWRITE* request, DgnModelRefP model, int wildcardLevel)
{
    Node* newFields = nullptr;
    comSymbWrite_collectDataFields(*cell, model, &newFields);
    int newCount = fieldCount(newFields);
    int result = 0, choice = 0;
    // Equal counts never raise the question, and the choice stays 0, copy. A refusal leaves the
    // choice at -1, so neither branch below runs.
    if (newCount != oldCount && (choice = fieldChoice(request, newCount, oldCount)) < 0)
        result = 1;
    // With choice 0 but no new fields nothing is done. This happens when, say, a cell with 3
    // fields is replaced by one with none and the request is not interactive.
    if (choice == 0 && newCount > 0)
    {
        const QXLIB_SYMBOLOGYDIALOG* f = request->pFeature;
        std::wstring required;
        // Required values can lead to a prompt for each field that does not meet them, so they are
        // passed on only for an interactive request.
        bool withValues = f && f->checks.iDataFields && request->bInteractive;
        if (withValues)
            required = wide(f->required.cCellDataFieldsA);
        if (comSymbWrite_copyDataFields(cell, model, newFields, oldFields, withValues ? required.c_str() : nullptr,
                                        wildcardLevel) != 0)
            result = 1;
    }
    else if (choice == 1)
    {
        /* kept in the request: they reach the file only when the write succeeds */
        comSymbWrite_dropDataFieldsExt(oldDescr, model, &request->pPendingDataFieldTexts);
        // The note is shown only if the new cell has fields to paste into.
        if (newCount > 0)
            message(-119, 1, true, nullptr, L"%ls",
                    L"NOTE: Any non-blank Data Fields from the original cell will now be placed as separate text "
                    L"elements.\n\nThese elements can then be copy/pasted to the new cell's Data Fields as desired.");
    }
    comSymbWrite_freeDataFieldList(&newFields);
    return result;
}

// Settles the name and library, collects the old fields, builds the cell, sets its level and
// carries the fields over, in that order. On an early error *newDescr stays null. A result of 1 or
// 12 from the later steps still hands over the built cell, so the caller must look at the result
// and not only at the pointer, and must free the descriptor.
int comSymbWrite_replaceCell(MSElementDescr** newDescr, MSElementDescr* oldDescr, QXLIB_SYMBOLOGYWRITE* request,
                             const wchar_t* cellName, const wchar_t* levelName, QXLIB_ELEMENTSYMBOLOGY* element,
                             const DPoint3d* scale, const RotMatrix* rotation, bool shared, DgnModelRefP model,
                             bool trueScale, int levelMode, int checkLevel, int dataFieldWildcardLevel)
{
    if (!newDescr || !element || !request)
        return QX_ERROR;
    *newDescr = nullptr;
    std::wstring name = cellName ? cellName : L"";
    DgnFileP     library = nullptr;
    if (!name.empty())
    {
        WChar found[QXCELL_NAME_SIZE];
        // A pattern is replaced by the name it finds, and the library it was found in is kept for
        // the copy below. When nothing is found the name is used as given and the library stays
        // null.
        if (qxCell_findCellWithWildcards(found, cellName, &library, nullptr, true, true,
                                         gSettings.config.iWildcardType) == QX_SUCCESS)
            name = found;
    }
    bool  copyFields = gSettings.config.bCopyDataFields != 0;
    Node* oldFields = nullptr;
    int   oldCount = 0;
    // Fields are collected only if the setting asks for it. An old count of 0, whether from no
    // fields or from a failed collection, later skips the carrying altogether.
    if (copyFields && oldDescr && comSymbWrite_collectDataFields(oldDescr, model, &oldFields) == QX_SUCCESS)
        oldCount = fieldCount(oldFields);

    MSElementDescr* cell = nullptr;
    if (!name.empty())
    {
        MSElementDescr* tags = nullptr;
        // No rotation is passed here; it is applied below as a separate transform about the
        // element's origin.
        qxCell_getElmDscrWithTags(&cell, &tags, name.c_str(), &element->origin, scale, nullptr,
                                  element->iGraphicGroup, shared, false, trueScale, model, false);
        // The tags come back as a descriptor of their own that is not used here, so it is freed at
        // once, before the test for a missing cell.
        mdlElmdscr_freeAll(&tags);
        if (!cell)
        {
            /* a named cell that cannot be built is not passed off by the old one */
            comSymbWrite_freeDataFieldList(&oldFields);
            return -1;
        }
        if (rotation)
        {
            // The origin is set after the rotation so that the cell turns about the element's
            // origin and not about the model's.
            Transform t;
            mdlTMatrix_getIdentity(&t);
            mdlTMatrix_rotateByRMatrix(&t, &t, rotation);
            mdlTMatrix_setOrigin(&t, &element->origin);
            qxElm_transform(&cell, &t);
        }
        if (library)
            copyFromLibrary(&cell, library, name.c_str(), model);
    }
    else if (int st = reshapeOld(&cell, oldDescr, element, scale, rotation))
    {
        comSymbWrite_freeDataFieldList(&oldFields);
        return st;
    }

    int result = 0;
    // An empty level name leaves the levels of the cell untouched.
    if (levelName && *levelName)
        result = setCellLevel(cell, request, name.c_str(), levelName, model, library, levelMode, checkLevel);
    // The fields are carried over even if the level step failed. An earlier result has priority,
    // so a 12 is not overwritten by 1.
    if (oldCount > 0 && copyFields &&
        carryDataFields(&cell, oldDescr, oldFields, oldCount, request, model, dataFieldWildcardLevel) != 0)
        result = result ? result : 1;
    comSymbWrite_freeDataFieldList(&oldFields);
    *newDescr = cell;
    return result;
}

/* ---- the cell writer ---- */

namespace {

// Holds what the steps of one write share, so that a retry after the dialog uses the same settings
// with only the scale changed. It owns just its strings; the descriptors, feature, request and
// matrix belong to the caller and must outlive it.
struct CellWrite
{
    MSElementDescr*         elementDescr;
    // Freed and filled again by each replacement attempt. On entry it must therefore point to null
    // or to a descriptor that may be freed.
    MSElementDescr**        newDescr;
    QXLIB_SYMBOLOGYDIALOG*  feature;
    QXLIB_SYMBOLOGYWRITE*   request;
    DgnModelRefP            model;
    std::wstring            featureName;   /* the feature's cell when it is used, else empty */
    // Empty when the level is not to be written; the replacement then gets a null name.
    std::wstring            level;
    DPoint3d                scale;
    // Null when no rotation is set: a named cell is then not turned, and a reshaped old cell keeps
    // its own rotation.
    const RotMatrix*        rotation;
    bool                    shared;
    // Starts at 4, a cell built but not accepted, and changes only when a replacement succeeds.
    int                     status;
};

/* the replacement with the name, and its verdict on the status */
int replace(CellWrite& w, const std::wstring& name, bool trueScale)
{
    // A former attempt may have left a cell that was not accepted; it is released before the new
    // one is built.
    mdlElmdscr_freeAll(w.newDescr);
    const QXLIB_SYMBOLOGYDIALOG& f = *w.feature;
    // The two level flags are shifted down by 4 so that setCellLevel can compare the mode with 2
    // for relative: a masked value of 32 gives 2.
    int result = comSymbWrite_replaceCell(w.newDescr, w.elementDescr, w.request, name.c_str(),
                                          w.level.empty() ? nullptr : w.level.c_str(), w.request->pElementSymbology,
                                          &w.scale, w.rotation, w.shared, w.model, trueScale,
                                          (f.required.iCellFlags & (QXSYMB_CELL_ABSOLUTE | QXSYMB_CELL_RELATIVE)) >> 4,
                                          f.checks.iLevel, f.iDataFieldWildcardLevel);
    // Success marks the request as written and a rejected cell marks it as not written. A result
    // of -1 leaves the mark alone, because missingCell may still find the cell.
    if (result == 0)
    {
        w.status = QXSYMB_WRITE_NEWDSCR_STOP;
        w.request->bWritten = 1;
    }
    else if (result != -1)
        w.request->bWritten = 0;
    return result;
}

int openChooseCell(int* action) { return mdlDialog_openModal(action, 0, DIALOGID_ChooseCell); }

/* A named cell that no library gives: the user may browse for it (or, not interactive, the
   Choose Cell library is tried once). */
void missingCell(CellWrite& w, const std::wstring& name)
{
    auto& cc = gSettings.dialog.conform.chooseCell;
    QXLIB_SYMBOLOGYWRITE* r = w.request;
    std::wstring retry = name;
    bool trueScale = cc.iTrueScale != 0;
    if (r->bInteractive)
    {
        // After the warning the dialog opens with the missing name set and the cell fixed, so the
        // user looks for a library and not for another cell.
        int answer = box(-112, 3,
                         L"WARNING: Couldn't find cell '%ls' in any standard cell libraries.\n\nPress 'OK' to browse "
                         L"for it manually or 'Cancel' to choose another feature.",
                         name.c_str());
        r->bMessageShown = 1;
        cc.presets.iAllowAnyLib = 1;
        cc.presets.iAllowAnyCell = 0;
        narrow(cc.cCellNameA, sizeof cc.cCellNameA, name);
        int action = 0;
        // Declining the warning, a dialog that does not open and leaving it without OK are all
        // treated as a cancel of the write.
        if (answer != ACTIONBUTTON_OK || openChooseCell(&action) != SUCCESS || action != ACTIONBUTTON_OK)
        {
            r->bCancelled = 1;
            r->bWritten = 0;
            return;
        }
        r->bCellChosen = 1;
        // The dialog may have changed the scale and the true-scale setting, so both are read
        // again. The feature's own cell name still comes before the name in the dialog.
        w.scale = cc.scaleS;
        trueScale = cc.iTrueScale != 0;
        retry = w.featureName.empty() ? wide(cc.cCellNameA) : w.featureName;
    }
    else if (!cc.cCellLibraryA[0])
    {
        r->bWritten = 0;
        return;
    }
    if (cc.cCellLibraryA[0])
        qxCell_attachLibrary(nullptr, wide(cc.cCellLibraryA).c_str(), nullptr, r->bInteractive != 0, true);
    // Calls replace directly and not replaceOrMissing, so a second miss ends here and does not ask
    // the user again.
    if (replace(w, retry, trueScale) == -1)
        r->bWritten = 0;
}

void replaceOrMissing(CellWrite& w, const std::wstring& name, bool trueScale)
{
    if (replace(w, name, trueScale) == -1)
        missingCell(w, name);
}

} // namespace

// Runs in four stages: settle the name, scale, rotation and level; try the feature's cell at once
// if no dialog is wanted; otherwise open the dialog or replace without it; then finish. Every path
// after the argument check ends at finish, where *newDescr alone decides whether a cell was built.
// The request's flags tell the caller about cancelling, choosing and messages.
int comSymbWrite_writeCell(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool writeLevel, bool scaleDiffers, bool nameDiffers,
                           bool libraryChecksumDiffers)
{
    if (!element || !elementDescr || !newDescr || !descriptorMade || !feature || !request ||
        !request->pElementSymbology)
        return 4;
    *descriptorMade = true;
    auto&                         cc = gSettings.dialog.conform.chooseCell;
    const auto&                   ds = gSettings.dialog.tools.drawingScale;
    const QXLIB_SYMBOLOGYCHECKS&  c = feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    const QXLIB_ELEMENTSYMBOLOGY& e = *request->pElementSymbology;
    // The values follow the order of the CellWrite fields, so a field added there must be added
    // here at the same place. Scale starts as the element's own and rotation as null.
    CellWrite w{elementDescr, newDescr, feature, request, model, L"", L"", e.scale, nullptr, c.iElmTypes[2] != 1, 4};

    bool   multiComma = std::strchr(ds.MultiScales, ',') != nullptr;
    bool   is3D = qxDgnFile_is3D(model);
    double annotationScale = qxDgnFile_getAnnotationScale(model, true);

    /* the cell */
    std::wstring name;
    // The feature's cell comes first, then the name in the dialog settings if the names differ. If
    // neither applies the name stays empty, which below means either asking the user or reshaping
    // the old cell.
    if (c.iCellName && r.cCellNameA[0])
        name = w.featureName = wide(r.cCellNameA);
    else if (nameDiffers)
        name = wide(cc.cCellNameA);
    bool featureCell = !w.featureName.empty();
    bool libraryAttached = c.iCellLibrary &&
                           qxCell_attachLibrary(nullptr, wide(r.cCellLibraryA).c_str(), nullptr, true, true) == 0;

    /* the scale */
    bool dialogWanted = false;
    bool checksAxis = c.iCellXScale || c.iCellYScale || c.iCellZScale;
    if ((checksAxis || c.biScaleLock) && scaleDiffers)
    {
        // Each axis takes the feature's scale only if that axis is checked. With only X checked, a
        // feature scale of 2 and an element scale of (1, 1, 1) give (2, 1, 1).
        w.scale = {c.iCellXScale ? r.scale.x : e.scale.x, c.iCellYScale ? r.scale.y : e.scale.y,
                   c.iCellZScale ? r.scale.z : e.scale.z};
        dialogWanted = c.iCellXScaleRange || c.iCellYScaleRange || c.iCellZScaleRange || r.iAnnotationScaleOn == 2 ||
                       (ds.UseScale && ((ds.ActiveScale != 1.0 && r.iCellScaleMode == QXSYMB_SCALE_DRAWINGSCALE) ||
                                        (ds.MultiScale && ds.MultiScales[0])));
        // Several scales separated by commas leave a choice to the user, so the feature's scale is
        // taken on all axes as the starting value and the dialog is opened.
        if (!dialogWanted && multiComma)
        {
            w.scale = r.scale;
            dialogWanted = true;
        }
    }
    else
    {
        bool elementAnnotation = e.iCellFlags & QXSYMB_CELL_ANNOTATION;
        bool featureAnnotation = r.iCellFlags & QXSYMB_CELL_ANNOTATION;
        // The scale is converted only when exactly one side is an annotation cell. With an
        // annotation scale of 50, an annotation element becoming plain is multiplied by 1/50 =
        // 0.02, and a plain one becoming annotation by 50.
        double factor = elementAnnotation == featureAnnotation ? 1.0
                        : elementAnnotation                  ? (annotationScale != 0 ? 1.0 / annotationScale : 1.0)
                                                             : annotationScale;
        w.scale = {e.scale.x * factor, e.scale.y * factor, e.scale.z * factor};
    }
    if (gSettings.dialog.conform.display.iPromptCellSettings &&
        (nameDiffers || scaleDiffers || libraryChecksumDiffers || c.iCellLibrary || c.iCellLibraryChecksum ||
         c.iCellLibraryDate || c.iCellTags || c.iDataFieldCount || c.iDataFields))
        dialogWanted = true;

    /* the rotation */
    if (c.iXAngle || c.iYAngle || c.iAngle)
    {
        // The element's matrix is split into angles so that an unchecked angle keeps its present
        // value while checked ones are overwritten. A matrix that cannot be split starts from zero
        // angles. The scale found here is not used.
        double x = 0, y = 0, z = 0, s = 0;
        if (!mdlRMatrix_isXRotationYRotationZRotationScale(&e.rotMatrix, &x, &y, &z, &s))
            x = y = z = 0;
        // The feature's angles are in degrees: 90 becomes about 1.5708.
        const double toRadians = M_PI / 180.0;
        if (c.iXAngle)
            x = r.dAngleX * toRadians;
        if (c.iYAngle)
            y = r.dAngleY * toRadians;
        if (c.iAngle)
            z = r.dAngleZ * toRadians;
        // The matrix is stored in the feature, not in a local, because w.rotation keeps pointing
        // to it after this block. The caller's feature is changed by this.
        mdlRMatrix_rotate(&feature->required.rotMatrix, nullptr, x, y, z);
        w.rotation = &feature->required.rotMatrix;
    }
    else if (!allZero(e.rotMatrix) && (featureCell || c.iCellLibrary))
        w.rotation = &e.rotMatrix;

    if (c.iLevel && writeLevel)
        w.level = wide(r.cLevelNameA);

    bool trueScale = cc.iTrueScale != 0;
    // An interactive request opens the dialog if there is no name or a choice is wanted. Without
    // interaction it opens only if there is no name and the request is not silent.
    bool showDialog = request->bInteractive ? name.empty() || dialogWanted : name.empty() && !request->bSilent;
    bool chosenInDialog = false;
    if (featureCell && !dialogWanted)
    {
        // This direct attempt uses the active true-scale lock, unlike the later ones, which use
        // the dialog's setting.
        int result = replace(w, name, qxCell_getActiveTrueScaleLock());
        if (result == -1)
            missingCell(w, name);
        // A miss has already had its retry in missingCell, so it ends here like a success. Any
        // other result goes on to the replacement below with the dialog switched off.
        if (result == 0 || result == -1)
            goto finish;
        showDialog = false;
    }
    if (showDialog)
    {
        cc.presets.iDrawingScaleMode = r.iCellScaleMode;
        cc.presets.iAnnotationScaleMode = r.iAnnotationScaleOn;
        // An axis can be edited if the feature does not check it or gives a range for it, or if
        // several scales are on offer. Z also needs a 3D model.
        cc.presets.iAllowXScale = multiComma || !c.iCellXScale || c.iCellXScaleRange;
        cc.presets.iAllowYScale = multiComma || !c.iCellYScale || c.iCellYScaleRange;
        cc.presets.iAllowZScale = is3D && (multiComma || !c.iCellZScale || c.iCellZScaleRange);
        if (cc.presets.iAllowXScale)
            std::memcpy(cc.presets.cXScaleRangeA, feature->cCellXScaleRangeA, sizeof cc.presets.cXScaleRangeA);
        if (cc.presets.iAllowYScale)
            std::memcpy(cc.presets.cYScaleRangeA, feature->cCellYScaleRangeA, sizeof cc.presets.cYScaleRangeA);
        if (cc.presets.iAllowZScale)
            std::memcpy(cc.presets.cZScaleRangeA, feature->cCellZScaleRangeA, sizeof cc.presets.cZScaleRangeA);
        cc.presets.defaultScaleS = w.scale;
        // Mode 0 turns the drawing scale on and mode 1 turns it off. In other modes the last
        // setting stands, unless a cell was already chosen and the choice is not being repeated;
        // then the drawing scale tool decides.
        int mode = cc.presets.iDrawingScaleMode;
        if (mode == 0)
            cc.iApplyDrawingScale = 1;
        else if (mode == 1)
            cc.iApplyDrawingScale = 0;
        else if (request->bCellChosen && !request->bRepeatChoice)
            cc.iApplyDrawingScale = ds.UseScale;
        // Takes the active drawing scale out of the value when it is not to be applied: 100 at an
        // active scale of 50 becomes 2. A scale the feature has just prescribed is left as it is,
        // and 0 is excluded as a divisor.
        if (mode != 0 && !cc.iApplyDrawingScale && ds.UseScale && !(checksAxis && scaleDiffers) &&
            ds.ActiveScale != 0)
            w.scale = {w.scale.x / ds.ActiveScale, w.scale.y / ds.ActiveScale, w.scale.z / ds.ActiveScale};
        cc.scaleS = w.scale;
        // A repeated choice keeps the name picked last time. Otherwise the element's own name is
        // the proposal, with the last byte kept for the terminator set below.
        if (!request->bRepeatChoice)
            std::memcpy(cc.cCellNameA, e.cCellNameA, sizeof cc.cCellNameA - 1);
        cc.cCellNameA[sizeof cc.cCellNameA - 1] = 0;

        // If the element's own cell is in a library and nothing needs deciding, the dialog is
        // skipped. The flag chosenInDialog stays false, so the replacement further down does the
        // work.
        if (!featureCell && !dialogWanted && qxCell_existsInLibrary(wide(e.cCellNameA).c_str()))
        {
            w.scale = cc.scaleS;
            name = wide(cc.cCellNameA);
        }
        else
        {
            if (featureCell)
            {
                // A feature with a cell of its own fixes the name, so the user can change only the
                // other settings.
                cc.presets.iAllowAnyCell = 0;
                narrow(cc.cCellNameA, sizeof cc.cCellNameA, w.featureName);
            }
            else
            {
                cc.presets.iAllowAnyCell = 1;
                if (!nameDiffers && cc.cCellNameA[0])
                    std::memcpy(cc.cCellNameA, e.cCellNameA, sizeof cc.cCellNameA - 1);
            }
            if (libraryAttached)
            {
                // An attached feature library is binding. Otherwise the standard libraries are
                // searched for a useful proposal, and the user may pick another one.
                cc.presets.iAllowAnyLib = 0;
                std::memcpy(cc.cCellLibraryA, r.cCellLibraryA, sizeof cc.cCellLibraryA);
            }
            else
            {
                WChar path[QXCELL_PATH_SIZE];
                if (qxCell_findCellInStdLibs(path, wide(cc.cCellNameA).c_str()) == QX_SUCCESS)
                    narrow(cc.cCellLibraryA, sizeof cc.cCellLibraryA, path);
                cc.presets.iAllowAnyLib = 1;
            }
            int action = 0;
            // If the dialog cannot be opened no replacement is tried.
            if (openChooseCell(&action) != SUCCESS)
                goto finish;
            if (action == ACTIONBUTTON_OK)
            {
                request->bCellChosen = 1;
                w.scale = cc.scaleS;
                replaceOrMissing(w, featureCell ? w.featureName : wide(cc.cCellNameA), cc.iTrueScale != 0);
            }
            else
            {
                request->bWritten = 0;
                request->bCancelled = 1;
            }
            // Set after a cancel too, so that the replacement without the dialog does not run
            // against the user's decision.
            chosenInDialog = true;
        }
    }
    if (!chosenInDialog)
    {
        /* the replacement without the dialog */
        if (request->bRepeatChoice && request->bCellChosen)
        {
            // A repeated choice takes over the scale and name of the last dialog without asking
            // again.
            w.scale = cc.scaleS;
            name = wide(cc.cCellNameA);
        }
        // The feature's cell overrides even a repeated choice. The element's own name is used only
        // when the library's checksum differs, to build the cell afresh from the library. If the
        // name is still empty, the old cell is reshaped and no library is read.
        if (featureCell)
            name = w.featureName;
        else if (nameDiffers)
            name = wide(cc.cCellNameA);
        else if (name.empty() && libraryChecksumDiffers)
            name = wide(e.cCellNameA);
        replaceOrMissing(w, name, trueScale);
    }

finish:
    if (*newDescr)
    {
        // Only a plain cell header carries the annotation flag at this byte; a shared cell is left
        // alone.
        if (mdlElement_getType(&(*newDescr)->el) == CELL_HEADER_ELM)
        {
            // The feature decides if it checks for annotation, otherwise the active annotation
            // scale lock does.
            bool on = c.iAnnotationCell ? (r.iCellFlags & QXSYMB_CELL_ANNOTATION) != 0
                                        : qxParams_getActiveAnnotationScaleLock();
            UInt8& flags = (*newDescr)->el.bytes[ANNOTATION_FLAG_AT];
            // Only bit 0 is changed and the others stay: 6 becomes 7 when on, and 7 becomes 6 when
            // off.
            flags = on ? UInt8(flags | 1) : UInt8(flags & ~1);
        }
        // A cell that was built but not accepted also comes through here and gives 4.
        return w.status;
    }
    // Paths that were cancelled or refused have cleared bWritten, so the user gets no second
    // message after them.
    if (request->bInteractive && request->bWritten)
    {
        request->bMessageShown = 1;
        box(-97, 3,
            L"ERROR: Couldn't find cell '%ls'.\n\nCheck that the Workspace configuration variable $(MS_CELLLIST) has "
            L"been defined correctly, and that this cell exists in one of the defined search libraries.",
            wide(r.cCellNameA).c_str());
    }
    *descriptorMade = false;
    request->bWritten = 0;
    return QXSYMB_WRITE_FAILED;
}
