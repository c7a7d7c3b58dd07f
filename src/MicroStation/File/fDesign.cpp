/* Features made from CAD files and cell libraries. */
#include "fDesign.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include "comSymbRead.h"
#include "conformDialog.h"
#include "conformEngine.h"
#include "dialog.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "fileImport.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "fteDialogAccess.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxFileSearch.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace {

constexpr Int32 kCellLibraryListDialog = 287;
constexpr int   kIconQuestion = 2, kIconWarning = 3;

using FeaturePtr = std::unique_ptr<QXLIB_SYMBOLOGYFEATURE>;

// The parentheses value-initialise the feature; callers set only the flags and checks they want
// and count on the others being zero.
FeaturePtr fDesign_newScratchFeature()
{
    return FeaturePtr(new QXLIB_SYMBOLOGYFEATURE());
}

/* The editor's list box rebuilt over the forest with the row selected and scrolled to the top. */
void fDesign_refreshEditor(QXLIB_SYMBOLOGYFEATURE* forest, int row)
{
    RawItemHdr* listBox = fteDialog_getListBoxP();
    if (!listBox || !forest)
        return;
    featureListBox_update(forest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL,
                          nullptr, 0, true, true, false, true);
    // A negative row means that nothing was selected: the list is rebuilt but its selection is not
    // set.
    if (row < 0)
        return;
    // The old selection is cleared first, so that the given row ends up as the only one selected.
    mdlDialog_listBoxSelectCells(listBox, 0, -1, 0, -1, false, false);
    mdlDialog_listBoxSelectCells(listBox, row, row, 0, 0, true, true);
    mdlDialog_listBoxSetTopRow(listBox, row);
}

/* Adds the settings under parentId and renumbers the forest; the new feature or null. */
QXLIB_SYMBOLOGYFEATURE* fDesign_addFeature(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_SYMBOLOGYFEATURE* made,
                                           int parentId)
{
    // The key-in text is made from the finished settings just before the feature is added, so
    // callers must fill in every setting beforehand. The ids are renewed afterwards, as later
    // additions look up their parent by id.
    featureKeyin_getKeyinFromDialog(&made->dialog, made->dialog.cKeyinA);
    QXLIB_SYMBOLOGYFEATURE* added = feature_addNew(forest, &made->dialog, parentId, made->iFlags);
    featureTable_addListIds(forest);
    return added;
}

/* The name under which the host attaches the library, cut to the record's field. */
void fDesign_setLibrary(QXLIB_ELEMENTSYMBOLOGY& required, const wchar_t* attachName)
{
    qxData_wideToCp1252Field(required.cCellLibraryA, sizeof required.cCellLibraryA, attachName);
}

/* the library-definition check and its companion */
void fDesign_setDefinitionChecks(QXLIB_SYMBOLOGYCHECKS& checks)
{
    checks.iCellLibraryChecksum = 1;
    checks.iIgnoreItemTypes = 1;
}

std::wstring fDesign_fileNameOf(const MSWChar* path, bool withExtension)
{
    MSWChar name[MAXFILELENGTH] = L"", extension[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, name, extension);
    std::wstring out = name;
    // The extension is accepted with or without its dot, so "doors" with either ".cel" or "cel"
    // gives "doors.cel".
    if (withExtension && extension[0])
        out += (extension[0] == L'.' ? L"" : L".") + std::wstring(extension);
    return out;
}

/* ---- the old-format library: cell-library headers read as placed cells ---- */

