/*
 * Builds and edits the list of design files and references that a report runs on. Names typed,
 * found in folders or matched by patterns are split into file and model, checked for their file
 * type, and end in reportFile_insertDgnFileByDgnAndModel, which appends one design row. References
 * are read by making the model active and walking its attachments; their rows go directly below
 * their design row and carry its row number. Since that number is a position, inserting or
 * deleting rows makes it stale until reportFile_fixStringListRows has run. The list itself hangs
 * in the global report settings, and reading level texts also renews the global level summary.
 */
#include "reportFile.h"
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "dialog.h"
#include "reportRun.h"
#include "disciplineFile.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "modelIndexItem.h"
#include "winCrt.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileCad.h"
#include "qxLevel.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "reportDialog.h"
#include "scan.h"

namespace {

// Row numbers and member indexes differ by this factor. The display name is a row's first member,
// its level text the second, and the info fields sit on the first.
const int kRowMembers = REPORTFILE_MEMBERS_PER_ROW;
// Longest level text without its terminator; buffers for it are declared one larger.
const int kLevelChars = 511;

// Four units for each wide character leave room for a multibyte encoding. The vector starts zeroed
// and the conversion is told one less than its size, which reserves the last element for the
// terminator.
std::basic_string<TChar> tText(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

// A null text gives an empty string, so setting pointers that may be unset can be passed without a
// test.
std::wstring wideText(const TChar* text)
{
    if (!text)
        return L"";
    std::vector<WChar> wide(qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    return wide.data();
}

bool empty(const MSWChar* text) { return !text || !*text; }

// A field that cannot be read comes back as 0, which the caller cannot tell from a stored 0.
Int64 field(StringListP list, int row, int which)
{
    Int64 value = 0;
    if (mdlStringList_getInfoFieldInt64(&value, list, long(row) * kRowMembers, which) != SUCCESS)
        return 0;
    return value;
}

// The value goes on the row's first member, where field() looks for it; a failure to store is not
// reported.
void setField(StringListP list, int row, int which, Int64 value)
{
    mdlStringList_setInfoFieldInt64(list, long(row) * kRowMembers, which, value);
}

// Hands out the pointer the list gave, without copying the text, so take a copy before changing
// the list if the text is needed later. A missing member reads as an empty string, which lets
// callers compare without a null test.
const MSWChar* member(StringListP list, long index)
{
    MSWChar* text = nullptr;
    if (mdlStringList_getMember(&text, nullptr, list, index) != SUCCESS || !text)
        return L"";
    return text;
}

bool isReference(StringListP list, int row) { return field(list, row, REPORTFILE_FIELD_KIND) == REPORTFILE_ROW_REFERENCE; }

/* the design-file row of that display name, or -1 */
int findDesignRow(StringListP list, const MSWChar* displayName)
{
    // The comparison ignores case, as Windows file names do. Reference rows are passed over, so a
    // file that is already listed as somebody's reference can still get a design row of its own.
    const int rows = reportFile_numRows(list);
    for (int row = 0; row < rows; ++row)
        if (!isReference(list, row) && _wcsicmp(member(list, long(row) * kRowMembers), displayName) == 0)
            return row;
    return -1;
}

/* inserts an empty row before row (rows: appends); the row index, or -1 */
int insertRow(StringListP list, int row)
{
    // The list reports the member index at which the new members start; dividing by the members
    // per row turns it back into a row number.
    long first = -1;
    // Position -1 makes the list append; it is used when the wanted row is at or past the end.
    const long at = row >= reportFile_numRows(list) ? -1 : long(row) * kRowMembers;
    if (mdlStringList_insertMember(&first, list, at, kRowMembers) != SUCCESS)
        return -1;
    return int(first / kRowMembers);
}

// All later rows move up by one. Loops that delete must therefore run from the last row to the
// first, and master row numbers stored further down no longer fit.
void deleteRow(StringListP list, int row) { mdlStringList_deleteMember(list, long(row) * kRowMembers, kRowMembers); }

/* The level text of a model from the conform level settings; the summary is kept beside
   them. The stored text when the model's levels cannot be read. */
std::wstring levelTextOf(DgnModelRefP model)
{
    // Returns the text for the model and, as a side effect, overwrites the one global level
    // summary, so after several calls the summary is that of the last model read successfully.
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    TChar   t[kLevelChars + 1];
    MSWChar current[kLevelChars + 1], text[kLevelChars + 1];
    qxTChar_frommbs(t, conform.cLevelDescrA, kLevelChars);
    qxTChar_towcs(current, t, kLevelChars);
    int selected = 0, total = 0;
    // Without a model, or when its levels cannot be set by the default mode, the stored text is
    // returned and the summary stays as it was.
    if (!model ||
        dialog_levelStringSetByMode(model, text, conform.iDefaultLevelMode, current, kLevelChars, &selected, &total) !=
            QX_SUCCESS)
        return current;
    // Two bytes for each character, for code pages that need a pair of bytes for one character.
    char levelsA[2 * (kLevelChars + 1)];
    qxTChar_fromwcs(t, text, kLevelChars);
    qxTChar_tombs(levelsA, t, sizeof levelsA - 1);
    qxLevel_getUserSummaryString(gSettings.conformRun.cLevelSummaryA, levelsA,
                                 sizeof gSettings.conformRun.cLevelSummaryA, selected, total);
    return text;
}

// A given text is cut to kLevelChars. An empty one is replaced by the level text of the model
// active at this moment, which also renews the level summary.
std::wstring levelsOrDefault(const MSWChar* levels)
{
    if (!empty(levels))
        return std::wstring(levels).substr(0, kLevelChars);
    return levelTextOf(mdlModelRef_getActive());
}

// A path whose attributes cannot be read counts as no folder, the same as a path that does not
// exist.
bool isFolderPath(const std::wstring& path)
{
    UInt32 attributes = 0;
    return mdlFile_getFileAttributes(path.c_str(), &attributes) == SUCCESS && (attributes & FILEATTR_DIRECTORY);
}

// Windows allows neither character in a file name, so a name holding one of them must be a search
// pattern.
bool hasWildcards(const std::wstring& name) { return name.find_first_of(L"*?") != std::wstring::npos; }

// The closing separator stays on: "C:/a/b.dgn" gives "C:/a/", and joined() then adds none. A bare
// file name gives an empty folder.
std::wstring folderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// With an empty folder the name is returned as it is; putting a separator before it would turn a
// relative name into one at the root.
std::wstring joined(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return folder + (last == L'/' || last == L'\\' ? L"" : L"/") + name;
}

// Declared ahead of its definition because splitFileAndModel below already needs it.
void copyOut(MSWChar* out, const std::wstring& text, size_t size);

// Empty names and patterns are turned down before the file system is asked, and a folder of that
// name does not count.
bool isFile(const std::wstring& path)
{
    UInt32 attributes = 0;
    return !path.empty() && !hasWildcards(path) && mdlFile_getFileAttributes(path.c_str(), &attributes) == SUCCESS &&
           !(attributes & FILEATTR_DIRECTORY);
}

// Text made of blanks and tabs alone gives an empty string, so callers may not take the first
// character of the result without knowing that something else is in it.
std::wstring trimmedBlanks(const std::wstring& text)
{
    const size_t begin = text.find_first_not_of(L" \t");
    return begin == std::wstring::npos ? std::wstring() : text.substr(begin, text.find_last_not_of(L" \t") - begin + 1);
}

/* The file and model of a list name "file[, model]" (file: QXDGNFILE_FILENAME_SIZE + 1
   characters, model: QXDGNFILE_MODELNAME_SIZE). A file whose own name holds a comma is
   found by trying the whole name, then the commas from the last one back, keeping the
   first file part that is an existing file; otherwise the name splits at its first comma.
   A quoted part is read whole, as display names write one that holds a comma. */
void splitFileAndModel(const MSWChar* name, wchar_t* file, wchar_t* model)
{
    const std::wstring text = name ? name : L"";
    // The test for a comma comes first: it guarantees that the trimmed text is not empty, which
    // front() needs.
    if (text.find(L',') != std::wstring::npos && trimmedBlanks(text).front() != L'"')
    {
        std::wstring found, rest;
        // When the whole text is an existing file, every comma belongs to its name and the model
        // stays empty.
        if (isFile(trimmedBlanks(text)))
            found = trimmedBlanks(text);
        // Takes the longest leading part that exists. For "a,b.dgn, Plan" the last comma is tried
        // first, "a,b.dgn" is found and "Plan" is the rest. The test comma > 0 rules out an empty
        // file part and keeps comma - 1 from wrapping round to the end of the text.
        for (size_t comma = text.rfind(L','); found.empty() && comma != std::wstring::npos && comma > 0;
             comma = text.rfind(L',', comma - 1))
            if (isFile(trimmedBlanks(text.substr(0, comma))))
            {
                found = trimmedBlanks(text.substr(0, comma));
                rest = trimmedBlanks(text.substr(comma + 1));
            }
        // A found path too long for the caller's buffer is not cut, as that would name another
        // file; the plain split below handles the name instead.
        if (!found.empty() && found.size() <= QXDGNFILE_FILENAME_SIZE)
        {
            // The size counts the terminator, so the caller's file buffer must have
            // QXDGNFILE_FILENAME_SIZE + 1 characters.
            copyOut(file, found, QXDGNFILE_FILENAME_SIZE + 1);
            /* the model as the display-name reader takes it: quoted or as it stands */
            qxDgnFile_splitFileNameModelName((L"," + rest).c_str(), nullptr, model);
            return;
        }
    }
    qxDgnFile_splitFileNameModelName(name, file, model);
}

// Takes blanks, tabs and quotes off both ends and leaves those inside the name alone. A name made
// of nothing else becomes empty.
std::wstring trimmedModelName(const MSWChar* name)
{
    std::wstring text = name ? name : L"";
    const size_t begin = text.find_first_not_of(L" \t\"");
    if (begin == std::wstring::npos)
        return L"";
    return text.substr(begin, text.find_last_not_of(L" \t\"") - begin + 1);
}

/* The "file, model" text of a reference, without the file's folder. */
std::wstring fileAndModelOf(DgnModelRefP ref, const MSWChar* attachedFile)
{
    wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_getFileNameAndModelName(file, model, ref);
    // When the file name of the reference comes back empty, the name stored with the attachment
    // stands in, so the text can still be matched against lists.
    const std::wstring path = file[0] ? file : (attachedFile ? attachedFile : L"");
    const size_t slash = path.find_last_of(L"/\\");
    // The result has the "file, model" form that the ignored-file and border lists are matched
    // with: "C:/p/a.dgn" with model "Plan" gives "a.dgn, Plan". The comma stays when there is no
    // model name.
    return (slash == std::wstring::npos ? path : path.substr(slash + 1)) + L", " + model;
}

int wildcardLevel() { return gSettings.config.iWildcardType; }

/* The models of a file, by index (the active file's when it is the one named). */
struct FileModels
{
    DgnFileP file = nullptr;
    // True only for a file opened here. The active file belongs to the host and must not be freed
    // by the destructor.
    bool     owned = false;

    // The active file is taken from the host instead of being opened a second time. If opening
    // another file fails, file is null and count() is 0, so loops over the models simply do not
    // run.
    explicit FileModels(const MSWChar* path)
    {
        if (qxDgnFile_isActive(path, nullptr))
            file = mdlDgnFileObj_getMasterFile();
        else if (mdlDgnFileObj_open(&file, path, true) == SUCCESS)
            owned = true;
        else
            file = nullptr;
    }
    ~FileModels()
    {
        if (owned)
            mdlDgnFileObj_free(&file);
    }
    // A copy would hold the same file object and free it a second time, so copying is ruled out.
    FileModels(const FileModels&) = delete;
    FileModels& operator=(const FileModels&) = delete;

    int count() const { return file ? mdlDgnFileObj_getModelCount(file) : 0; }
    // Needs an open file and an index below count(); the loops in this code keep to that because
    // count() is 0 without a file.
    const ModelIndexItem* item(int i) const { return mdlDgnFileObj_getModelItemByIndex(file, i); }
    std::wstring name(int i) const
    {
        MSWChar text[QXDGNFILE_MODELNAME_SIZE] = L"";
        if (const ModelIndexItem* it = item(i))
            mdlModelItem_getName(text, QXDGNFILE_MODELNAME_SIZE, it);
        return text;
    }
    // Empty when the file could not be opened or its default model has no index entry.
    std::wstring defaultName() const
    {
        if (!file)
            return L"";
        const ModelIndexItem* it = mdlDgnFileObj_getModelItemById(file, mdlDgnFileObj_getDefaultModelId(file));
        MSWChar text[QXDGNFILE_MODELNAME_SIZE] = L"";
        if (it)
            mdlModelItem_getName(text, QXDGNFILE_MODELNAME_SIZE, it);
        return text;
    }
};

/* The picker's preselection by _QUILLMARSH_REPORT_AUTOGETMODELS: the model names joined by '|'. */
std::wstring preselectedModels(const FileModels& models)
{
    // The sign of the setting is dropped, so -3 preselects the same as 3. As coded, 1 takes every
    // model, 2 the active one, 3 the normal ones and 4 all those that are not normal.
    const int choice = std::abs(gSettings.config.iReportAutoGetModels);
    std::wstring names;
    auto add = [&names](const std::wstring& name) { names += (names.empty() ? L"" : L"|") + name; };
    if (choice == 2)
    {
        MSWChar active[QXDGNFILE_MODELNAME_SIZE] = L"";
        if (mdlModelRef_getModelName(mdlModelRef_getActive(), active, QXDGNFILE_MODELNAME_SIZE) == SUCCESS)
            add(active);
    }
    else if (choice == 1 || choice == 3 || choice == 4)
    {
        for (int i = 0; i < models.count(); ++i)
        {
            const int type = mdlModelItem_getType(models.item(i));
            if (choice == 1 || (choice == 3 && type == MODELTYPE_Normal) || (choice == 4 && type != MODELTYPE_Normal))
                add(models.name(i));
        }
    }
    // Reached with nothing chosen for any other setting, for an active model without a readable
    // name, or when no model has the wanted type; the default model is then preselected.
    if (names.empty())
        add(models.defaultName());
    return names;
}

/* The '|'-separated fields of a selection text; '"' quotes a field holding '|'. */
std::vector<std::wstring> selectionFields(const std::wstring& text)
{
    // Starts with one open field, and each unquoted '|' opens the next, so "a||b" gives three
    // fields with an empty one in the middle.
    std::vector<std::wstring> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // Inside quotes a doubled quote stands for one quote character: "a""b|c" in quotes is the
        // single field a"b|c. The second quote is skipped so that it does not end the quoting.
        if (c == L'"' && quoted && i + 1 < text.size() && text[i + 1] == L'"')
            fields.back() += c, ++i;
        else if (c == L'"')
            quoted = !quoted;
        else if (c == L'|' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Splitting an empty text would leave one empty field; no selection has to mean no fields.
    if (text.empty())
        fields.clear();
    return fields;
}

/* The model picker: the chosen model names, or false on Cancel. The box reports a
   preselected row by its name cell and a row the user picked by all its cells. */
bool pickModels(const FileModels& models, std::vector<std::wstring>& chosen, bool* findRefs)
{
    chosen.clear();
    // With a single model there is nothing to choose, so it is taken without showing the box. A
    // file without models returns true with an empty choice, which differs from Cancel.
    if (models.count() <= 1)
    {
        if (models.count() == 1)
            chosen.push_back(models.name(0));
        return true;
    }
    ListModel* list = mdlListModel_create(3);
    // A list that cannot be created is treated like Cancel.
    if (!list)
        return false;
    struct Shown { std::wstring name, type, description; };
    // Keeps the text of the three cells beside the list model, because the answer is compared with
    // them after the list has been destroyed.
    std::vector<Shown> shown;
    for (int i = 0; i < models.count(); ++i)
    {
        const ModelIndexItem* item = models.item(i);
        MSWChar description[512] = L"";
        mdlModelItem_getDescription(description, 512, item);
        Shown row{models.name(i), mdlModelItem_getType(item) == MODELTYPE_Normal ? L"Design" : L"Sheet", description};
        ListRow* cells = mdlListRow_create(list);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(cells, 0), row.name.c_str(), true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(cells, 1), row.type.c_str(), true);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(cells, 2), row.description.c_str(), true);
        mdlListModel_addRow(list, cells);
        shown.push_back(row);
    }
    // Goes in as the preselection and comes back as the user's choice in the same string; it is
    // freed once its fields have been copied.
    TChar* selection = nullptr;
    qxStringDynamic_add(&selection, tText(preselectedModels(models)).c_str());
    const Int32 widths[] = {120, 30, 240};
    // A reference to the setting itself, so the state of the tick box is kept for the next time
    // the picker is shown.
    Int32& toggle = gSettings.dialog.report.iAutoAddAllRefsToggle;
    // When references are found automatically anyway, the tick box is left out and its stored
    // state is ignored below.
    const bool offerRefs = !gSettings.config.bReportAutoGetRefs;
    const int answer = qxDialogMsgBox_listBoxSelectOKCancel(
        &selection, L"|", L"\"", &list, offerRefs ? &toggle : nullptr,
        L"Select the required master models to report on.\n\nNote: multiple items can be selected by holding "
        L"<SHIFT> or <CTRL>.",
        L"Reporting: Models", nullptr, L"Model Name,Type,Description", offerRefs ? L"Find all reference models" : nullptr,
        true, false, widths, 0, 0);
    // The box received the address of the list pointer, so it is tested again before the list is
    // destroyed.
    if (list)
        mdlListModel_destroy(list, true);
    const std::vector<std::wstring> fields = selectionFields(wideText(selection));
    qxStringDynamic_free(&selection);
    if (answer != ACTIONBUTTON_OK)
        return false;
    // Steps through the answer by one or three fields. "Plan|Design|Main floor" is one picked row
    // if the model Plan has that type and description, while "Plan|Elevation" is two preselected
    // names. A field that matches no model is skipped.
    for (size_t i = 0; i < fields.size();)
    {
        const std::wstring name = trimmedModelName(fields[i].c_str());
        size_t used = 1;
        for (const Shown& row : shown)
            if (row.name == name)
            {
                // Both following cells must agree before they are consumed; otherwise the names of
                // the next two preselected models could be swallowed as type and description.
                if (i + 2 < fields.size() && fields[i + 1] == row.type && fields[i + 2] == row.description)
                    used = 3;
                // A name that comes back twice is added once, and the order of the answer is kept.
                if (std::find(chosen.begin(), chosen.end(), name) == chosen.end())
                    chosen.push_back(name);
                break;
            }
        i += used;
    }
    // Sets the flag but does not clear it, so a caller that already wants references keeps them
    // whatever the tick box says.
    if (findRefs && offerRefs && toggle)
        *findRefs = true;
    return true;
}

/* host prompts blocked and the run flag set while files are added, unless prompts were
   blocked already; both restored afterwards */
struct AddingScope
{
    // Called with 2 the function is used as a question, with 1 and 0 it blocks and unblocks. A
    // scope opened while prompts are blocked changes nothing, which leaves the restoring to
    // whoever blocked them.
    bool blockedHere = !report_blockMSPrompts(2);
    // Member initialisers run before the constructor body, so this is the flag's value from before
    // the scope set it.
    bool generating = gSettings.dialog.report.bGenerating;
    AddingScope()
    {
        if (blockedHere)
        {
            report_blockMSPrompts(1);
            gSettings.dialog.report.bGenerating = true;
        }
    }
    ~AddingScope()
    {
        if (blockedHere)
        {
            report_blockMSPrompts(0);
            gSettings.dialog.report.bGenerating = generating;
        }
    }
};

// A negative setting puts no limit on the depth; reportFile_getRefsByDgnAndModel makes that
// distinction.
int nestLevelSetting() { return gSettings.config.iReportRefsNestLevel; }

// The returned pointer points into keep, so the caller's string must live, unchanged, as long as
// the pointer is in use.
const MSWChar* ignoredListSetting(std::wstring& keep)
{
    keep = wideText(gSettings.config.cReportIgnoredRefFilesP);
    return keep.c_str();
}

/* one name of a folder walk, as a display name of the file and model */
int addFound(StringListP list, const std::wstring& path, const MSWChar* levels, int* outRow, int* count,
             const MSWChar* ignoredRefs, std::wstring* missingRefs)
{
    // Files that are no CAD files are passed over without a message here, since a folder may hold
    // anything; reportFile_insertDgnFile would warn about each one.
    int kind = 0, version = 0;
    if (qxFile_getCADFileType(tText(path).c_str(), &kind, &version, nullptr) != 0)
        return QX_ERROR;
    return reportFile_insertDgnFileByDisplayName(list, path.c_str(), levels, outRow, gSettings.config.bReportAutoGetRefs,
                                                 count, ignoredRefs, missingRefs);
}

// Goes down into subfolders by calling itself and adds their files before the files of the folder
// itself. It succeeds when at least one file at any depth was accepted, and a file already in the
// list counts as accepted; an empty folder is an error.
int addFolder(StringListP list, const std::wstring& folder, const MSWChar* levels, int* outRow, int* count,
              const MSWChar* ignoredRefs, std::wstring* missingRefs)
{
    bool added = false;
    // Two searches, one for folders and one for files; a search that fails is passed over and the
    // other still runs.
    for (int flags : {FF_FOLDERS, 0})
    {
        findfileinfo* found = nullptr;
        int number = 0;
        if (mdlFile_findFiles(&found, &number, joined(folder, L"*.*").c_str(), flags) != SUCCESS)
            continue;
        for (int i = 0; i < number; ++i)
        {
            const std::wstring name = found[i].name;
            // Following these two entries would walk the same folder, or its parent, again without
            // end.
            if (name == L"." || name == L"..")
                continue;
            const bool isFolder = (found[i].attributes & FILEATTR_DIRECTORY) != 0;
            // Each pass keeps to its own kind, so an entry that both searches return is handled
            // once.
            if ((flags == FF_FOLDERS) != isFolder)
                continue;
            const std::wstring path = joined(folder, name);
            int row = -1;
            const int status = isFolder ? addFolder(list, path, levels, &row, count, ignoredRefs, missingRefs)
                                        : addFound(list, path, levels, &row, count, ignoredRefs, missingRefs);
            if (status == QX_SUCCESS)
            {
                added = true;
                // Keeps the first row reported. The caller must start it at -1, and a file already
                // listed reports -1 and so leaves the place open for the next one.
                if (outRow && *outRow < 0)
                    *outRow = row;
            }
        }
        dlmSystem_mdlFree(found);
    }
    return added ? QX_SUCCESS : QX_ERROR;
}

// Writes the heading for a master file just before its first missing reference, so a file with
// none leaves no trace. The caller keeps headed for one master and must start it at false; a later
// master's heading is set off by an empty line.
void collectMissing(std::wstring* missingRefs, bool* headed, const MSWChar* master, const MSWChar* attached)
{
    if (!missingRefs)
        return;
    if (!*headed)
    {
        if (missingRefs->empty())
            *missingRefs += std::wstring(L"Referenced by file") + L" '" + master + L"':\n";
        else
            *missingRefs += std::wstring(L"\nReferenced by file") + L" " + master + L":\n";
        *headed = true;
    }
    *missingRefs += std::wstring(L" * ") + (attached ? attached : L"") + L"\n";
}

void showMissing(const std::wstring& missing)
{
    if (missing.empty())
        return;
    // The length tested below includes this heading; a text of more than 200 characters is logged
    // under the other message number.
    const std::wstring text = L"WARNING: The following reference files could not be found:\n\n" + missing;
    errorMsg_logMessage(tText(text).c_str(), text.size() <= 200 ? -119 : -120, MSGBOX_ICON_WARNING, true);
}

/* path pieces split on either separator */
std::vector<std::wstring> pathParts(const std::wstring& path)
{
    // The end of the text acts as a last separator, and empty pieces are dropped: "C:\a\\b.dgn"
    // gives "C:", "a" and "b.dgn". Leading separators are lost too, so the full path cannot be
    // rebuilt from the parts.
    std::vector<std::wstring> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == L'/' || path[i] == L'\\')
        {
            if (i > begin)
                parts.push_back(path.substr(begin, i - begin));
            begin = i + 1;
        }
    return parts;
}

// The size counts the terminator and must be at least 1, as size - 1 is computed without a sign.
// Longer text is cut and still terminated.
void copyOut(MSWChar* out, const std::wstring& text, size_t size)
{
    const size_t n = std::min(text.size(), size - 1);
    std::wmemcpy(out, text.c_str(), n);
    out[n] = 0;
}

/* A row's display name (out holds QXDGNFILE_DISPLAYNAME_SIZE); false, reported, when the
   name is longer than a row keeps: a cut one would name another file or model. */
bool rowName(MSWChar* out, const MSWChar* file, const MSWChar* model, const MSWChar* logical, bool fullPath)
{
    if (qxDgnFile_buildDisplayName(out, file, model, logical, nullptr, fullPath) == QX_SUCCESS)
        return true;
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                         TEXT("ERROR: The design file:\n '%ls'\nwith its model '%ls' makes a name longer than the %d ")
                         TEXT("characters a design file's row holds. It is not added."),
                         file, model ? model : L"", QXDGNFILE_DISPLAYNAME_SIZE - 1);
    return false;
}

} // namespace

