/* The CSV/ASCII import: the format guess, the reader shared by the column-oriented
   importers, and the import and import-run commands around the preview dialog. */
#include "fileCSV.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "comLog.h"
#include "conformDialog.h"
#include "conformEngine.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileCSVLines.h"
#include "fileCSVPreview.h"
#include "fileImport.h"
#include "fteDialogAccess.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFileSearch.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "toolsServices.h"
#include "winLocale.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// The guess looks at no more than 201 lines and the first 511 characters of each, so a huge file
// costs no more than a small one and separators further right are not counted.
#define CSVIMPORT_GUESS_LINES      201
#define CSVIMPORT_GUESS_LINE_CHARS 511
#define CSVIMPORT_GUESS_NONE       999999999   /* the minimum of a character no line holds */
#define CSVIMPORT_HEADER_CELL      255
// The last cell is kept only as a possible group name, so a long key-in is cut here to 255
// characters without touching the value that goes into the settings.
#define CSVIMPORT_LAST_CELL        255

/* the integer part of a stored count, held within lo..hi */
int csvWholeNumber(double value, int lo, int hi)
{
    // Written as a negated comparison because every comparison with NaN is false; a plain value <
    // lo would let NaN through to the int conversion.
    if (!(value >= lo))   /* NaN too */
        return lo;
    // The upper bound is tested before the cast, since converting a double beyond the range of int
    // is undefined. With 0..INT_MAX, 2.9 gives 2, -3 gives 0 and 1e12 gives INT_MAX.
    return value > hi ? hi : int(value);
}

std::basic_string<TChar> csvTPath(const MSWChar* path)
{
    // Four TChar for each wide character leave room for a multi-byte path, plus one for the
    // terminator. The buffer is then shrunk to the converted text, so the string's size matches
    // its length.
    std::basic_string<TChar> out(std::wcslen(path) * 4 + 1, TChar(0));
    qxTChar_fromwcs(out.data(), path, out.size() - 1);
    out.resize(std::char_traits<TChar>::length(out.c_str()));
    return out;
}

