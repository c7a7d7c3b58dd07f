/* The DGN library level import: which libraries, the options of dialog 115, and one group
   of level features per library. */
#include "fDgnLib.h"
#include "errorMsg.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "conformEngine.h"
#include "dialog.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fileHooks.h"
#include "fileImport.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxFileSearch.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Each entry is a pair of pattern and description, comma-separated and closed by a comma, so this
// string offers two choices: *.dgnlib and *.dgn.
const MSWChar* const kDgnLibFilter =
    L"*.dgnlib,MicroStation DGN Library File [*.dgnlib],*.dgn,MicroStation Design File [*.dgn],";
const MSWChar* const kDgnLibPattern = L"*.dgnlib,MicroStation DGN Library File [*.dgnlib]";
const Int32 kDgnLibChooserId = -202;
const Int32 kDgnLibQuestionIcon = 2;
// Size in characters of the level name buffer; the description buffer takes twice this, 1024.
const int   kDgnLibNameChars = 512;

/* the group flags of a library: a group, shown open */
const UInt32 kDgnLibGroupFlags = QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;

// The values run 0, 1, 2 in the order in which dgnLibChooseLibraries passes the radio labels, so a
// new choice must be put at the same place in both.
enum DgnLibChoice
{
    kDgnLibBrowseOne,
    kDgnLibSeveral,
    kDgnLibActive,
};

// Strips blanks and tabs at both ends and keeps those inside: "  a b " has its first other
// character at 2 and its last at 4, so 4 - 2 + 1 = 3 characters remain, "a b". Text of blanks
// alone gives an empty string, which the callers take as no path.
std::wstring dgnLibTrimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

/* MS_DGNLIBLIST expanded, one entry per ";"-separated path */
std::vector<std::wstring> dgnLibConfiguredList()
{
    std::vector<std::wstring> paths;
    WString value;
    // A variable that can't be expanded counts as an empty list, not as an error; the choosers
    // then start without a folder.
    if (msMacro_expandMacroExpression(&value, L"$(MS_DGNLIBLIST)", 1) != SUCCESS)
        return paths;
    const std::wstring all = value.c_str();
    // The test is <= because start may equal the size after a closing ";". For "a; b;" (size 5)
    // the pieces are 0-1 "a", 2-4 " b" trimmed to "b", and 5-5, empty and dropped; start then
    // becomes 6 and the loop ends.
    for (size_t start = 0; start <= all.size();)
    {
        // Without a further ";" find gives npos, and the minimum turns that into the end of the
        // text, so start = end + 1 can't wrap round to 0.
        const size_t end = std::min(all.find(L';', start), all.size());
        const std::wstring entry = dgnLibTrimmed(all.substr(start, end - start));
        if (!entry.empty())
            paths.push_back(entry);
        start = end + 1;
    }
    return paths;
}

// Splits the path and builds it again from device and directory alone, which drops the file name
// and extension.
std::wstring dgnLibFolderOf(const std::wstring& path)
{
    MSWChar device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"";
    mdlFile_parseName(path.c_str(), device, directory, nullptr, nullptr);
    mdlFile_buildName(folder, device, directory, nullptr, nullptr);
    return folder;
}

// Turns the status of remembering the file into a bool. The callers end the command with QX_ERROR
// on false, before the library enters their list.
bool dgnLibSetLastFile(const std::wstring& path)
{
    return fileImport_rememberFile(&gSettings, path.c_str()) == QX_SUCCESS;
}

/* the argument where the file search finds it */
bool dgnLibLocate(std::wstring* path, const MSWChar* argument)
{
    // A null argument is read as an empty one, so both lead to the radio dialog instead of a file
    // search.
    const std::wstring given = dgnLibTrimmed(argument ? argument : L"");
    if (given.empty())
        return false;
    // The file search works on TChar while the rest of this code works on wide characters, hence a
    // conversion before and after it. *path is written only once the file is found.
    TChar name[MAXFILELENGTH], found[MAXFILELENGTH];
    qxTChar_fromwcs(name, given.c_str(), MAXFILELENGTH - 1);
    if (qxFile_find(found, name, nullptr, nullptr) != QX_SUCCESS)
        return false;
    MSWChar wide[MAXFILELENGTH];
    qxTChar_towcs(wide, found, MAXFILELENGTH - 1);
    *path = wide;
    return true;
}