/* ---- the report's list ---- */

StringListP reportFile_getList()
{
    return gSettings.dialog.report.pDesignFileList;
}

// The reference makes the new list go straight into the settings. A list that exists is returned
// with its rows, not emptied.
StringListP reportFile_createList()
{
    StringListP& list = gSettings.dialog.report.pDesignFileList;
    if (!list)
        list = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
    return list;
}

// The settings take over the list given and the former one is destroyed, so pointers to it or its
// texts end here. Setting the list that is already in place must not destroy it, hence the
// comparison.
void reportFile_setList(StringListP list)
{
    StringListP& current = gSettings.dialog.report.pDesignFileList;
    if (current && current != list)
        mdlStringList_destroy(current);
    current = list;
}

void reportFile_destroyList()
{
    // Leaves a null pointer in the settings, which makes the next reportHooks_initModelStringList
    // build a new list.
    reportFile_setList(nullptr);
}

// A null list has no rows, which lets the loops in this code run over it without a test of their
// own.
int reportFile_numRows(StringListP list)
{
    return list ? int(mdlStringList_size(list) / kRowMembers) : 0;
}

// Every output may be null when it is not wanted. For a row outside the list nothing is written.
// The texts are handed out as member() gives them, so copy them before the list changes.
int reportFile_getRow(StringListP list, int row, const MSWChar** displayName, const MSWChar** levels, Int64* kind,
                      Int64* masterRow, Int64* attachId)
{
    if (row < 0 || row >= reportFile_numRows(list))
        return QX_ERROR;
    if (displayName)
        *displayName = member(list, long(row) * kRowMembers);
    if (levels)
        *levels = member(list, long(row) * kRowMembers + 1);
    if (kind)
        *kind = field(list, row, REPORTFILE_FIELD_KIND);
    if (masterRow)
        *masterRow = field(list, row, REPORTFILE_FIELD_MASTER);
    if (attachId)
        *attachId = field(list, row, REPORTFILE_FIELD_ATTACH);
    return QX_SUCCESS;
}