int fDesign_readOldCellLibrary(DgnModelRefP work, QXLIB_SYMBOLOGYFEATURE* forest, int parentId,
                               bool matchOnLibrary, const MSWChar* path)
{
    // Stays empty when the library name is not to be matched, and is then not used.
    wchar_t attachName[MAXFILELENGTH] = L"";
    if (matchOnLibrary)
        comSymb_getCellLibAttachName(attachName, path);
    auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    auto header = std::make_unique<MSElement>();
    FeaturePtr made = fDesign_newScratchFeature();
    // Each library header overwrites this, so the result is that of the last header read, or an
    // error when the file holds none.
    int status = QX_ERROR;
    MSElementDescr* descr = nullptr;
    UInt32 next = 0;
    // Each read reports where the next element starts. A next of 0 has to end the loop, since
    // position 0 would start again at the beginning.
    for (UInt32 position = 0; qxWorkDgn_read(&descr, position, 0, work, &next) == SUCCESS; position = next)
    {
        if (mdlElement_getType(&descr->el) == CELL_LIB_ELM)
        {
            // The header is copied before its type is changed to that of a placed cell, which lets
            // the ordinary symbology reader take it while the element from the file stays as it
            // was. Only the element's real size is copied.
            std::memcpy(header.get(), &descr->el, mdlElement_size(&descr->el));
            header->ehdr.type = CELL_HEADER_ELM;
            // An element without a reference has no position to ask for, so 0 is passed.
            const UInt32 filePos = descr->h.elementRef ? elementRef_getFilePos(descr->h.elementRef) : 0;
            status = qxSymb_readFromElement(nullptr, header.get(), filePos, work, record.get());
            if (status == QX_SUCCESS)
            {
                featureDefine_featureFromSymbology(made.get(), record.get());
                if (matchOnLibrary)
                {
                    made->dialog.checks.iCellLibrary = 1;
                    fDesign_setLibrary(made->dialog.required, attachName);
                }
                made->iFlags = QXFEATURE_FLAG_AutoNamed;
                fDesign_addFeature(forest, made.get(), parentId);
            }
        }
        // Freed for every element, whether it was used or not, before the next read fills descr
        // again.
        mdlElmdscr_freeAll(&descr);
        if (!next)
            break;
    }
    // The loop can also end on a failed read; anything still held in descr is released here.
    mdlElmdscr_freeAll(&descr);
    return status;
}

/* ---- the interactive choices of the cell library import ---- */

struct CellImportOptions
{
    // These are also the answers the dialogs start with. perLibrary is the number of the chosen
    // button: 0 for one feature per cell, 1 for one per library.
    Int32 perLibrary = 1;
    Int32 matchOnLibrary = 1;
    Int32 naming = FDESIGN_NAMING_Default;
    Int32 matchOnDefinition = 0;
};

bool fDesign_askCellImportOptions(CellImportOptions& options)
{
    // The first answer decides which second question is asked. Cancelling either one gives false,
    // and the options may then be half changed, so the caller must not use them.
    if (qxDialogMsgBox_radioOKCancel(&options.perLibrary, &options.matchOnLibrary, L"Cell Import Options",
                                     L"Cells libraries can be imported either one feature for each cell, or one "
                                     L"feature for each library.\n\nPlease choose your preferred method.",
                                     L"One feature per cell", L"One feature per library", nullptr, nullptr,
                                     L"Match on library name", kIconQuestion) != ACTIONBUTTON_OK)
        return false;
    // A library feature offers two ways of naming and a cell feature three, as only a single cell
    // has a description to add. The button number is used directly as the naming value, so the
    // order of the buttons must follow the FDESIGN_NAMING constants.
    const int answer =
        options.perLibrary
            ? qxDialogMsgBox_radioOKCancel(
                  &options.naming, &options.matchOnDefinition, L"Feature Naming Options",
                  L"Feature names for each cell library can use the default naming convention, or just the cell "
                  L"library name. Please choose your preferred naming method:",
                  L"Default Naming Convention", L"Cell Library Name Only", nullptr, nullptr,
                  L"Match on Cell Library Definition", kIconQuestion)
            : qxDialogMsgBox_radioOKCancel(
                  &options.naming, &options.matchOnDefinition, L"Feature Naming Options",
                  L"Feature names for each cell can use the default naming convention, the cell name, or a "
                  L"combination of the cell name and description. Please choose your preferred naming method:",
                  L"Default Naming Convention", L"Cell Name Only", L"Cell Name : Cell Description", nullptr,
                  L"Match on Cell Library Definition", kIconQuestion);
    return answer == ACTIONBUTTON_OK;
}

/* The choice for libraries outside the cell search path, kept for the rest of one command
   once "Do not show me again." is ticked. */
struct OutsidePathChoice
{
    bool  remembered = false;
    Int32 fullPath = 0;
};