/* fields of a list box's selection: '|' between them, '"' around those holding one */
std::vector<std::wstring> dgnLibSelectionFields(const std::wstring& text)
{
    // A small state machine over the characters: quoted tells whether a "|" separates or belongs
    // to the field. The text "a|b"|c, with its quotes, gives the two fields a|b and c.
    std::vector<std::wstring> fields;
    if (text.empty())
        return fields;
    // Non-empty text has at least one field, and fields.back() below needs one to exist before the
    // first character is read.
    fields.emplace_back();
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // Inside quotes a doubled quote stands for one quote character; the extra ++i steps over
        // the second, which would otherwise close the quoted part.
        if (c == L'"' && quoted && i + 1 < text.size() && text[i + 1] == L'"')
            fields.back() += c, ++i;
        else if (c == L'"')
            quoted = !quoted;
        else if (c == L'|' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Browses for a single library from the start folder. A status other than QX_SUCCESS from the
// dialog goes back unchanged and ends the command; the chosen path is remembered as the last file
// before it is added.
int dgnLibChooseOne(std::vector<std::wstring>* libraries, const std::wstring& start)
{
    FileOpenParams params{};
    params.defaultFilter = kDgnLibPattern;
    params.filterList = kDgnLibFilter;
    params.defaultDir = start.c_str();
    params.title = L"Import DGNLIB File";
    params.dialogId = kDgnLibChooserId;
    MSWChar path[MAXFILELENGTH] = L"";
    const int status = qxDialog_requestSingleFileExt(path, &params);
    if (status != QX_SUCCESS)
        return status;
    if (!dgnLibSetLastFile(path))
        return QX_ERROR;
    libraries->push_back(path);
    return QX_SUCCESS;
}

// Lets the user gather several files. Whatever button other than OK ends the dialog is returned as
// the status, so the caller stops there. Unlike the single browse, it doesn't remember a last
// file.
int dgnLibChooseSeveral(std::vector<std::wstring>* libraries, const std::wstring& start)
{
    StringListP files = nullptr;
    const int action =
        mdlDialog_fileListOpen(&files, 0, L"Import DGNLIB Files", L"DGNLIB Files", kDgnLibFilter, start.c_str());
    if (action != ACTIONBUTTON_OK)
    {
        // The list may have been created even when the dialog was not confirmed, so it is
        // destroyed on this path too.
        if (files)
            mdlStringList_destroy(files);
        return action;
    }
    for (long i = 0; files && i < mdlStringList_size(files); ++i)
    {
        MSWChar* member = nullptr;
        // The member is copied into a std::wstring here, so the libraries remain valid after the
        // string list is destroyed below. Members that are missing or empty are passed over.
        if (mdlStringList_getMember(&member, nullptr, files, i) == SUCCESS && member && member[0])
            libraries->push_back(member);
    }
    if (files)
        mdlStringList_destroy(files);
    return QX_SUCCESS;
}

// Shows the MS_DGNLIBLIST entries in a list box, one row a path in a single column, and takes the
// selected rows back as one delimited string that dgnLibSelectionFields splits.
int dgnLibChooseActive(std::vector<std::wstring>* libraries, const std::vector<std::wstring>& configured)
{
    ListModel* model = mdlListModel_create(1);
    if (!model)
        return QX_ERROR;
    for (const std::wstring& path : configured)
    {
        ListRow* row = mdlListRow_create(model);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), path.c_str(), true);
        mdlListModel_addRow(model, row);
    }
    TChar* selection = nullptr;
    // The dynamic string starts as an allocated empty string, which the dialog receives by address
    // to fill in.
    qxStringDynamic_add(&selection, TEXT(""));
    const Int32 widths[] = {400};
    const int action = qxDialogMsgBox_listBoxSelectOKCancel(
        &selection, L"|", L"\"", &model, nullptr,
        L"Select the DGNLIB files you wish to import\n\nNote: multiple items can be selected by holding <SHIFT> or "
        L"<CTRL>.",
        L"Select DGNLIB Files", nullptr, L"Full Path", nullptr, true, false, widths, 0, 0);
    // The dialog was given the address of the model pointer, so the pointer is tested again before
    // the model is destroyed.
    if (model)
        mdlListModel_destroy(model, true);
    std::wstring chosen;
    if (selection)
    {
        // Room for two wide characters per TChar and a terminator: a selection of 10 gives a
        // buffer of 21, of which 20 are offered to the conversion.
        std::vector<MSWChar> wide(std::char_traits<TChar>::length(selection) * 2 + 1);
        qxTChar_towcs(wide.data(), selection, wide.size() - 1);
        chosen = wide.data();
    }
    qxStringDynamic_free(&selection);
    // The button is examined after model and selection are released, so that OK and the other
    // buttons share one cleanup.
    if (action != ACTIONBUTTON_OK)
        return action;
    // OK with nothing selected adds no library and still succeeds; the import then runs over an
    // empty list.
    for (const std::wstring& field : dgnLibSelectionFields(chosen))
        if (!field.empty())
            libraries->push_back(field);
    return QX_SUCCESS;
}