/* ---- adding ---- */

int reportFile_insertDgnFileByDgnAndModel(StringListP list, const MSWChar* file, const MSWChar* model,
                                          const MSWChar* levels, bool findRefs, int nestLevel,
                                          const MSWChar* ignoredRefs, int mode, const MSWChar* borderList,
                                          int* outRow, int* count, std::wstring* missingRefs)
{
    // Set before anything can fail, so -1 tells the caller that no new row was made, even where
    // the status is success.
    if (outRow)
        *outRow = -1;
    if (!list || empty(file))
        return QX_ERROR;
    MSWChar display[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"";
    /* the model's own name: a display name's reader has taken any quotes off */
    const std::wstring modelName = model ? model : L"";
    // Design rows carry the full path. Two files of the same name in different folders therefore
    // stay different rows.
    if (!rowName(display, file, modelName.empty() ? nullptr : modelName.c_str(), nullptr, true))
        return QX_ERROR;
    const std::wstring levelText = levelsOrDefault(levels);
    // A file and model already listed are accepted without a second row: the status is success,
    // outRow stays -1 and count is not raised. The level text plays no part, so the old row keeps
    // its own.
    if (findDesignRow(list, display) >= 0)
        return QX_SUCCESS;

    const int row = insertRow(list, reportFile_numRows(list));
    if (row < 0)
        return QX_ERROR;
    mdlStringList_setMember(list, long(row) * kRowMembers, display, nullptr);
    mdlStringList_setMember(list, long(row) * kRowMembers + 1, levelText.c_str(), nullptr);
    setField(list, row, REPORTFILE_FIELD_KIND, REPORTFILE_ROW_DESIGN);
    setField(list, row, REPORTFILE_FIELD_INDENT, 0);
    // A design row has no master and no attachment; -1 marks both, and its indent of 0 is what the
    // indents of its references start from.
    setField(list, row, REPORTFILE_FIELD_MASTER, -1);
    setField(list, row, REPORTFILE_FIELD_ATTACH, -1);
    setField(list, row, REPORTFILE_FIELD_ATTACH2, -1);

    // In border mode the references are read at once, because they decide whether the row stays.
    // Otherwise findRefs merely puts the find command at the end of the input queue, so the
    // references come in after the present command has finished.
    if (mode == REPORTFILE_MODELS_BORDER)
    {
        /* the row stays only when one of its references is a border sheet */
        bool matched = false;
        // The status is not looked at: when the model cannot be read, matched stays false and the
        // row is taken out again.
        reportFile_getRefsByDgnAndModel(list, file, modelName.empty() ? nullptr : modelName.c_str(), row, nestLevel,
                                        nullptr, true, mode, &matched, borderList, ignoredRefs, missingRefs);
        if (!matched)
        {
            // The references go first, while their master number still names this row; after
            // deleteRow another row could have that number.
            reportFile_removeRefsByMasterRow(list, row);
            deleteRow(list, row);
            return QX_SUCCESS;
        }
    }
    else if (findRefs)
        mdlInput_sendCommand(REPORTFILE_CMD_FINDREFS, display, INPUTQ_EOQ, gSettings.appTaskId, 1);
    if (outRow)
        *outRow = row;
    if (count)
        ++*count;
    return QX_SUCCESS;
}

int reportFile_insertDgnFile(StringListP list, const MSWChar* file, const MSWChar* model, const MSWChar* levels,
                             int mode, bool findRefs, int* outRow, const MSWChar* ignoredRefs,
                             std::wstring* missingRefs)
{
    // Checks the file type, then decides by mode which models get a row. The rows themselves are
    // made by the add lambda, and outRow receives the first row really added.
    if (outRow)
        *outRow = -1;
    if (!list || empty(file))
        return QX_ERROR;
    int kind = 0, version = 0;
    if (qxFile_getCADFileType(tText(file).c_str(), &kind, &version, nullptr) != 0)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: The file:\n '%ls'\ncould not be opened for reading as a standard CAD file."),
                             file);
        return QX_ERROR;
    }
    // Lives to the end of the function, so each early return below restores the prompts and the
    // flag as well.
    AddingScope adding;
    const int nestLevel = nestLevelSetting();
    // Held in a local string because the lambda passes a pointer into it for each model.
    std::wstring border = wideText(gSettings.config.cBorderSheetsP);
    int added = 0;
    int first = -1;
    // Captures findRefs by reference, so the answer of the model picker further down applies to
    // the models added after it. A duplicate returns row -1 and does not become the first row.
    auto add = [&](const MSWChar* name, int rowMode) {
        int row = -1;
        const int status = reportFile_insertDgnFileByDgnAndModel(list, file, name, levels, findRefs, nestLevel,
                                                                 ignoredRefs, rowMode, border.c_str(), &row, &added,
                                                                 missingRefs);
        if (first < 0)
            first = row;
        return status;
    };

    // A version 7 design file has no named models, so it is added by its file name alone.
    if (kind == QXFILE_CAD_DESIGNFILE && version == 7)
        add(nullptr, mode);
    else if (kind == QXFILE_CAD_CELLLIBRARY)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: MicroStation Version 7 cell libraries are not supported by this tool. The ")
                             TEXT("following file will be skipped:\n\n '%ls'"),
                             file);
        return QX_ERROR;
    }
    else if (!(kind == QXFILE_CAD_DESIGNFILE && version == 8) && kind != QXFILE_CAD_DWG && kind != QXFILE_CAD_DXF)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: Unknown file format. This file will be skipped:\n\n '%ls'"), file);
        return QX_ERROR;
    }
    else
    {
        FileModels models(file);
        // Mode 6 is handled like the asking mode.
        bool ask = mode == REPORTFILE_MODELS_ASK || mode == 6;
        // Nobody can answer a picker in a non-graphical run. The named model, or else the default
        // one, is added so that the file is still in the report, and the setting is logged as an
        // error.
        if (ask && gSettings.iNonGraphical)
        {
            add(empty(model) ? models.defaultName().c_str() : model, REPORTFILE_MODELS_AS_NAMED);
            errorMsg_logMessageV(-119, MSGBOX_ICON_CRITICAL, true,
                                 TEXT("ERROR: The setting for 'AddAllModels' can not be set to %d when running in ")
                                 TEXT("Batch mode. This option requires user input, which is not available when run ")
                                 TEXT("in Batch. Please choose a different setting for this variable in the Report ")
                                 TEXT("Job File before continuing."),
                                 mode);
            ask = false;
        }
        else if (mode == REPORTFILE_MODELS_AS_NAMED)
            add(empty(model) ? models.defaultName().c_str() : model, mode);
        else if (!ask)
        {
            const bool borderMode = mode == REPORTFILE_MODELS_BORDER;
            // Rows come in the order of the file's model index. Models of a type the scan does not
            // support are left out before the mode is looked at.
            for (int i = 0; i < models.count(); ++i)
            {
                const ModelIndexItem* item = models.item(i);
                const int type = mdlModelItem_getType(item);
                if (!scan_modelTypeSupported(unsigned(type)))
                    continue;
                const std::wstring name = models.name(i);
                // Stays false for a mode without a case of its own; nothing is added then, and an
                // interactive session goes on to the picker.
                bool wanted = false;
                switch (mode)
                {
                case REPORTFILE_MODELS_ALL: wanted = true; break;
                case REPORTFILE_MODELS_DESIGN: wanted = type == MODELTYPE_Normal; break;
                case REPORTFILE_MODELS_SHEET: wanted = type == MODELTYPE_Sheet; break;
                // Without a list of border sheets no model could match, so none is opened for the
                // test.
                case REPORTFILE_MODELS_BORDER: wanted = !border.empty(); break;
                // Without a model name from the caller, every supported model is taken; otherwise
                // the name must agree apart from case.
                case REPORTFILE_MODELS_CALLER: wanted = empty(model) || _wcsicmp(model, name.c_str()) == 0; break;
                default: break;
                }
                // The choice has been made here, so the row is added as an ordinary one. Border
                // mode alone is passed on, because the insertion itself must look at the
                // references.
                if (wanted)
                    add(name.c_str(), borderMode ? mode : REPORTFILE_MODELS_ALL);
            }
            // Falls back to the picker when the mode gave no new row. Since added counts new rows,
            // this includes the case that all wanted models were in the list already.
            ask = added == 0 && gSettings.graphicsMode && !gSettings.iNonGraphical;
        }
        if (ask)
        {
            std::vector<std::wstring> chosen;
            bool refs = findRefs;
            // Cancel is an error for the caller. An OK with nothing chosen is not: no row is added
            // and outRow is -1.
            if (!pickModels(models, chosen, &refs))
                return QX_ERROR;
            findRefs = refs;
            for (const std::wstring& name : chosen)
                add(name.c_str(), REPORTFILE_MODELS_ALL);
        }
    }
    if (outRow)
        *outRow = first;
    return QX_SUCCESS;
}