/* false when the user cancelled */
bool fDesign_askOutsidePath(OutsidePathChoice& choice, const MSWChar* path)
{
    // Once remembered, the earlier answer in fullPath stands and no dialog appears.
    if (choice.remembered)
        return true;
    const std::wstring name = fDesign_fileNameOf(path, true);
    // The fixed part of the message is well under 1024 characters, so the buffer holds it together
    // with a file name of any length.
    std::wstring text(name.size() + 1024, L'\0');
    std::swprintf(text.data(), text.size(),
                  L"The cell library '%ls' was not found in the current cell search path defined by $(MS_CELL).\n\n"
                  L"Do you wish to import this cell with the shortened name, assuming these cell libraries will be "
                  L"made available in this workspace (or a different one) later on, or do you wish to save the full "
                  L"path to the cell library as it was imported, so it can work from any machine that can see this "
                  L"full path? ",
                  name.c_str());
    Int32 dontShow = 0;
    // The dialog works on a copy, so cancelling leaves the earlier choice unchanged. Without the
    // tick, the last answer is still the one preselected next time.
    Int32 fullPath = choice.fullPath;
    if (qxDialogMsgBox_radioOKCancel(&fullPath, &dontShow, L"Cell Library Import", text.c_str(),
                                     L"Import the shortened cell library name only",
                                     L"Import the cell library with the full path", nullptr, nullptr,
                                     L"Do not show me again.", kIconQuestion) != ACTIONBUTTON_OK)
        return false;
    choice.fullPath = fullPath;
    choice.remembered = dontShow != 0;
    return true;
}

// Skipped passes over one library and the import goes on; Cancelled stops it for the remaining
// files too.
enum class LibraryFeature { Added, Skipped, Cancelled };

/* One Cell feature that lets the user choose any cell of the library. */
LibraryFeature fDesign_addLibraryFeature(const MSWChar* path, int parentId, const CellImportOptions& options,
                                         OutsidePathChoice& outside)
{
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    FeaturePtr made = fDesign_newScratchFeature();
    QXLIB_SYMBOLOGYDIALOG& d = made->dialog;
    d.iType = QXFEATURE_TYPE_Cell;
    d.required.iElementType = CELL_HEADER_ELM;
    // With the library name chosen, the name is the file name without its extension. Otherwise the
    // name stays empty and the flag marks the feature as automatically named.
    if (options.naming == FDESIGN_NAMING_CellName)
        qxData_wideToCp1252Field(d.cNameA, sizeof d.cNameA, fDesign_fileNameOf(path, false).c_str());
    else
        made->iFlags = QXFEATURE_FLAG_AutoNamed;
    feature_setDefaultOptions(made.get(), false, true, false, false, false, true);
    if (options.matchOnLibrary)
        d.checks.iCellLibrary = 1;
    if (options.matchOnDefinition)
        fDesign_setDefinitionChecks(d.checks);
    d.biChooseCellMode = 2;

    wchar_t attachName[MAXFILELENGTH] = L"";
    // There are three outcomes. Success uses the attach name as given. A failure without a name
    // skips the library. A failure that still supplies a name is taken as a library outside the
    // search path, and the user decides how it is stored.
    if (comSymb_getCellLibAttachName(attachName, path) != QX_SUCCESS)
    {
        if (!attachName[0])
            return LibraryFeature::Skipped;
        if (!fDesign_askOutsidePath(outside, path))
            return LibraryFeature::Cancelled;
        // The short form puts "doors.cel" in place of a full path that ends in it. wcsncpy fills
        // the remaining space with zeros, so no tail of the longer name is left.
        if (!outside.fullPath)
            std::wcsncpy(attachName, fDesign_fileNameOf(path, true).c_str(), MAXFILELENGTH - 1);
    }
    fDesign_setLibrary(d.required, attachName);
    // The table is marked through the new feature itself, and only if the feature could be added.
    if (QXLIB_SYMBOLOGYFEATURE* added = fDesign_addFeature(forest, made.get(), parentId))
        featureTable_setModifiedByFeature(gSettings.tableList, added, true);
    return LibraryFeature::Added;
}

int fDesign_setLastImportFile(const MSWChar* path)
{
    return fileImport_rememberFile(&gSettings, path);
}