/* QX_SUCCESS with the libraries to read, else the status the command ends with */
int dgnLibChooseLibraries(std::vector<std::wstring>* libraries, const MSWChar* argument)
{
    // An argument that names a findable file skips the dialogs for choosing libraries. One that
    // can't be found is no error: the user is asked instead.
    std::wstring located;
    if (dgnLibLocate(&located, argument))
    {
        if (!dgnLibSetLastFile(located))
            return QX_ERROR;
        libraries->push_back(located);
        return QX_SUCCESS;
    }
    Int32 choice = kDgnLibBrowseOne;
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Import DGNLIB File Options",
                                     L"Select how you wish to define the DGNLIB files to import",
                                     L"Browse for one DGNLIB file", L"Select multiple DGNLIB files",
                                     L"Select one or more of the active DGNLIB files", nullptr, nullptr,
                                     kDgnLibQuestionIcon) != ACTIONBUTTON_OK)
        return QX_ERROR;
    // The configured list serves two ends: its first entry supplies the folder where both file
    // choosers start, and the whole list fills the list box of active libraries.
    const std::vector<std::wstring> configured = dgnLibConfiguredList();
    const std::wstring start = configured.empty() ? std::wstring() : dgnLibFolderOf(configured.front());
    switch (choice)
    {
    case kDgnLibSeveral:
        return dgnLibChooseSeveral(libraries, start);
    case kDgnLibActive:
        return dgnLibChooseActive(libraries, configured);
    default:
        return dgnLibChooseOne(libraries, start);
    }
}

/* the file name without folder and extension, as the group's name */
void dgnLibGroupName(char* field, size_t fieldBytes, const MSWChar* path)
{
    MSWChar name[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, name, nullptr);
    qxData_wideToCp1252Field(field, fieldBytes, name);
}

/* One level's feature settings, from cleared settings; false when the level has no name
   that can be read. */