// A name with a model goes straight to the single insertion, while a bare file name lets the
// settings decide which models are added.
int reportFile_insertDgnFileByDisplayName(StringListP list, const MSWChar* displayName, const MSWChar* levels,
                                          int* outRow, bool findRefs, int* count, const MSWChar* ignoredRefs,
                                          std::wstring* missingRefs)
{
    if (outRow)
        *outRow = -1;
    if (!list || empty(displayName))
        return QX_ERROR;
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    splitFileAndModel(displayName, file, model);
    if (model[0])
        return reportFile_insertDgnFileByDgnAndModel(list, file, model, levels, findRefs, nestLevelSetting(),
                                                     ignoredRefs, gSettings.dialog.report.iAddAllModels, nullptr, outRow,
                                                     count, missingRefs);
    // New design rows are appended, so those of this call are found from this row on.
    const int before = reportFile_numRows(list);
    const int status = reportFile_insertDgnFile(list, file, nullptr, levels, gSettings.dialog.report.iAddAllModels,
                                                findRefs, outRow, ignoredRefs, missingRefs);
    if (count)
    {
        // Border mode may already have put reference rows in; the count is for design files, so
        // references are left out.
        int designRows = 0;
        for (int row = before; row < reportFile_numRows(list); ++row)
            designRows += !isReference(list, row);
        *count += designRows;
    }
    return status;
}