/* A cell library named by the key-in's argument; false when the search does not find it. */
bool fDesign_locateArgument(MSWChar* path, const MSWChar* argument)
{
    // A null argument is treated like an empty one, and both end as not found.
    std::wstring given = argument ? argument : L"";
    const size_t first = given.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return false;
    given = given.substr(first, given.find_last_not_of(L" \t") - first + 1);
    TChar name[MAXFILELENGTH], found[MAXFILELENGTH];
    qxTChar_fromwcs(name, given.c_str(), MAXFILELENGTH - 1);
    // The search result, not the text typed by the user, becomes the path, so a bare file name can
    // be enough.
    if (qxFile_find(found, name, nullptr, nullptr) != QX_SUCCESS)
        return false;
    qxTChar_towcs(path, found, MAXFILELENGTH - 1);
    return true;
}

/* the table of the parent feature (else the first) takes the new features */
void fDesign_markParentModified(int parentId)
{
    // The id may belong to no feature, in which case the forest's first node stands in for the
    // parent.
    QXLIB_SYMBOLOGYFEATURE* parent = feature_getById(gSettings.featureForest, parentId);
    featureTable_setModifiedByFeature(gSettings.tableList, parent ? parent : gSettings.featureForest, true);
}

} // namespace

int fDesign_readDesignFile(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_SUCCESS;
    DgnModelRefP work = nullptr;
    int format = 0;
    bool readOnly = true;
    if (qxWorkDgn_openFile(&work, &format, 0, &readOnly, path, nullptr, true) != SUCCESS || !work)
    {
        errorMsg_logMessageV(-97, kIconWarning, false, TEXT("ERROR: '%ls' is not a valid MicroStation design file."),
                             path);
        return QX_ERROR;
    }
    QXLIB_SYMBOLOGYFEATURE* forest = settings->featureForest;
    RawItemHdr* listBox = fteDialog_getListBoxP();
    int row = -1;
    int parentId = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, &row) : -1;
    // Without a selection, or without a list box, the new features are added under id 0. row stays
    // -1 then, and the editor is refreshed without selecting a row.
    if (parentId < 0)
        parentId = 0;

    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawingScale = settings->dialog.tools.drawingScale;
    const double tolerance = comSymb_getGlobalErrorUors();
    const double errorScale = tools_getErrorScale(work);
    auto record = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    FeaturePtr made = fDesign_newScratchFeature();
    MSElementDescr* descr = nullptr;
    UInt32 next = 0;
    for (UInt32 position = 0; forest && qxWorkDgn_read(&descr, position, 0, work, &next) == SUCCESS;
         position = next)
    {
        const UInt32 filePos = descr->h.elementRef ? elementRef_getFilePos(descr->h.elementRef) : 0;
        // The tests run from left to right: the element must be supported, then readable into the
        // record, and then not yet covered by a feature. New features go into the same forest that
        // is searched, so a later element that matches one of them adds nothing.
        if (qxSymb_elmIsSupported(&descr->el, true, filePos, work, false) &&
            qxSymb_readFromElement(descr, &descr->el, filePos, work, record.get()) == QX_SUCCESS &&
            !comSymb_findMatchingFeatureAtScale(forest, record.get(), true, tolerance, errorScale, work,
                                                &drawingScale))
        {
            /* a feature holds its sizes at scale 1, as the matcher applies the drawing scale;
               so the elements drawn at that scale match the new feature */
            if (drawingScale.UseScale)
                qxSymb_applyDrawingScale(record.get(), drawingScale.ActiveScale, false, true, false);
            // Uses the record after any scaling. The matcher above must see the sizes as drawn,
            // because it is given the drawing scale separately, so the scaling cannot be moved
            // before it.
            featureDefine_featureFromSymbology(made.get(), record.get());
            fDesign_addFeature(forest, made.get(), parentId);
        }
        mdlElmdscr_freeAll(&descr);
        // Ends the loop at the last element; going on with 0 would read the file again from its
        // start.
        if (!next)
            break;
    }
    mdlElmdscr_freeAll(&descr);
    // The list box is rebuilt once, after all elements, and not for each new feature.
    fDesign_refreshEditor(forest, row);
    qxWorkDgn_closeFile(0, work);
    // A file that adds no feature still counts as read; only a file that cannot be opened gives an
    // error.
    return QX_SUCCESS;
}