bool dgnLibLevelSettings(QXLIB_SYMBOLOGYDIALOG* d, UInt32* flags, DgnModelRefP model, LevelId id,
                         const DICTIONARY_SETTINGS_IMPORT_DGNLIB& options)
{
    /* every level starts afresh: nothing of the level before carries over */
    std::memset(d, 0, sizeof *d);
    // Without a readable name there is nothing to put in the level field, so the level is skipped
    // before any flag or setting is filled in.
    MSWChar name[kDgnLibNameChars] = L"";
    if (mdlLevel_getName(name, kDgnLibNameChars, model, id) != SUCCESS)
        return false;
    QXLIB_ELEMENTSYMBOLOGY& r = d->required;
    // A value in required is paired with its flag in checks; colour, style and weight below set
    // both together in the same way.
    d->checks.iLevel = 1;
    qxData_wideToCp1252Field(r.cLevelNameA, sizeof r.cLevelNameA, name);
    d->iType = options.iDefaultFeatureType;
    /* the match compares an element's type too: the one a feature of the type stands for */
    r.iElementType = featureDefaults_getElmTypeFromFeatureType(d->iType);
    // iDefaultFeatureName selects the naming: 0 leaves cNameA empty and marks the feature
    // auto-named, other values take the level name, and 2 replaces that by the description further
    // down.
    if (options.iDefaultFeatureName != 0)
    {
        qxData_wideToCp1252Field(d->cNameA, sizeof d->cNameA, name);
        *flags = QXFEATURE_FLAG_Selected;
    }
    else
        *flags = QXFEATURE_FLAG_Selected | QXFEATURE_FLAG_AutoNamed;

    MSWChar description[kDgnLibNameChars * 2] = L"";
    if (mdlLevel_getDescription(description, kDgnLibNameChars * 2, model, id) == SUCCESS)
    {
        // With naming 2 a non-empty description becomes the name and cDescrA stays empty. With an
        // empty one the level name set above stands. For the other namings the description goes to
        // cDescrA.
        if (options.iDefaultFeatureName == 2 && description[0])
            qxData_wideToCp1252Field(d->cNameA, sizeof d->cNameA, description);
        else
            qxData_wideToCp1252Field(d->cDescrA, sizeof d->cDescrA, description);
    }
    if (options.biByLevelColour)
    {
        r.iColour = COLOR_BYLEVEL;
        d->checks.iColour = 1;
    }
    if (options.biByLevelStyle)
    {
        wchar_t style[64] = L"";   /* 63 characters, as the field holds */
        // The style is stored as text, unlike colour and weight, which take a numeric by-level
        // constant; the level and its model are passed along for it.
        qxSymb_getStyleAsStringExt(style, L"ByLevel", false, model, id);
        qxData_wideToCp1252Field(r.cLineStyleA, sizeof r.cLineStyleA, style);
        d->checks.iStyle = 1;
    }
    if (options.biByLevelWeight)
    {
        r.iWeight = WEIGHT_BYLEVEL;
        d->checks.iWeight = 1;
    }
    return true;
}

/* the library's tolerances, taken once for all its levels */
struct DgnLibMatch
{
    double tolerance;
    double errorScale;
};

/* Adds the level's feature unless a loaded one matches it already. */
void dgnLibAddLevel(DICTIONARY_SETTINGS* settings, Feature* scratch, UInt32 flags, int groupId, DgnModelRefP model,
                    const DgnLibMatch& match)
{
    // The search is handed the unscaled settings together with the drawing scale, so scaling has
    // to wait until after it. Features added for earlier levels are already in the forest and take
    // part in the search, so a level that one of them matches adds nothing.
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = settings->dialog.tools.drawingScale;
    if (comSymb_findMatchingFeatureAtScale(settings->featureForest, &scratch->dialog.required, false,
                                           match.tolerance, match.errorScale, model, &scale))
        return;
    // The feature is stored at the active scale, and only while UseScale is on.
    if (scale.UseScale)
        qxSymb_applyDrawingScale(&scratch->dialog.required, scale.ActiveScale, true, false, false);
    scratch->iFlags = flags;
    feature_setDefaultOptions(scratch, false, false, false, true, false, true);
    feature_addNew(settings->featureForest, &scratch->dialog, groupId, flags);
    // Run after each addition, for the group as well as for each level, so the new feature has its
    // list id before the next one is added.
    featureTable_addListIds(settings->featureForest);
}

} // namespace