/* text into a fixed 8-bit field, cut to fit */
template <size_t N> void csvSetField(char (&field)[N], const char* text)
{
    // The size N comes from the array type, so only real arrays are accepted, not pointers. At
    // most N - 1 characters are copied and the terminator always fits: a field of 4 given "abcdef"
    // holds "abc".
    const size_t n = strnlen(text, N - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

bool csvContainsNoCase(const char* text, const char* word)
{
    // Tries the word as a prefix at every position, so it is found inside longer words too: "ID"
    // is found in "Width". Callers therefore have to test the longer, more specific words first.
    // An empty text contains nothing.
    for (; *text; ++text)
        if (qxStringMatch_cmpPrefixNoCaseA(text, word) == 0)
            return true;
    return false;
}

bool csvContainsAny(const char* text, std::initializer_list<const char*> words)
{
    // Stops at the first word found. The words are alternatives, so the result does not tell which
    // one matched.
    for (const char* word : words)
        if (csvContainsNoCase(text, word))
            return true;
    return false;
}

/* ---- the format guess ---- */

const std::initializer_list<const char*> csvHeaderWords[] = {
    {"Color", "colour"}, {"Feature", "Name"}, {"Level", "Layer"}, {"Weight"}, {"Style"}, {"Cell"},
    {"Line"}, {"Text"}, {"font"}, {"Size", "width", "height"}, {"Type", "Keyin", "Command"}, {"Tag Sets"},
    {"Tag Definitions"}, {"Tag Values"}, {"Tag Count"}, {"Tag Feature"},
};

// Counts the word groups the line mentions, each at most once however many of its words occur.
// "Feature,Level,Color,Weight" scores 4, while "Color,colour" scores 1. The format guess takes the
// best scoring line as the header.
int csvHeaderScore(const char* line)
{
    int score = 0;
    for (const auto& words : csvHeaderWords)
        score += csvContainsAny(line, words) ? 1 : 0;
    return score;
}

/* which columns the header has named so far */
struct CsvHeaderNotes
{
    bool name = false, featureType = false, elementType = false;
};

/* the field type a header cell names, -1 for none; the first rule that applies wins */
int csvGuessFieldType(const char* cell, CsvHeaderNotes& notes)
{
    // A cell such as "Color By Level" speaks of a by-level setting and not of a value, so the
    // colour, level, weight and line style rules are skipped for it. With no other rule matching,
    // it ends as -1.
    const bool byLevel = csvContainsAny(cell, {"By Level", "ByLevel"});
    if (csvContainsAny(cell, {"Fill"}))
        return FILECSV_FIELD_FillColour;
    if (!byLevel && csvContainsAny(cell, {"Color", "colour"}))
        return FILECSV_FIELD_Colour;
    if (!byLevel && csvContainsAny(cell, {"Level", "LV", "Layer"}))
        return FILECSV_FIELD_Level;
    if (!byLevel && csvContainsAny(cell, {"Weight", "WT"}))
        return FILECSV_FIELD_Weight;
    // The order of this table matters, because matching is by substring. "Cell Library" and "Cell
    // Scale" stand before "Cell", "width" before "ID" (which it contains) and "Parent ID" before
    // "ID". A new entry has to go above every shorter word it contains.
    static const struct
    {
        std::initializer_list<const char*> words;
        int                                type;
    } plain[] = {
        {{"Cell Library", "Library"}, FILECSV_FIELD_CellLibrary},
        {{"Cell Scale"}, FILECSV_FIELD_CellScale},
        {{"Cell", "Block"}, FILECSV_FIELD_CellName},
        {{"spacing"}, FILECSV_FIELD_LineSpacing},
        {{"Text Style", "TEXTST"}, FILECSV_FIELD_TextStyle},
        {{"DimStyle", "Dim Style", "Dimension"}, FILECSV_FIELD_DimensionStyle},
        {{"font"}, FILECSV_FIELD_TextFont},
        {{"Size", "Text Scale"}, FILECSV_FIELD_TextScale},
        {{"width"}, FILECSV_FIELD_TextWidth},
        {{"height"}, FILECSV_FIELD_TextHeight},
        {{"just"}, FILECSV_FIELD_TextJustification},
        {{"List Hierarchy", "Hierarchy"}, FILECSV_FIELD_ListHierarchy},
        {{"Parent ID", "ParentID"}, FILECSV_FIELD_ParentID},
        {{"Feature ID", "ID", "FeatureID"}, FILECSV_FIELD_FeatureID},
        {{"Feature Flags"}, FILECSV_FIELD_FeatureFlags},
        {{"Keyin", "KEY", "Command"}, FILECSV_FIELD_Keyin},
    };
    for (const auto& rule : plain)
        if (csvContainsAny(cell, rule.words))
            return rule.type;
    // Placed after the table so that "Text Style", "Dim Style" and "Line Spacing" have already
    // been taken by their own rules; the bare words "Style" and "Line" would claim them otherwise.
    if (!byLevel && csvContainsAny(cell, {"Style", "LC", "Line"}))
        return FILECSV_FIELD_LineStyle;
    if (csvContainsAny(cell, {"Tag Feature"}))
        return FILECSV_FIELD_TagFeature;
    // Only a cell that is exactly one of these words counts here. Longer texts such as "Feature
    // Type" go on to the later rules, and "Feature Name" is met by the last one.
    if (qxStringMatch_cmpNoCaseA(cell, "Feature") == 0 || qxStringMatch_cmpNoCaseA(cell, "Name") == 0)
    {
        notes.name = true;
        return FILECSV_FIELD_FeatureName;
    }
    static const struct
    {
        std::initializer_list<const char*> words;
        int                                type;
    } tags[] = {
        {{"Descr"}, FILECSV_FIELD_Description},
        {{"Tag Sets"}, FILECSV_FIELD_TagSets},
        {{"Tag Definitions"}, FILECSV_FIELD_TagDefinitions},
        {{"Tag Values"}, FILECSV_FIELD_TagValues},
        {{"Tag Count"}, FILECSV_FIELD_TagCount},
        {{"RGB", "RGB Colour", "Colour (RGB)"}, FILECSV_FIELD_ColourRGB},
    };
    for (const auto& rule : tags)
        if (csvContainsAny(cell, rule.words))
            return rule.type;
    if (csvContainsAny(cell, {"Feature Type"}))
    {
        notes.featureType = true;
        return FILECSV_FIELD_FeatureType;
    }
    if (csvContainsAny(cell, {"Element Type", "Element"}))
    {
        notes.elementType = true;
        return FILECSV_FIELD_ElementType;
    }
    // A bare "Type" is ambiguous, so the notes decide: the first such column becomes the element
    // type, the next one the feature type. After an explicit "Element Type" column, a bare "Type"
    // goes straight to the feature type.
    if (csvContainsAny(cell, {"Type"}))
    {
        if (!notes.elementType)
        {
            notes.elementType = true;
            return FILECSV_FIELD_ElementType;
        }
        if (!notes.featureType)
        {
            notes.featureType = true;
            return FILECSV_FIELD_FeatureType;
        }
    }
    // The loosest rule comes last and applies only while no name column is known, so a second
    // heading that merely contains "Feature" does not become another name column.
    if (!notes.name && csvContainsAny(cell, {"Feature Name", "Feature"}))
    {
        notes.name = true;
        return FILECSV_FIELD_FeatureName;
    }
    return -1;
}

/* the character of the four whose value is strictly above the other three's, -1 for none */
template <class T> int csvStrictlyLargest(const T (&values)[4], bool (*eligible)(T))
{
    // A tie yields no winner: {2, 0, 0, 0} gives 0, but {2, 2, 0, 0} and four equal values give
    // -1. The test for eligibility covers only the candidate; the other three values are compared
    // even when they are not eligible themselves.
    for (int k = 0; k < 4; ++k)
    {
        if (!eligible(values[k]))
            continue;
        bool above = true;
        for (int j = 0; j < 4; ++j)
            above = above && (j == k || values[k] > values[j]);
        if (above)
            return k;
    }
    return -1;
}

// The index in this array is also the index into the minimum, repeats and previous counts of the
// format guess, which are all sized 4.
const char csvSeparatorChars[4] = {',', '\t', ';', ':'};

/* ---- the reader ---- */

/* What the column list holds, worked out once a file. */
struct CsvColumnNotes
{
    bool name = false, type = false, id = false, parent = false;
    bool levelRange = false, colourRange = false, weightRange = false, styleRange = false, textStyleRange = false,
         dimStyleRange = false, fontRange = false;
};

CsvColumnNotes csvNoteColumns(const int* fieldTypes, int columns)
{
    CsvColumnNotes n;
    // A null type list or a count of zero leaves all notes false, which the reader takes as a file
    // without id columns and without range columns.
    for (int i = 0; fieldTypes && i < columns; ++i)
        switch (fieldTypes[i])
        {
        case FILECSV_FIELD_FeatureName: n.name = true; break;
        case FILECSV_FIELD_FeatureType:
        case FILECSV_FIELD_ElementType: n.type = true; break;
        case FILECSV_FIELD_FeatureID: n.id = true; break;
        case FILECSV_FIELD_ParentID: n.parent = true; break;
        // A hierarchy column carries both the id and the parent id, so this one column is enough
        // to put the reader into id mode.
        case FILECSV_FIELD_ListHierarchy: n.id = n.parent = true; break;
        case FILECSV_FIELD_LevelRange: n.levelRange = true; break;
        case FILECSV_FIELD_ColourRange: n.colourRange = true; break;
        case FILECSV_FIELD_WeightRange: n.weightRange = true; break;
        case FILECSV_FIELD_LineStyleRange: n.styleRange = true; break;
        case FILECSV_FIELD_TextStyleRange: n.textStyleRange = true; break;
        case FILECSV_FIELD_DimStyleRange: n.dimStyleRange = true; break;
        case FILECSV_FIELD_FontRange: n.fontRange = true; break;
        default: break;
        }
    return n;
}

/* A cell that starts (after blanks and tabs) with the qualifier q, into cell: the quoted
   text with each doubled qualifier standing for one, then whatever follows the closing
   one up to the separator (skip characters dropped, trailing blanks trimmed). Returns the
   characters used, the separator included; 0 when the cell is not quoted or its quote does
   not close, which the general tokenizer then reads as ever. Read here because the
   tokenizer takes a leading doubled qualifier (a text that starts with a quote, written
   """...") for a literal one and so misses the opening quote. */
size_t csvQuotedCell(const char* text, char q, const char* separator, const char* skipChars, std::string& cell)
{
    // The test for a null character is needed because strchr also finds the terminator of the set,
    // which would make the end of the text look like a separator.
    auto   in = [](char c, const char* set) { return c && set && std::strchr(set, c); };
    size_t i = 0;
    // Leading blanks are passed over, but not when the blank is itself the separator. In a
    // tab-separated file a leading tab is an empty cell, and skipping it would shift every later
    // column to the left.
    while ((text[i] == ' ' || text[i] == '\t') && !in(text[i], separator))
        ++i;
    if (!q || text[i] != q)
        return 0;
    cell.clear();
    for (++i;; ++i)
    {
        // An unclosed quote gives 0. The cell may hold partial text by then, so the caller may use
        // it only when the result is not 0.
        if (!text[i])
            return 0;
        // Two qualifiers in a row add one and move past both. With the text "a ""b""",next the
        // cell becomes a "b" and the result is 10: nine characters of quoted text and the
        // separator.
        if (text[i] == q && text[i + 1] == q)
            cell += text[i++];
        else if (text[i] == q)
            break;
        else
            cell += text[i];
    }
    // Remembers where the quoted part ends, so that trimming removes only blanks that came after
    // the closing qualifier. Blanks inside the quotes belong to the value and stay.
    const size_t quoted = cell.size();
    for (++i; text[i] && !in(text[i], separator); ++i)
        if (!in(text[i], skipChars))
            cell += text[i];
    while (cell.size() > quoted && (cell.back() == ' ' || cell.back() == '\t'))
        cell.pop_back();
    // At the end of the line there is no separator to step over, so the count stops at the
    // terminator and the caller's pointer stays inside the string.
    return text[i] ? i + 1 : i;
}

/* refused rows named in the message; the log has them all */
#define CSVIMPORT_REFUSED_SHOWN 5

/* The rows an import refused: each goes to the log; the message names the first few. */
class CsvRefusals
{
public:
    // Keeps the pointer and not a copy, so the path has to outlive this object. Copying is
    // disabled because two objects would close the same log in their destructors.
    explicit CsvRefusals(const MSWChar* path) : path_(path) {}
    CsvRefusals(const CsvRefusals&) = delete;
    CsvRefusals& operator=(const CsvRefusals&) = delete;
    ~CsvRefusals()
    {
        if (log_)
            comLog_closeLogFile(&log_);
    }
    void add(int lineNumber, const char* why)
    {
        // The count goes up for every refused row, while text for the message is gathered only for
        // the first five. The reason is copied into that text, so the caller's string may go once
        // this returns.
        ++count_;
        if (!log_)   /* once a file: a binary file refuses every line */
            log_ = comLog_openLogFile(0, nullptr);
        comLog_print(log_, TEXT("CSV import '%") QX_PRI_W TEXT("', line %d refused: %") QX_PRI_A TEXT("\n"), path_,
                     lineNumber, why);
        if (count_ <= CSVIMPORT_REFUSED_SHOWN)
            shown_ += "\nline " + std::to_string(lineNumber) + ": " + why;
    }
    /* the message (box -97, a warning) when any row was refused */
    void report() const
    {
        if (!count_)
            return;
        // With 7 rows refused, the message lists five of them and ends with "... and 2 more (see
        // the log)".
        std::string more;
        if (count_ > CSVIMPORT_REFUSED_SHOWN)
            more = "\n... and " + std::to_string(count_ - CSVIMPORT_REFUSED_SHOWN) + " more (see the log)";
        errorMsg_logMessageV(-97, 3, true,
                             TEXT("%d row(s) of the CSV file were not imported:\n '%") QX_PRI_W TEXT("'\n%") QX_PRI_A
                                 TEXT("%") QX_PRI_A,
                             count_, path_, shown_.c_str(), more.c_str());
    }

private:
    const MSWChar* path_;
    int            count_ = 0;
    std::string    shown_;
    FILE*          log_ = nullptr;
};

/* The features and groups of one file under a temporary root, placed by pointer; the paste
   renumbers them, so the tree needs no ids of its own but those read in id mode. */
class CsvTree
{
public:
    // The tree owns the root it creates here and destroys it with whatever still hangs below it.
    // An early return from the reader therefore leaves nothing behind, and the user's forest is
    // not touched while rows are read.
    explicit CsvTree(const MSWChar* path) : root_(featureTable_createList(path)) {}
    CsvTree(const CsvTree&) = delete;
    CsvTree& operator=(const CsvTree&) = delete;
    ~CsvTree() { featureTable_destroyList(&root_); }

    Feature* root() const { return root_; }
    Feature* add(const QXLIB_SYMBOLOGYDIALOG& settings, Feature* parent, UInt32 flags)
    {
        // A null parent means the top of the tree, so callers need not handle that case
        // themselves.
        return feature_addNewUnderFeature(root_, &settings, parent ? parent : root_, flags);
    }
    /* id mode: the parent read, when a feature read earlier has that id; else the root */
    Feature* parentById(int parentId) const
    {
        // Only rows already read are in the map. A child that stands above its parent in the file,
        // or one that names an unknown id, is placed directly under the root. Parent id 0 also
        // ends at the root, because 0 is never entered.
        const auto hit = byId_.find(parentId);
        return hit != byId_.end() ? hit->second : root_;
    }
    /* id mode: the node takes the id read; when that is taken or not usable, a fresh one
       that no later line can name as its parent (the file does not know it) */
    void takeId(Feature* node, int id, const MSWChar* path, int lineNumber)
    {
        if (id <= 0 || byId_.count(id))
        {
            // The fresh id follows the largest one so far: after 5 and 9, a second 9 is given 10.
            // At INT_MAX the number stays as it is, since adding one would overflow.
            const int fresh = largestId_ < INT_MAX ? largestId_ + 1 : largestId_;
            FILE* log = comLog_openLogFile(0, nullptr);
            comLog_print(log,
                         TEXT("CSV import '%") QX_PRI_W TEXT("', line %d: feature id %d is taken or not valid; ")
                             TEXT("given id %d\n"),
                         path, lineNumber, id, fresh);
            comLog_closeLogFile(&log);
            node->iId = largestId_ = fresh;
            return;
        }
        node->iId = id;
        // The first row with an id owns it for parent lookups; a later duplicate takes the branch
        // above and does not replace this entry.
        byId_[id] = node;
        largestId_ = std::max(largestId_, id);
    }
    /* the group read with id 0 stands for the root itself */
    void renameRoot(const QXLIB_SYMBOLOGYDIALOG& settings)
    {
        // No new node is made for such a row. Features whose parent id is 0 already hang from the
        // root, so they need no move.
        root_->dialog = settings;
        root_->iId = root_->iParentId = 0;
    }
    /* hands the children to the forest at the anchor id; a null forest takes nothing */
    void pasteInto(Feature* forest, int anchorId)
    {
        if (!forest || !root_->pFirstChild)
            return;
        // The children are detached before they are handed over. Left linked, they would be
        // destroyed with the root in the destructor while the forest holds them. With a null
        // forest nothing is detached, and the tree frees them itself.
        Feature* chain = root_->pFirstChild;
        root_->pFirstChild = nullptr;
        feature_pasteChainById(forest, chain, anchorId, 12, true);
    }

private:
    Feature*                          root_;
    std::unordered_map<int, Feature*> byId_;
    int                               largestId_ = 0;
};

/* ---- the commands ---- */

std::wstring csvTrimmed(const MSWChar* text)
{
    std::wstring s = text ? text : L"";
    // Only blanks and tabs are trimmed, and a null text gives an empty one. For "  a.csv " the
    // first kept position is 2 and the last 6, so 5 characters are taken.
    const size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

/* 0 with the file to import, else the chooser's status after the refresh a cancel asks for */
int csvChoosePath(MSWChar* path, const MSWChar* argument)
{
    // A path given on the command line is used when the search finds it. A missing or unknown one
    // does not fail the command but leads on to the file chooser.
    const std::wstring given = csvTrimmed(argument);
    if (!given.empty())
    {
        TChar found[MAXFILELENGTH];
        if (qxFile_find(found, csvTPath(given.c_str()).c_str(), nullptr, nullptr) == QX_SUCCESS)
        {
            qxTChar_towcs(path, found, MAXFILELENGTH - 1);
            return QX_SUCCESS;
        }
    }
    FileOpenParams params{};
    params.defaultFilter = L"*.csv";
    params.filterList = L"*.csv,Comma Separated Values [*.csv],*.txt,Ascii Text Files [*.txt],*.prn,"
                        L"Formatted Text Files [*.prn]";
    params.title = L"Import Ascii File";
    // The caller's buffer comes in uninitialised, so it has to be made an empty string before the
    // chooser gets it.
    path[0] = 0;
    const int status = qxDialog_requestSingleFileExt(path, &params);
    if (status == QX_SUCCESS)
        return QX_SUCCESS;
    conformDialog_updateDialog();
    featureTable_initialise();
    return status;
}

/* the separator, qualifier and skip characters a file's extension suggests */
void csvSetPresets(DICTIONARY_SETTINGS_IMPORTDIALOG& s, const MSWChar* path)
{
    MSWChar extension[MAXFILELENGTH] = L"";
    mdlFile_parseName(path, nullptr, nullptr, nullptr, extension);
    // The extension is accepted with or without its leading dot, then raised to upper case, so
    // "data.txt" and "DATA.TXT" get the same presets. Anything other than TXT and PRN is treated
    // as comma-separated.
    std::wstring upper = extension[0] == L'.' ? extension + 1 : extension;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    if (upper == L"TXT")
    {
        csvSetField(s.cSeparatorA, "{Tab}");
        csvSetField(s.cTextQualifierA, "\"");
    }
    else if (upper == L"PRN")
    {
        csvSetField(s.cSeparatorA, "{Fixed Width}");
        csvSetField(s.cSkipCharsA, "\t");
        csvSetField(s.cTextQualifierA, "{none}");
    }
    else
    {
        csvSetField(s.cSeparatorA, "{Comma}");
        csvSetField(s.cTextQualifierA, "\"");
    }
}

} // namespace

int fileCSV_guessFormat(const MSWChar* path, char* separator, char* qualifier, const char* /*skipChars*/,
                        const char* /*comment*/, int* fieldTypes, const int* /*widths*/)
{
    // The separator and qualifier are both input and output: where the lines do not decide, the
    // caller's value stays. The field types may be null, which leaves out the header step.
    if (!path || !separator || !qualifier)
        return QX_ERROR;
    QXTextFile file;
    if (qxTextFile_open(&file, csvTPath(path).c_str(), QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;

    // For each candidate separator, the minimum is the smallest count on a line that holds it, and
    // repeats tells how often two successive lines had the same count. A true separator tends to
    // occur equally often on every line.
    long minimum[4] = {CSVIMPORT_GUESS_NONE, CSVIMPORT_GUESS_NONE, CSVIMPORT_GUESS_NONE, CSVIMPORT_GUESS_NONE};
    int  repeats[4] = {}, previous[4] = {};
    int  doubleQuotes = 0, apostrophes = 0, bestScore = 0;
    std::string header, line;
    char* raw = nullptr;
    for (int n = 0; n < CSVIMPORT_GUESS_LINES && qxTextFile_getAStringP(&file, &raw) == QX_SUCCESS; ++n)
    {
        // The line is copied before the reader's string is freed, since everything below works on
        // the copy.
        line.assign(raw, strnlen(raw, CSVIMPORT_GUESS_LINE_CHARS));
        qxTextFile_freeAString(&raw);
        /* only the last line read counts for the qualifier */
        doubleQuotes = int(std::count(line.begin(), line.end(), '"'));
        apostrophes = int(std::count(line.begin(), line.end(), '\''));
        if (line.empty())
            continue;
        const int score = csvHeaderScore(line.c_str());
        // Only a higher score replaces the header, so among equal lines the first one wins; a
        // header is more likely to stand at the top.
        if (score > bestScore)
        {
            bestScore = score;
            header = line;
        }
        for (int k = 0; k < 4; ++k)
        {
            const int count = int(std::count(line.begin(), line.end(), csvSeparatorChars[k]));
            if (count > 0 && count < minimum[k])
                minimum[k] = count;
            // One occurrence on a line is too weak a sign, as a single colon or comma may be part
            // of a text. Three lines with 4 commas each give the comma 2 repeats: the first line
            // has nothing to be compared with.
            if (count > 1 && count == previous[k])
                ++repeats[k];
            previous[k] = count;
        }
    }
    qxTextFile_close(&file);

    // The repeats are judged first. A clear winner overwrites the caller's separator; a tie keeps
    // it, with a comma standing in only when it was empty.
    int chosen = csvStrictlyLargest<int>(repeats, [](int) { return true; });
    if (chosen >= 0)
    {
        separator[0] = csvSeparatorChars[chosen];
        separator[1] = 0;
    }
    else if (!separator[0])
        std::strcpy(separator, ",");
    /* an absent character keeps the largest minimum, so this only decides when all four occur */
    chosen = csvStrictlyLargest<long>(minimum, [](long m) { return m >= 1 && m < CSVIMPORT_GUESS_NONE; });
    // This second choice can replace the one made from the repeats. Minimums of 3, 1, 1 and 1
    // choose the comma, while 3 with the other three absent choose nothing and leave the earlier
    // result.
    if (chosen >= 0)
    {
        separator[0] = csvSeparatorChars[chosen];
        separator[1] = 0;
    }
    else if (!separator[0])
        std::strcpy(separator, ",");
    // Equal counts, including none of either, keep the qualifier the caller passed in.
    if (doubleQuotes > apostrophes)
        std::strcpy(qualifier, "\"");
    else if (doubleQuotes < apostrophes)
        std::strcpy(qualifier, "'");

    // One matching word may well come from a data row, so at least two groups are needed to
    // believe in a header. The separator and qualifier have already been written by now, so the
    // error result speaks only of the field types.
    if (bestScore < 2)
        return QX_ERROR;
    CsvHeaderNotes notes;
    const char* rest = header.c_str();
    char cell[CSVIMPORT_HEADER_CELL + 1];
    for (int i = 0; fieldTypes && i < IMPORT_COLUMNS_MAX; ++i)
    {
        // The header is split with the separator and qualifier just guessed, so this has to come
        // after both are settled.
        const int used = qxStringToken_getCSVA(cell, rest, " ", " ", nullptr, separator, "\n", qualifier,
                                               CSVIMPORT_HEADER_CELL);
        if (used <= 0)
            break;
        rest += used;
        const int type = cell[0] ? csvGuessFieldType(cell, notes) : -1;
        // A heading that is not recognised leaves the type already stored for that column, and the
        // following columns keep their own positions.
        if (type >= 0)
            fieldTypes[i] = type;
    }
    return QX_SUCCESS;
}

int fileCSV_importReadCSVFile(QXLIB_SYMBOLOGYFEATURE* forest, const MSWChar* path, int columns,
                              const char* separatorText, const char* qualifierText, const char* skipCharsText,
                              const char* commentText, int skipLines, const int* fieldTypes, const int* widths,
                              UInt32 initialFlags, int rangesWildcardLevel, const char* encoding)
{
    if (!path || !path[0])
        return QX_ERROR;
    // The place for the paste is read once before the file and used only at the end, after all
    // rows have been read.
    const int targetId = fileImport_getTargetId();
    char separator[FILECSV_SETTING_MAX], qualifier[FILECSV_SETTING_MAX], comment[FILECSV_SETTING_MAX];
    fileCSV_getSeparator(separator, separatorText ? separatorText : "");
    fileCSV_getTextQualifier(qualifier, qualifierText ? qualifierText : "");
    fileCSV_getCommentSymbols(comment, commentText ? commentText : "");
    const char* skipChars = skipCharsText ? skipCharsText : "";
    // Fixed width needs both an empty separator and a list of widths. With an empty separator and
    // no widths, the lines go through the ordinary cell reader.
    const bool  fixedWidth = !separator[0] && widths;
    // The count limits every index into the type and width lists, so it may not exceed the size
    // those arrays have.
    columns = std::clamp(columns, 0, IMPORT_COLUMNS_MAX);

    const bool               utf8 = encoding && std::strcmp(encoding, "UTF-8") == 0;
    std::vector<FileCSVLine> fileLines;
    if (!fileCSV_readLines(path, utf8, fileLines))
    {
        errorMsg_logMessageV(-97, 3, true, TEXT("Couldn't find CSV file:\n '%") QX_PRI_W TEXT("'"), path);
        return QX_ERROR;
    }
    CsvTree tree(path);
    if (!tree.root())
        return QX_ERROR;
    // Held within the number of lines read: skipping 10 lines of a file with 4 starts at 4, which
    // leaves no records.
    const size_t   first = size_t(std::clamp(skipLines, 0, int(fileLines.size())));
    FileCSVRecords records(fileLines, first, comment, qualifier[0], fixedWidth ? "" : separator, skipChars);
    CsvRefusals    refusals(path);
    std::string    line, cell, piece, lastCell, quoted;
    int            lineNumber = 0;

    const CsvColumnNotes notes = csvNoteColumns(fieldTypes, columns);
    // Both columns are needed before the tree can be built from ids. With only one of them, rows
    // are placed by their order in the file, under the current group.
    const bool           idMode = notes.id && notes.parent;
    auto typeOf = [fieldTypes](int i) { return fieldTypes ? fieldTypes[i] : int(FILECSV_FIELD_Ignore); };
    /* the working settings are large: one record for the whole file */
    auto     settings = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    auto     record = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // The current group, the cascade path and the two ids live outside the row loop, so each row
    // starts with what the rows before it left in them. Only the settings and flags start afresh.
    Feature* currentGroup = tree.root();
    char     cascadePath[FILECSV_CASCADE_MAX] = "";
    int      id = 0, parentId = 0;

    /* blanks around a cell, but never the separator itself: a tab separator keeps its
       empty cells */
    std::string blanks;
    for (char c : {' ', '\t'})
        if (!std::strchr(separator, c) || fixedWidth)
            blanks += c;
    bool anything = false;   /* a feature or group was made */

    const char* refused = nullptr;
    while (records.next(line, lineNumber, refused))
    {
        if (refused)
        {
            refusals.add(lineNumber, refused);
            continue;
        }
        // The same record serves every row, so it has to be cleared first; otherwise an empty cell
        // would inherit the value of the row before.
        std::memset(settings.get(), 0, sizeof *settings);
        settings->iType = QXFEATURE_TYPE_Linear;
        /* the user's key-in statements after the generated ones, as a new feature has them */
        settings->iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        UInt32 flags = initialFlags;
        bool   flagsRead = false;
        bool   defaultMatchTypes = true;
        int    values = 0;
        lastCell.clear();
        const char* badCell = nullptr;
        std::string tooLongWhy;

        /* each cell whole: a long key-in keeps what the cell reader allows it */
        cell.assign(line.size() + 1, '\0');
        const char* rest = line.c_str();
        for (int i = 0; i < columns && *rest && !badCell; ++i)
        {
            bool qualified = false;
            if (fixedWidth)
            {
                // A column takes one character less than its stored width: a width of 9 reads 8
                // characters. Widths of 1 or less read none and give an empty cell, and the last
                // column stops at the end of the line.
                const size_t count = std::min(std::strlen(rest), size_t(std::max(widths[i] - 1, 0)));
                piece.assign(rest, count);
                qxStringToken_getCSVA(cell.data(), piece.c_str(), " \t", " \t", skipChars, nullptr, nullptr,
                                      qualifier, 0);
                rest += count;
            }
            else if (const size_t used = csvQuotedCell(rest, qualifier[0], separator, skipChars, quoted))
            {
                // This always fits: the cell buffer has the length of the line plus one, and
                // unquoting only makes a text shorter.
                std::memcpy(cell.data(), quoted.c_str(), quoted.size() + 1);
                rest += used;
                qualified = true;
            }
            else
                rest += qxStringToken_getCSVA(cell.data(), rest, blanks.c_str(), blanks.c_str(), skipChars, separator,
                                              nullptr, qualifier, 0);
            lastCell.assign(cell.c_str(), strnlen(cell.c_str(), CSVIMPORT_LAST_CELL));
            // Checked before the value is stored. The first bad cell ends the row, so a refused
            // row is reported once, with its first reason.
            if ((badCell = fileCSV_cellRefusal(typeOf(i), cell.c_str())) != nullptr)
                break;
            // An empty cell in the flags column does not count as read, so such a row is still
            // classified by its other cells.
            flagsRead = flagsRead || (typeOf(i) == FILECSV_FIELD_FeatureFlags && cell[0]);
            bool tooLong = false;
            // Counts the cells that gave a value, which later decides between feature and group.
            // The negated notes tell the reader which type and range columns the file lacks.
            if (fileCSV_importReadAttributeExt(settings.get(), typeOf(i), cell.c_str(), cascadePath, &currentGroup,
                                               &flags, !notes.type, &id, &parentId, &defaultMatchTypes,
                                               rangesWildcardLevel, !notes.levelRange, !notes.colourRange,
                                               !notes.weightRange, !notes.styleRange, !notes.textStyleRange,
                                               !notes.dimStyleRange, !notes.fontRange, qualified, &tooLong))
                ++values;
            if (tooLong)
            {
                /* the row goes whole or not at all: a feature holding a cut text differs
                   from the file's */
                char name[FILECSV_FIELD_NAME_MAX] = "";
                fileCSV_getFieldName(name, typeOf(i));
                tooLongWhy = "column " + std::to_string(i + 1) + " (" + name + ") longer than its field holds";
                // The pointer refers to the string's own buffer, which is why that string is
                // declared outside the cell loop: it has to last until the refusal below is added.
                badCell    = tooLongWhy.c_str();
            }
        }
        if (badCell)
        {
            refusals.add(lineNumber, badCell);
            continue;
        }

        featureDefine_featureFromDialog(record.get(), settings.get());
        QXLIB_SYMBOLOGYDIALOG& made = record->dialog;
        const bool             noName = !made.cNameA[0];
        // The defaults depend on what the row left open, so they are set only after all its cells
        // have been read, and the missing name and key-in are passed along.
        feature_setDefaultOptions(record.get(), true, noName, false, !made.cKeyinA[0], false, defaultMatchTypes);
        if (noName)
            flags |= QXFEATURE_FLAG_AutoNamed;

        bool asGroup = false;
        // A row that gave neither a value nor a name is passed over silently; it is not counted as
        // refused.
        if (values == 0 && noName)
            continue;
        if (flagsRead)
        {
            /* the flag word read says what the row is, whatever cells it has */
            asGroup = (flags & QXFEATURE_FLAG_Group) != 0;
            // The group bit is taken out here and put back only by the calls that add a group, so
            // one word of flags serves both branches.
            flags &= ~UInt32(QXFEATURE_FLAG_Group);
        }
        else if (values == 1 && notes.name && noName && !lastCell.empty() && typeOf(0) != FILECSV_FIELD_FeatureName)
        {
            /* a lone value beside an empty name column names a group */
            csvSetField(made.cNameA, lastCell.c_str());
            // The row now has a name from its cell, so it must not be marked as automatically
            // named. The text comes from the last cell read, so a lone value followed by a further
            // empty cell does not make a group.
            flags &= ~UInt32(QXFEATURE_FLAG_AutoNamed);
            asGroup = true;
        }
        else
            asGroup = values == 0;

        // Two separate results: a null node alone is no failure, because a group row with a
        // cascade path adds nothing here. Only a failed attempt to add clears the flag and refuses
        // the row.
        Feature* node = nullptr;
        bool     added = true;
        if (!asGroup)
        {
            // In id mode the parent comes from the id read, whatever the order of groups in the
            // file; otherwise the feature goes under the group met last.
            node = tree.add(made, idMode ? tree.parentById(parentId) : currentGroup, flags);
            added = node != nullptr;
            if (node && idMode)
                tree.takeId(node, id, path, lineNumber);
        }
        else if (idMode && id == 0)
        {
            // The root stands in as the node, so the row counts as something made and the root
            // becomes the current group if it is one.
            tree.renameRoot(made);
            node = tree.root();
        }
        else if (idMode)
        {
            node = tree.add(made, tree.parentById(parentId), flags | QXFEATURE_FLAG_Group);
            added = node != nullptr;
            if (node)
                tree.takeId(node, id, path, lineNumber);
        }
        else if (!cascadePath[0])   /* else the line's cascade cells made the last feature a group */
        {
            node = tree.add(made, tree.root(), flags | QXFEATURE_FLAG_Group);
            added = node != nullptr;
        }
        if (!added)
            refusals.add(lineNumber, "not added (out of memory)");
        anything = anything || node;
        // The rows that follow go below this group until another one appears. In id mode this has
        // no effect on where a row is placed.
        if (node && feature_isGroup(node))
            currentGroup = node;
    }
    // The forest changes only here, after the last row, and takes the whole tree in one step.
    // Refused rows do not hold back the good ones; they are reported afterwards.
    tree.pasteInto(forest, targetId);
    refusals.report();
    /* a file of which nothing was imported is no success, whatever its rows were */
    return anything ? QX_SUCCESS : QX_ERROR;
}

int fileCSV_importCSV(DICTIONARY_SETTINGS* settings, const MSWChar* path, bool guess)
{
    if (!settings || !path)
        return QX_ERROR;
    // A preview that is already open is reused, so a second import does not open another dialog.
    MSDialog* preview = mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr);
    if (!preview)
        preview = mdlDialog_open(0, FILECSV_DIALOGID_Preview);
    if (!preview)
        return QX_ERROR;
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = settings->dialog.importDialog;
    if (guess)
    {
        char separator[FILECSV_SETTING_MAX], qualifier[FILECSV_SETTING_MAX], text[FILECSV_SETTING_MAX];
        // The stored fields are read as strings next, so each is given a terminator in case it is
        // filled to its last character.
        s.cSeparatorA[sizeof s.cSeparatorA - 1] = 0;
        s.cTextQualifierA[sizeof s.cTextQualifierA - 1] = 0;
        fileCSV_getSeparator(separator, s.cSeparatorA);
        fileCSV_getTextQualifier(qualifier, s.cTextQualifierA);
        // The result is ignored on purpose of use: without a header the separator and qualifier
        // are still valid, and the field types then stay as stored. Types found in the header go
        // directly into the settings.
        fileCSV_guessFormat(path, separator, qualifier, s.cSkipCharsA, s.cCommentSymbolsA, s.iFieldTypesA,
                            s.iColWidthsA);
        // The settings hold names such as "{Tab}" while the guess works with the characters
        // themselves, so the values are turned into characters before the guess and back into
        // names after it.
        fileCSV_setSeparator(text, separator);
        csvSetField(s.cSeparatorA, text);
        fileCSV_setTextQualifier(text, qualifier);
        csvSetField(s.cTextQualifierA, text);
    }
    fileCSV_importPreview(preview, path, s.cSeparatorA, s.cTextQualifierA, s.cSkipCharsA, s.cCommentSymbolsA,
                          csvWholeNumber(s.dSkipLines, 0, INT_MAX), s.iFieldTypesA, s.iColWidthsA, s.wildcardLevel,
                          s.cCharEncodingA);
    // Filling the preview imports nothing, and every path through this function returns QX_ERROR,
    // so a caller cannot tell from the result whether the preview was shown. Rows reach the forest
    // through fileCSV_importRun.
    return QX_ERROR;
}

int fileCSV_importCommand(const MSWChar* argument)
{
    /* a read-only editor (a table another user holds) imports nothing and marks nothing */
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    MSWChar   path[MAXFILELENGTH];
    const int status = csvChoosePath(path, argument);
    if (status != QX_SUCCESS)
        return status;
    if (fileImport_rememberFile(&gSettings, path) != QX_SUCCESS)
        return QX_ERROR;
    conform_initialise(nullptr);

    // The file is opened and closed again only to find out early whether it can be read, so a
    // locked file gives a clear message before the presets are changed or the preview opens.
    QXTextFile test;
    if (qxTextFile_open(&test, csvTPath(path).c_str(), QXTEXTFILE_READ) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 4, true,
                             TEXT("ERROR: Couldn't open %") QX_PRI_T TEXT(" file:\n '%") QX_PRI_W
                                 TEXT("'\n\nPlease make sure this file is not currently open in Microsoft Excel or ")
                                     TEXT("any other program that may put an exclusive lock on the file."),
                             TEXT("Ascii Text/CSV"), path);
        return QX_ERROR;
    }
    qxTextFile_close(&test);
    // The presets have to come before the guess, which starts from the stored separator and
    // qualifier and keeps them where the lines do not decide.
    csvSetPresets(gSettings.dialog.importDialog, path);
    return fileCSV_importCSV(&gSettings, path, true);
}

int fileCSV_importRun(const MSWChar* argument)
{
    MSDialog* preview = mdlDialog_find(FILECSV_DIALOGID_Preview, nullptr);
    int       status = QX_ERROR;
    // Nothing is read without an open preview, since that dialog belongs to the settings used
    // here. The login and edit rights are checked again, as they may have changed since the
    // preview was opened.
    if (preview && loginDialog_loggedIn() && tools_allowFeatureEdit())
    {
        const std::wstring given = csvTrimmed(argument);
        // The path may point into the trimmed string, which therefore has to stay in scope until
        // the import has returned. An empty argument means the file remembered in the settings.
        const MSWChar*     path = given.empty() ? gSettings.lastImportFile : given.c_str();
        /* taken before reading: the refill after the import may drop the list's selection */
        Feature* selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
        const DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
        status = fileCSV_importReadCSVFile(gSettings.featureForest, path,
                                           csvWholeNumber(s.dNumColumns, 0, IMPORT_COLUMNS_MAX), s.cSeparatorA,
                                           s.cTextQualifierA, s.cSkipCharsA, s.cCommentSymbolsA,
                                           csvWholeNumber(s.dSkipLines, 0, INT_MAX), s.iFieldTypesA, s.iColWidthsA, 0,
                                           s.wildcardLevel, s.cCharEncodingA);
        // A failed import leaves the table unmarked and the list as it was. After a success, the
        // selected feature tells which table was modified; with no selection the forest itself is
        // passed.
        if (status == QX_SUCCESS)
        {
            featureTable_initialise();
            featureTable_setModifiedByFeature(gSettings.tableList, selected ? selected : gSettings.featureForest,
                                              true);
            conform_initialise(nullptr);
        }
    }
    // The preview is closed after a failure as well, including when the user may not edit, so a
    // new attempt has to open it again.
    if (preview)
        mdlDialog_closeCommandQueue(preview);
    return status;
}