int fDesign_readCellModels(DgnModelRefP library, QXLIB_SYMBOLOGYFEATURE* forest, int parentId, bool matchOnLibrary,
                           const MSWChar* libraryPath, int naming, bool matchOnDefinition)
{
    DgnFileP file = library ? mdlModelRef_getDgnFile(library) : nullptr;
    ModelIteratorP models = nullptr;
    // Only models that can be placed as cells are visited. A null library, which leaves file null,
    // and a missing forest are refused here too.
    if (!file || !forest || mdlModelIterator_create(&models, file, MODELITERATE_PLACEABLE) != SUCCESS)
        return QX_ERROR;
    wchar_t attachName[MAXFILELENGTH] = L"";
    if (matchOnLibrary && libraryPath)
        comSymb_getCellLibAttachName(attachName, libraryPath);

    FeaturePtr made = fDesign_newScratchFeature();
    MSWChar cellName[512], description[512];
    int cells = 0;
    // One scratch feature serves all models and is reset at the start of each pass, so no check or
    // text from the previous cell remains. The reset assigns to the same object, which is why the
    // references below can be bound anew each time without another allocation.
    while (const ModelIndexItem* item = mdlModelIterator_getNext(models))
    {
        *made = QXLIB_SYMBOLOGYFEATURE();
        QXLIB_SYMBOLOGYDIALOG&  d = made->dialog;
        QXLIB_ELEMENTSYMBOLOGY& r = d.required;
        d.iType = QXFEATURE_TYPE_Cell;
        r.iElementType = CELL_HEADER_ELM;
        const int cellType = mdlModelItem_getCellType(item);
        // For any other cell type the check stays off, so the type is not compared.
        if (cellType == CELLTYPE_Graphic || cellType == CELLTYPE_Point)
        {
            r.iGraphicCell = cellType == CELLTYPE_Graphic;
            d.checks.iCellType = 1;
        }
        // The results of the two calls below are not tested. Emptying the buffers first means that
        // a call which writes nothing gives an empty text and not that of the previous cell.
        cellName[0] = description[0] = 0;
        mdlModelItem_getName(cellName, 512, item);
        mdlModelItem_getDescription(description, 512, item);
        qxData_wideToCp1252Field(r.cCellNameA, 255, cellName);
        // A model without a name does not ask for one.
        if (r.cCellNameA[0])
            d.checks.iCellName = 1;
        qxData_wideToCp1252Field(d.cDescrA, sizeof d.cDescrA, description);
        if (matchOnLibrary)
        {
            d.checks.iCellLibrary = 1;
            fDesign_setLibrary(r, attachName);
        }
        if (matchOnDefinition)
            fDesign_setDefinitionChecks(d.checks);
        // The default naming leaves the name to the flag; the two other ways write it themselves
        // further down.
        if (naming == FDESIGN_NAMING_Default)
            made->iFlags = QXFEATURE_FLAG_AutoNamed;
        feature_setDefaultOptions(made.get(), false, true, false, false, false, true);
        // The name is written after the default options have been applied. Cell "DOOR" with the
        // description "Single" becomes "DOOR: Single"; without a description it is just "DOOR".
        // The result is cut to fit the field, with room kept for the terminator.
        if (naming == FDESIGN_NAMING_CellName || naming == FDESIGN_NAMING_CellDescription)
        {
            std::string name = r.cCellNameA;
            if (naming == FDESIGN_NAMING_CellDescription && d.cDescrA[0])
                name = name + ": " + d.cDescrA;
            const size_t n = std::min(name.size(), sizeof d.cNameA - 1);
            std::memcpy(d.cNameA, name.data(), n);
            d.cNameA[n] = 0;
        }
        fDesign_addFeature(forest, made.get(), parentId);
        ++cells;
    }
    mdlModelIterator_free(&models);
    // A library without a single placeable model is reported as an error.
    return cells ? QX_SUCCESS : QX_ERROR;
}