// Reads one library: opens it, adds a group named after the file under parentId, then a feature in
// that group for each level with a readable name that no feature matches. The failure returns all
// come before the group is added, so a library that fails leaves nothing in the forest;
// fDgnLib_importLevels relies on this for its message. The arguments arrive through userData, and
// the integer is not used.
int fDgnLib_readLevels(const MSWChar* path, int, void* userData)
{
    auto* args = static_cast<FDGNLIB_READLEVELS_ARGS*>(userData);
    if (!path || !args || !args->settings || !args->options || !args->settings->featureForest)
        return QX_ERROR;
    DICTIONARY_SETTINGS* settings = args->settings;
    DgnModelRefP model = nullptr;
    int format = 0;
    bool readOnly = true;
    const int status = qxWorkDgn_openFile(&model, &format, 0, &readOnly, path, nullptr, true);
    if (status != QX_SUCCESS)
        return status;

    // One zeroed feature on the heap serves first for the group and then for each level in turn.
    // From here on each way out must free it and close the work file.
    auto* scratch = static_cast<Feature*>(dlmSystem_mdlCalloc(1, sizeof(Feature)));
    if (!scratch)
    {
        qxWorkDgn_closeFile(0, model);
        return QX_ERROR;
    }
    dgnLibGroupName(scratch->dialog.cNameA, sizeof scratch->dialog.cNameA, path);
    // The group goes in before the levels because they need its iId as their parent. It stays even
    // if no level adds a feature.
    Feature* group = feature_addNew(settings->featureForest, &scratch->dialog, args->parentId, kDgnLibGroupFlags);
    featureTable_addListIds(settings->featureForest);

    LevelIterator* it = group ? mdlLevelIterator_create(model) : nullptr;
    if (it)
    {
        // The error scale depends on the library's model, so the pair is computed afresh for each
        // library but not for each level.
        const DgnLibMatch match{comSymb_getGlobalErrorUors(), tools_getErrorScale(model)};
        mdlLevelIterator_setIterateType(it, LEVEL_ITERATE_TYPE_ALL_LEVELS);
        for (LevelId id = mdlLevelIterator_getFirst(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it))
        {
            UInt32 flags = 0;
            // Clears the whole feature, not just the dialog part that dgnLibLevelSettings clears,
            // so iFlags and the options set for the previous level are gone too.
            std::memset(scratch, 0, sizeof *scratch);
            if (dgnLibLevelSettings(&scratch->dialog, &flags, model, id, *args->options))
                dgnLibAddLevel(settings, scratch, flags, group->iId, model, match);
        }
        mdlLevelIterator_free(&it);
    }
    dlmSystem_mdlFree(scratch);
    qxWorkDgn_closeFile(0, model);
    return QX_SUCCESS;
}

// Runs the command in order: login and edit right, choice of libraries, options dialog, then one
// fDgnLib_readLevels call a library, all under the same target feature. It stops at the first
// library that fails, and the closing steps then cover those already read.
int fDgnLib_importLevels(const MSWChar* argument)
{
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    std::vector<std::wstring> libraries;
    int status = dgnLibChooseLibraries(&libraries, argument);
    if (status != QX_SUCCESS)
        return status;
    int action = 0;
    if (mdlDialog_openModal(&action, 0, FILEHOOKS_DIALOGID_DgnLibOptions) != SUCCESS)
        return QX_ERROR;
    // Leaving the options dialog without OK is a normal end: nothing has been read yet, and the
    // status is success.
    if (action != ACTIONBUTTON_OK)
        return QX_SUCCESS;

    FDGNLIB_READLEVELS_ARGS args{&gSettings, fileImport_getTargetId(), &gSettings.dialog.importDialog.dgnlib};
    size_t read = 0;
    // Once a call fails, ++read still runs before the status is tested, so read ends one past the
    // failed library. If the third of five fails, read is 3; the --read below makes it 2, both the
    // index of the failed library and the number imported.
    for (; read < libraries.size() && status == QX_SUCCESS; ++read)
        status = fDgnLib_readLevels(libraries[read].c_str(), int(read), &args);
    if (status != QX_SUCCESS)
    {
        /* the libraries before it stay imported: the table is changed and will be asked about */
        --read;
        errorMsg_logMessageV(-97, 4, true,
                             TEXT("ERROR: Couldn't import the levels of the library:\n '%") QX_PRI_W
                                 TEXT("'\n\n%") QX_PRI_W,
                             libraries[read].c_str(),
                             read > 0 ? L"The levels of the libraries before it were imported."
                                      : L"Nothing was imported.");
    }
    // The selections are cleared after a full success; after a failure they stay as they are.
    if (status == QX_SUCCESS)
        featureListBox_clearSelections(gSettings.featureForest);
    // read is now the number of libraries imported, so a failure on the first one, or an empty
    // list, doesn't mark a table as modified.
    if (read > 0)
    {
        Feature* parent = feature_getById(gSettings.featureForest, args.parentId);
        // If no feature has the target id, the forest itself stands in to tell which table was
        // changed.
        featureTable_setModifiedByFeature(gSettings.tableList, parent ? parent : gSettings.featureForest, true);
    }
    // Done after a failure as well, since earlier libraries may already have added features that
    // the list boxes must show.
    conform_initialise(nullptr);
    dialog_refreshAllFeatureListBoxes();
    return status;
}