int reportFile_addFileOrDirToStringList(StringListP list, const MSWChar* name, const MSWChar* levels, int* outRow,
                                        int /*masterRow*/, int* count, const MSWChar* ignoredRefs,
                                        std::wstring* missingRefs)
{
    // Accepts a file, a pattern or a folder, each with an optional model behind a comma. A folder
    // is walked with its subfolders and the model name is not used there; a pattern covers its own
    // folder alone.
    if (outRow)
        *outRow = -1;
    if (!list || empty(name))
        return QX_ERROR;
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    splitFileAndModel(name, file, model);
    MSWChar unquoted[QXDGNFILE_FILENAME_SIZE + 1];
    copyOut(unquoted, file, QXDGNFILE_FILENAME_SIZE + 1);
    // Names with blanks may arrive in quotes, which the file functions would take as part of the
    // name.
    mdlFile_unquoteString(unquoted);
    const std::wstring path = unquoted;
    if (!hasWildcards(path) && isFolderPath(path))
        return addFolder(list, path, levels, outRow, count, ignoredRefs, missingRefs);

    findfileinfo* found = nullptr;
    int number = 0;
    // A plain file name takes the same way as a pattern and is found as a single entry; a name
    // that matches nothing ends here with an error.
    if (mdlFile_findFiles(&found, &number, path.c_str(), 0) != SUCCESS)
        return QX_ERROR;
    const std::wstring folder = folderOf(path);
    bool added = false;
    for (int i = 0; i < number; ++i)
    {
        if (found[i].attributes & FILEATTR_DIRECTORY)
            continue;
        std::wstring display = joined(folder, found[i].name);
        int kind = 0, version = 0;
        if (qxFile_getCADFileType(tText(display).c_str(), &kind, &version, nullptr) != 0)
        {
            /* a file named alone is reported, a pattern's other files are not design files */
            if (!hasWildcards(path))
                reportFile_insertDgnFile(list, display.c_str(), nullptr, levels, gSettings.dialog.report.iAddAllModels,
                                         false, nullptr, ignoredRefs, missingRefs);
            continue;
        }
        // The model given with a pattern is attached to each file found, so "*.dgn, Plan" asks for
        // the model Plan of every file. A name too long for a row has been reported by rowName and
        // is passed over.
        if (model[0])
        {
            MSWChar built[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"";
            if (!rowName(built, display.c_str(), model, nullptr, true))
                continue;
            display = built;
        }
        int row = -1;
        if (reportFile_insertDgnFileByDisplayName(list, display.c_str(), levels, &row,
                                                  gSettings.config.bReportAutoGetRefs, count, ignoredRefs,
                                                  missingRefs) == QX_SUCCESS)
        {
            added = true;
            // The caller gets the first new row, for example to select it; files already listed
            // report -1 and do not fill it.
            if (outRow && *outRow < 0)
                *outRow = row;
        }
    }
    dlmSystem_mdlFree(found);
    return added ? QX_SUCCESS : QX_ERROR;
}

/* ---- references ---- */

int reportFile_insertRefFile(StringListP list, int masterRow, int* count, bool flagged, const MSWChar* fileName,
                             const MSWChar* logicalName, const MSWChar* levels, Int64 attachId, int nestLevel,
                             const MSWChar* displayName)
{
    // Taken before the insertion, and used both as the end of the search for duplicates and as the
    // last possible position.
    const int rows = reportFile_numRows(list);
    if (masterRow < 0 || masterRow >= rows || (empty(displayName) && empty(fileName)))
        return QX_ERROR;
    const std::wstring levelText = levels ? levels : L"";
    std::wstring display;
    if (!empty(displayName))
        display = displayName;
    else
    {
        MSWChar built[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"";
        if (!rowName(built, fileName, nullptr, logicalName, false))
            return QX_ERROR;
        display = built;
    }
    /* attachment ids are only unique within one model: a nested attachment of another file
       may carry the same id, so the display name must agree too */
    if (!gSettings.dialog.report.iClipReference)
        for (int row = masterRow + 1; row < rows && isReference(list, row) &&
                                      field(list, row, REPORTFILE_FIELD_MASTER) == masterRow;
             ++row)
            if (field(list, row, REPORTFILE_FIELD_ATTACH) == attachId &&
                _wcsicmp(member(list, long(row) * kRowMembers + 1), levelText.c_str()) == 0 &&
                _wcsicmp(member(list, long(row) * kRowMembers), display.c_str()) == 0)
                return QX_SUCCESS;
    // count is the number of references already put below this master, which keeps them in
    // attachment order: for master row 4 with two inserted, the next goes to row 7. Without a
    // count each new row lands directly below the master.
    const int at = masterRow + 1 + (count ? *count : 0);
    const int row = insertRow(list, std::min(at, rows));
    if (row < 0)
        return QX_ERROR;
    mdlStringList_setMember(list, long(row) * kRowMembers, display.c_str(), nullptr);
    mdlStringList_setMember(list, long(row) * kRowMembers + 1, levelText.c_str(), nullptr);
    // A flagged reference, one that is not displayed, gets palette entry 4, any other entry 1.
    // Without a palette the stored colour is 0.
    MSColorDescr* colour =
        gSettings.colourPalette ? mdlColorPal_getColorDescr(gSettings.colourPalette, flagged ? 4 : 1) : nullptr;
    setField(list, row, REPORTFILE_FIELD_COLOUR, Int64(reinterpret_cast<intptr_t>(colour)));
    setField(list, row, REPORTFILE_FIELD_KIND, REPORTFILE_ROW_REFERENCE);
    // Each nest level indents by a further 20: under a design row at 0, a direct attachment (level
    // 0) gets 20 and one of level 2 gets 60. Negative levels count as 0.
    setField(list, row, REPORTFILE_FIELD_INDENT,
             field(list, masterRow, REPORTFILE_FIELD_INDENT) + 20 * (Int64(std::max(nestLevel, 0)) + 1));
    // The number is right for this row, but design rows further down have just moved. The caller
    // must run reportFile_fixStringListRows once its insertions are done.
    setField(list, row, REPORTFILE_FIELD_MASTER, masterRow);
    setField(list, row, REPORTFILE_FIELD_ATTACH, attachId);
    setField(list, row, REPORTFILE_FIELD_ATTACH2, attachId);
    if (count)
        ++*count;
    return QX_SUCCESS;
}

int reportFile_getRefsByDgnAndModel(StringListP list, const MSWChar* file, const MSWChar* model, int masterRow,
                                    int nestLevel, int* outCount, bool insert, int mode, bool* matchFlag,
                                    const MSWChar* borderList, const MSWChar* ignoredRefs, std::wstring* missingRefs)
{
    if (outCount)
        *outCount = 0;
    if (empty(file) || (insert && !list))
        return QX_ERROR;
    // Attachments can be walked for the active model only, so another one is opened first. It
    // stays active when this function returns.
    if (!qxDgnFile_isActive(file, model))
    {
        const int status = qxDgnFile_openDesignAndModel(file, model);
        if (status != QX_SUCCESS)
        {
            errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true,
                                 TEXT("WARNING: Design file:\n '%ls'\n is corrupt and can not be opened.\n\n")
                                 TEXT("MicroStation returned an error code: %d while trying to open this file and ")
                                 TEXT("model."),
                                 file, status);
            return status;
        }
    }
    DgnModelRefP active = mdlModelRef_getActive();
    ModelRefIteratorP it = nullptr;
    if (!active || mdlModelRefIterator_create(&it, active, MRITERATE_ChildRefs, -1) != SUCCESS)
        return QX_ERROR;

    MSWChar master[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"";
    // This name heads the list of missing files. The iterator exists by now and has to be freed on
    // this way out too.
    if (!rowName(master, file, model, nullptr, true))
    {
        mdlModelRefIterator_free(&it);
        return QX_ERROR;
    }
    // Certifying the reference files needs the undisplayed ones as well, so either setting brings
    // them in.
    const bool undisplayedToo =
        gSettings.dialog.report.iAddUndisplayedRefs || gSettings.dialog.report.watermarkOpts.iCertifyRefFiles;
    const int level = wildcardLevel();
    bool headed = false;
    // Serves as the count returned and as the insertion offset of the next reference, so it must
    // go on through the whole walk.
    int inserted = 0;
    for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref; ref = mdlModelRefIterator_getNext(it))
    {
        MSWChar display[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"", attached[MAXFILELENGTH] = L"",
                logical[QXDGNFILE_LOGICAL_SIZE + 256] = L"";
        mdlModelRef_getDisplayName(ref, display, QXDGNFILE_DISPLAYNAME_SIZE);
        mdlRefFile_getStringParameters(attached, MAXFILELENGTH, REFERENCE_FILENAME, ref);
        mdlRefFile_getStringParameters(logical, QXDGNFILE_LOGICAL_SIZE + 256, REFERENCE_LOGICAL, ref);
        bool notFound = false, displayed = true;
        mdlRefFile_getBooleanParameters(&notFound, REFERENCE_FILENOTFOUND, ref);
        mdlRefFile_getBooleanParameters(&displayed, REFERENCE_DISPLAY, ref);
        Int64 attachId = -1;
        mdlRefFile_getInt64Parameters(&attachId, REFERENCE_ATTACHKEY, ref);
        // A direct attachment has nest level 0. With a nestLevel of 2, levels 0 and 1 are taken
        // and level 2 is not; 0 takes none and a negative value takes all.
        const int nest = qxRefFile_getNestLevel(ref);
        /* nestLevel counts a direct attachment as 1 */
        const bool withinDepth = nestLevel < 0 || nestLevel >= nest + 1;
        const std::wstring fileAndModel = fileAndModelOf(ref, attached);

        // Tested before any of the filters below, so a border sheet that is hidden, missing, too
        // deep or on the ignored list still counts as a match.
        if (mode == REPORTFILE_MODELS_BORDER && matchFlag && !empty(borderList) &&
            qxDgnFile_isFileNameModelNameInList(fileAndModel.c_str(), borderList, level))
            *matchFlag = true;
        // The model can be asked for its type and flag only if its file was found.
        if (!notFound)
        {
            ModelInfo info{};
            if (mdlModelRef_getModelInfo(&info, ref) == SUCCESS && info.type == 2)
                continue;
            if (mdlModelRef_getModelFlag(ref, 1))
                continue;
        }
        // Comes before the missing-file step: an undisplayed reference whose file is missing is
        // reported only when undisplayed ones are wanted.
        if (!displayed && !undisplayedToo)
            continue;
        // Missing files are collected whatever their depth, and also when they are on the ignored
        // list, because both of those tests follow.
        if (notFound)
        {
            collectMissing(missingRefs, &headed, master, attached);
            continue;
        }
        if (!withinDepth || (!empty(ignoredRefs) && qxDgnFile_isFileNameModelNameInList(fileAndModel.c_str(),
                                                                                        ignoredRefs, level)))
            continue;
        // Without insert the walk just looks for a border match and collects missing files.
        if (!insert)
            continue;
        // Uses the reference's own model, so its level text may differ from its master's. This
        // also renews the global level summary.
        const std::wstring levels = levelTextOf(ref);
        reportFile_insertRefFile(list, masterRow, &inserted, !displayed, attached, logical, levels.c_str(), attachId,
                                 nest, display);
    }
    mdlModelRefIterator_free(&it);
    // The new rows pushed later design rows down, so the master numbers of their references are
    // set anew. Nothing has moved when no row was inserted.
    if (inserted)
        reportFile_fixStringListRows(list);
    if (outCount)
        *outCount = inserted;
    return QX_SUCCESS;
}

int reportFile_getRefsByDisplayName(StringListP list, const MSWChar* displayName, int masterRow, int nestLevel,
                                    int* outCount, const MSWChar* ignoredRefs, std::wstring* missingRefs)
{
    if (outCount)
        *outCount = 0;
    if (!list || empty(displayName))
        return QX_ERROR;
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_splitFileNameModelName(displayName, file, model);
    // An empty model name is passed as null, meaning none was given. No border list goes along, so
    // this call inserts references but does not test for a match.
    return reportFile_getRefsByDgnAndModel(list, file, model[0] ? model : nullptr, masterRow, nestLevel, outCount, true,
                                           gSettings.dialog.report.iAddAllModels, nullptr, nullptr, ignoredRefs,
                                           missingRefs);
}

int reportFile_removeRefsByMasterRow(StringListP list, int masterRow)
{
    if (!list)
        return QX_ERROR;
    // Runs upwards from the last row, since a deletion moves the rows behind it. The master
    // numbers must be up to date beforehand, and those of later references are not renewed here.
    for (int row = reportFile_numRows(list) - 1; row >= 0; --row)
        if (isReference(list, row) && field(list, row, REPORTFILE_FIELD_MASTER) == masterRow)
            deleteRow(list, row);
    return QX_SUCCESS;
}

int reportFile_countRefsByMasterRow(StringListP list, long fromMember, int masterRow)
{
    int count = 0;
    // The start is a member index, not a row number, and is divided down to the row it lies in; a
    // negative start counts from the first row.
    for (int row = int(std::max(fromMember, 0L) / kRowMembers); row < reportFile_numRows(list); ++row)
        if (isReference(list, row) && field(list, row, REPORTFILE_FIELD_MASTER) == masterRow)
            ++count;
    return count;
}

int reportFile_fixStringListRows(StringListP list)
{
    if (!list)
        return QX_ERROR;
    // Ownership follows from position: each reference belongs to the nearest design row above it.
    // For the rows design, reference, reference, design, reference the masters become 0, 0 and 3.
    // A reference above the first design row gets -1.
    int master = -1;
    for (int row = 0; row < reportFile_numRows(list); ++row)
        if (isReference(list, row))
            setField(list, row, REPORTFILE_FIELD_MASTER, master);
        else
            master = row;
    return QX_SUCCESS;
}

/* ---- the list of one model ---- */

int reportHooks_initModelStringList(MSDialog* dialog, RawItemHdr* listBox, DgnModelRefP model)
{
    // A list that already exists is kept with all its rows; the model is then not looked at, and
    // the list is merely shown in the box.
    StringListP list = reportFile_getList();
    if (!list)
    {
        if (!model)
            return QX_ERROR;
        wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"", modelName[QXDGNFILE_MODELNAME_SIZE] = L"";
        if (qxDgnFile_getFileNameAndModelName(file, modelName, model) != QX_SUCCESS || !file[0])
            return QX_ERROR;
        const std::wstring levels = levelTextOf(model);
        list = reportFile_createList();
        if (!list)
            return QX_ERROR;
        std::wstring ignoredKeep, missing;
        const MSWChar* ignored = ignoredListSetting(ignoredKeep);
        /* a batch run walks the rows within this command: references are found now, not queued */
        int status = reportFile_insertDgnFile(list, file, modelName, levels.c_str(),
                                              gSettings.dialog.report.iAddAllModels, false, nullptr, ignored, &missing);
        // Goes from the last row to the first because references are inserted below their design
        // row: rows still to be handled keep their numbers, and just the finished ones move.
        if (gSettings.config.bReportAutoGetRefs)
            for (int row = reportFile_numRows(list) - 1; row >= 0; --row)
                if (!isReference(list, row))
                    reportFile_getRefsByDisplayName(list, member(list, long(row) * kRowMembers), row,
                                                    nestLevelSetting(), nullptr, ignored, &missing);
        // One message for the whole list, after both the insertion and the reference search have
        // added to the text.
        showMissing(missing);
        // A failure counts only when the list is empty. The list stays in the settings all the
        // same, so the next call finds it and does not build it again.
        if (status != QX_SUCCESS && reportFile_numRows(list) == 0)
            return status;
    }
    if (dialog && listBox)
    {
        // The box shows the list itself, so it must be given another list, or be gone, before this
        // one is destroyed.
        mdlDialog_listBoxSetStrListP(listBox, list, 2);
        mdlDialog_listBoxSetTopRow(listBox, 0);
        mdlDialog_itemsSynch(dialog);
        reportDialog_update();
    }
    return QX_SUCCESS;
}

/* ---- names and folders ---- */

namespace {

/* qxDgnFile_parseDisplayName, unless the name's first comma is inside the path of an
   existing file: then that file, the rest its model and no logical name */
void parseRowName(const MSWChar* displayName, wchar_t* file, wchar_t* model, wchar_t* logical)
{
    qxDgnFile_parseDisplayName(displayName, file, model, logical);
    // The parsed result stands when there is no comma to misread or when the parsed file exists.
    if (!displayName || !std::wcschr(displayName, L',') || isFile(file))
        return;
    wchar_t found[QXDGNFILE_FILENAME_SIZE + 1] = L"", foundModel[QXDGNFILE_MODELNAME_SIZE + 1] = L"";
    splitFileAndModel(displayName, found, foundModel);
    // If the other way of splitting finds no existing file either, the parser's result is kept, so
    // names of files that are gone still come apart in the usual way.
    if (!isFile(found))
        return;
    // The file buffer must hold QXDGNFILE_FILENAME_SIZE + 1 characters and the model buffer at
    // least QXDGNFILE_MODELNAME_SIZE.
    copyOut(file, found, QXDGNFILE_FILENAME_SIZE + 1);
    copyOut(model, foundModel, QXDGNFILE_MODELNAME_SIZE);
    if (logical)
        logical[0] = 0;
}

} // namespace

void reportFile_splitDisplayName(const MSWChar* displayName, wchar_t* file, wchar_t* model)
{
    // The buffer sizes parseRowName needs apply to the caller's buffers too. The logical name is
    // not asked for.
    parseRowName(displayName, file, model, nullptr);
}

int reportFile_formatDesignFileName(MSWChar* out, MSWChar* outModel, MSWChar* outLogical, const MSWChar* displayName,
                                    int option)
{
    // The text must have room for MAXFILELENGTH characters; the model and logical outputs may be
    // null. Options outside 0 to 9 are refused before anything is written.
    if (!out || !displayName)
        return QX_ERROR;
    if (option < 0 || option > 9)
        return QX_ERROR;
    /* the parser writes a terminator after its longest file and model */
    wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE + 1] = L"",
            logical[QXDGNFILE_LOGICAL_SIZE] = L"";
    parseRowName(displayName, file, model, logical);
    // With these two options the name itself contains the model and logical name, so the separate
    // outputs are emptied to avoid showing them twice.
    const bool inside = option == 0 || option == 4;
    if (outModel)
        copyOut(outModel, inside ? L"" : model, QXDGNFILE_MODELNAME_SIZE);
    if (outLogical)
        copyOut(outLogical, inside ? L"" : logical, QXDGNFILE_LOGICAL_SIZE);

    const std::vector<std::wstring> parts = pathParts(file);
    std::wstring name;
    switch (option)
    {
    case 0: name = displayName; break;
    case 1: name = file; break;
    case 2: name = parts.empty() ? L"" : parts.back(); break;
    case 3:
    {
        WChar base[MAXFILELENGTH] = L"";
        MSWChar relative[MAXFILELENGTH] = L"";
        // Gives the path relative to the MS_DEF folder. When the variable is not set or no
        // relative path can be formed, the full path is used; both come out with forward slashes.
        if (qxConfig_getStringW(L"MS_DEF", base, MAXFILELENGTH - 1) == QX_SUCCESS && base[0] &&
            mdlFile_findRelativePath(relative, MAXFILELENGTH, file, base) == SUCCESS)
            name = relative;
        else
            name = file;
        std::replace(name.begin(), name.end(), L'\\', L'/');
        break;
    }
    case 4:
    {
        MSWChar rebuilt[QXDGNFILE_DISPLAYNAME_SIZE + 1] = L"";
        if (qxDgnFile_buildDisplayName(rebuilt, file, model[0] ? model : nullptr, logical, nullptr, false) !=
            QX_SUCCESS)
            return QX_ERROR;
        name = rebuilt;
        break;
    }
    case 5:
    case 6:
    case 7:
    {
        const int most = option == 5 ? 32 : option == 6 ? 64 : 128;
        // One more than the longest of the three lengths, for the terminator.
        MSWChar shortened[129] = L"";
        if (mdlFile_abbreviateName(shortened, file, most) != SUCCESS)
            return QX_ERROR;
        name = shortened;
        break;
    }
    default:
    {
        /* ".../" and the last one (8) or two (9) folders before the file name */
        const size_t keep = std::min<size_t>(parts.size(), option == 8 ? 2 : 3);
        // For "C:/a/b/c.dgn" option 8 gives ".../b/c.dgn" and option 9 ".../a/b/c.dgn". A path
        // with fewer parts is given with all it has, so "c.dgn" becomes ".../c.dgn".
        name = L"...";
        for (size_t i = parts.size() - keep; i < parts.size(); ++i)
            name += L"/" + parts[i];
        break;
    }
    }
    copyOut(out, name, MAXFILELENGTH);
    return QX_SUCCESS;
}

int reportFile_createNewDiscipline(MSWChar* name, const MSWChar* discipline, bool noFolderYet)
{
    if (!name)
        return QX_ERROR;
    const std::wstring prompt =
        std::wstring(noFolderYet ? L"No report output folder has been defined.\n\n" : L"") +
        L"Enter a new name for this report folder. It might be the name of the standards discipline, a project name "
        L"or any other name associated with this group of reports.";
    // Works on a copy, so the caller's name is unchanged when the user cancels. The caller's
    // buffer must hold 512 characters, because the accepted name is copied back with that size.
    MSWChar text[512];
    copyOut(text, name, 512);
    // Asks again, with the rejected text still in the field, until the name is valid or the user
    // cancels.
    for (;;)
    {
        if (qxDialogMsgBox_textOKCancel(text, nullptr, L"Report Output", prompt.c_str(), L"Folder Name:", nullptr,
                                        nullptr, nullptr, nullptr, nullptr, 0) != ACTIONBUTTON_OK)
            return QX_ERROR;
        TChar reason[512] = {};
        if (qxFile_nameIsValidForWindows(tText(text).c_str(), reason, 512))
            break;
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, true, TEXT("WARNING: The discipline name: '%ls' is not valid.\n\n%ls"),
                             text, wideText(reason).c_str());
        /* a non-graphical run gets no other name */
        if (gSettings.iNonGraphical || !gSettings.graphicsMode)
            return QX_ERROR;
    }
    // The name is handed back before the discipline is created, so it has changed even when the
    // status returned reports a failure.
    copyOut(name, text, 512);
    return disciplineFile_createNewEmpty(text, discipline, discipline ? L"cfg" : nullptr,
                                         gSettings.config.cReportDisciplinesDirW);
}