int fDesign_readCellLibrary(DICTIONARY_SETTINGS* settings, const MSWChar* path, int parentId, int row,
                            bool matchOnLibrary, int naming, bool matchOnDefinition)
{
    if (!settings || !path || !path[0])
        return QX_ERROR;
    DgnModelRefP work = nullptr;
    int format = 0;
    bool readOnly = true;
    // The open call also reports the file's format, which picks the reader further down.
    if (qxWorkDgn_openFile(&work, &format, 0, &readOnly, path, nullptr, true) != SUCCESS || !work)
    {
        errorMsg_logMessageV(-97, kIconWarning, false, TEXT("This file is not a valid %s cell library:\n\n '%ls'"),
                             qxMisc_getMSFormatString(true), path);
        return QX_ERROR;
    }
    QXLIB_SYMBOLOGYFEATURE* forest = settings->featureForest;
    int status = QX_ERROR;
    if (!forest)
        status = QX_ERROR;
    else if (format == DGNFILE_FORMAT_V8 || format == DGNFILE_FORMAT_DWG)
        status = fDesign_readCellModels(work, forest, parentId, matchOnLibrary, path, naming, matchOnDefinition);
    else
        status = fDesign_readOldCellLibrary(work, forest, parentId, matchOnLibrary, path);
    // Runs whether or not the reading succeeded, as some features may have been added before a
    // failure. The work file is closed only after this.
    fDesign_refreshEditor(forest, row);
    qxWorkDgn_closeFile(0, work);
    return status;
}

int fDesign_importCellLibraries(const MSWChar* argument)
{
    // Both conditions are tested before any file or dialog is opened, so a refused user changes
    // nothing.
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    RawItemHdr* listBox = fteDialog_getListBoxP();
    int row = -1;
    int parentId = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, &row) : -1;
    if (parentId < 0)
        parentId = 0;

    MSWChar path[MAXFILELENGTH];
    // A library named in the key-in is read without any question, one feature per cell, with
    // default naming and no match on the library. If it is not found or cannot be read, control
    // falls through to the file chooser.
    if (fDesign_locateArgument(path, argument))
    {
        // A path that cannot be remembered ends the command here, while in the loop over chosen
        // files it only skips that file.
        if (fDesign_setLastImportFile(path) != QX_SUCCESS)
            return QX_ERROR;
        if (fDesign_readCellLibrary(&gSettings, path, parentId, row, false, FDESIGN_NAMING_Default, false) ==
            QX_SUCCESS)
        {
            fDesign_markParentModified(parentId);
            conformDialog_updateDialog();
            dialog_refreshAllFeatureListBoxes();
            return QX_SUCCESS;
        }
    }

    WChar start[MAXFILELENGTH] = L"";
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"MS_CELL", start, 254) != QX_SUCCESS)
        start[0] = 0;
    if (WChar* more = std::wcschr(start, L';'))
        *more = 0;   /* the chooser starts in the first folder of the list */
    StringList* files = nullptr;
    CellImportOptions options;
    // The list may exist even when the user cancels, for example at the options, so it is
    // destroyed before leaving.
    if (mdlDialog_fileListOpen(&files, kCellLibraryListDialog, L"Import MicroStation Cell Library", L"Cell Libraries",
                               L"*.cel", start) != ACTIONBUTTON_OK ||
        !files || !fDesign_askCellImportOptions(options))
    {
        if (files)
            mdlStringList_destroy(files);
        return QX_ERROR;
    }

    int status = QX_ERROR;
    // Lives outside the loop, so that a ticked "Do not show me again." holds for all remaining
    // files of this command and is forgotten at its end.
    OutsidePathChoice outside;
    for (long i = 0; i < mdlStringList_size(files); ++i)
    {
        MSWChar* member = nullptr;
        if (mdlStringList_getMember(&member, nullptr, files, i) != SUCCESS || !member)
            continue;
        if (fDesign_setLastImportFile(member) != QX_SUCCESS)
            continue;
        // Per cell, each library is opened and read. Per library, the file itself is not opened;
        // one feature is made from its path and the chosen options.
        if (!options.perLibrary)
        {
            status = fDesign_readCellLibrary(&gSettings, member, parentId, row, options.matchOnLibrary != 0,
                                             options.naming, options.matchOnDefinition != 0);
            // Marked only after a successful read, and for each library, though the parent is the
            // same for all.
            if (status == QX_SUCCESS)
                fDesign_markParentModified(parentId);
        }
        else if (fDesign_addLibraryFeature(member, parentId, options, outside) == LibraryFeature::Cancelled)
            break;
    }
    // Also reached when the user cancels at a library outside the path: features already added
    // stay, so the checker and the list boxes must be brought up to date in that case as well.
    mdlStringList_destroy(files);
    conform_initialise(nullptr);
    dialog_refreshAllFeatureListBoxes();
    return options.perLibrary ? QX_ERROR : status;
}
