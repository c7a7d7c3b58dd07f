/* Report job files and key-in command files. */
#include "repFile.h"
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comLog.h"
#include "conformOptions.h"
#include "errorMsg.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxTime.h"
#include "winCrt.h"
#include "reportDialog.h"
#include "reportFile.h"
#include "reportNames.h"
#include "reportXml.h"
#include "standard.h"
#include "users.h"

namespace {

/* ---- text at the file's boundary: the job's bytes are Windows-1252 ---- */

std::wstring repFileWide(const char* bytes, size_t size)
{
    // One byte gives one wide character, and the extra element keeps a zero behind a field that
    // fills its array. The result ends at the first zero, so the padding of a fixed-width setting
    // does not get into the text.
    std::vector<WChar> wide(size + 1, 0);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), bytes, size);
    return wide.data();
}
// The size passed includes the string's closing zero, so an empty string still hands over one
// byte.
std::wstring repFileWide(const std::string& bytes) { return repFileWide(bytes.c_str(), bytes.size() + 1); }
#define REPFILE_WIDE(field) repFileWide(field, sizeof field)

// The narrow form of a text as the job file stores it, one byte per character. A character outside
// the code page does not survive this, which is why repFileRowRefusal converts there and back and
// compares before a row is written.
std::string repFileBytes(const std::wstring& text)
{
    std::vector<char> bytes(text.size() + 1, 0);
    qxData_wideToCp1252Field(bytes.data(), bytes.size(), text.c_str());
    return bytes.data();
}

// The vector owns the text, so a pointer from data() is good only while the vector lives. Called
// on the returned temporary, that is until the end of the full expression, long enough for an
// argument of a call but not for a pointer kept in a variable.
std::vector<TChar> repFileTText(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

// A null text counts as an empty one, so callers can pass configuration pointers and row texts
// without a test of their own.
std::wstring repFileWideOfT(const TChar* text)
{
    if (!text)
        return L"";
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

/* A field receives the value whole: at most its width minus one characters, and at most
   max; false, the field unchanged, for a longer value (a cut one would be another). */
bool repFileSetField(char* field, size_t size, const std::string& value, size_t max)
{
    // One byte of the field is kept for the closing zero: a 256-byte field with a max of 511 takes
    // at most 255 characters. size must be at least 1, as size - 1 would wrap around for zero.
    if (value.size() > std::min(max, size - 1))
        return false;
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = 0;
    return true;
}
// Taking the array by reference gives the field's real size and refuses a plain pointer at compile
// time. Where a caller ignores the result, a value that is too long leaves the field with its
// former text.
template <size_t N> bool repFileCopy(char (&field)[N], const std::string& value, size_t max = N - 1)
{
    return repFileSetField(field, N, value, max);
}

/* The longest design or reference name and level text a row of a job or list keeps. */
constexpr size_t kRepFileNameMax = 255, kRepFileLevelsMax = 511;

// Formats into a buffer that grows until the text fits, so a message may hold a path or a table
// list of whatever length.
std::wstring repFileFormat(const wchar_t* format, va_list args)
{
    std::vector<wchar_t> text(1024);
    for (;;)
    {
        // A va_list is used up by the call that reads it, so each try works on its own copy and
        // args stays fresh for the next one.
        va_list again;
        va_copy(again, args);
        int n = std::vswprintf(text.data(), text.size(), format, again);
        va_end(again);
        // vswprintf gives a negative result, not the length it needed, when the buffer is too
        // small. The size therefore just goes up fourfold, from 1024 to 4096 to 16384, until a try
        // succeeds.
        if (n >= 0 && size_t(n) < text.size())
            return text.data();
        text.resize(text.size() * 4);
    }
}

/* A message to the user: a box in a graphical run, the message log otherwise. */
void repFileTell(int icon, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = repFileFormat(format, args);
    va_end(args);
    errorMsg_logMessage(repFileTText(text).data(), MSGBOX_OK_97, icon, true);
}

/* A yes/no question of a graphical run. */
bool repFileAsk(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = repFileFormat(format, args);
    va_end(args);
    return errorMsg_logMessage(repFileTText(text).data(), MSGBOX_YESNO_121, MSGBOX_ICON_QUESTION, true) ==
           ACTIONBUTTON_YES;
}

/* A line of the general log: in its open section, else appended to its file. */
void repFileLog(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = repFileFormat(format, args);
    va_end(args);
    std::vector<TChar> t = repFileTText(text);
    // The finished text goes in as an argument of "%s" and not as the format, so a percent sign in
    // a path or key-in is printed as it is. A zero result means the line was taken, and the file
    // below is not touched.
    if (comLog_message(true, 0, TEXT("%s"), t.data()) == 0)
        return;
    FILE* log = comLog_openLogFile(0, nullptr);
    comLog_print(log, TEXT("%s\n"), t.data());
    comLog_closeLogFile(&log);
}

// Marks the split that runs through the steps applying a job: a graphical run asks the user before
// it switches a standard, attaches a datasource or loads tables, while this kind of run reports
// the step and goes ahead.
bool repFileNonGraphical() { return !gSettings.graphicsMode; }

/* ---- paths ---- */

/* The first blank-separated token, a quoted one whole, quotes removed, at most 255. */
std::wstring repFileFirstToken(const MSWChar* argument)
{
    // Given "C:\my jobs\a.repjob" in quotes and then more words, the result is C:\my
    // jobs\a.repjob. A null argument, or one of blanks alone, gives an empty text, which
    // repFileResolvePath takes as the sign to ask the user.
    std::wstring text = argument ? argument : L"";
    size_t at = text.find_first_not_of(L" \t");
    if (at == std::wstring::npos)
        return L"";
    std::wstring token;
    if (text[at] == L'"')
    {
        // Without a closing quote the token runs to the end of the argument.
        size_t end = text.find(L'"', at + 1);
        token = text.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1);
    }
    else
        token = text.substr(at, text.find_first_of(L" \t", at) - at);
    // A token that does not begin with a quote can still hold some further on, so the removal runs
    // over both kinds.
    std::wstring unquoted;
    for (wchar_t c : token)
        if (c != L'"')
            unquoted += c;
    return unquoted.substr(0, 255);
}

// The extension alone decides, in upper or lower case. Reading uses it to choose between key lines
// and the plain "file,levels" list, and saving refuses a path that fails this test.
bool repFileIsJob(const std::wstring& path)
{
    WChar extension[MAXEXTENSIONLENGTH] = L"";
    mdlFile_parseName(path.c_str(), nullptr, nullptr, nullptr, extension);
    return _wcsicmp(extension, REPFILE_EXTENSION) == 0;
}

/* The argument's path, or the user's choice (its status on a cancel). */
int repFileResolvePath(std::wstring* path, const MSWChar* argument, const wchar_t* title, const wchar_t* proposed)
{
    *path = repFileFirstToken(argument);
    // A path given as an argument is used without opening the file dialog, so a run from a command
    // line is not held up by it.
    if (!path->empty())
        return QX_SUCCESS;
    // The array starts as zeros and the copy stops one short of its end, so a proposed name that
    // is too long is cut but still terminated.
    WChar chosen[MAXFILELENGTH] = L"";
    if (proposed)
        std::wcsncpy(chosen, proposed, MAXFILELENGTH - 1);
    FileOpenParams params{};
    params.defaultFile = L"*.repjob";
    params.defaultFilter = L"*.repjob";
    params.filterList = L"*.repjob, Quillmarsh Report Job [*.repjob]";
    params.title = title;
    const int status = qxDialog_requestSingleFileExt(chosen, &params);
    // The dialog's own status goes back to the caller, which returns it without a message, so a
    // cancel stays silent.
    if (status != QX_SUCCESS)
        return status;
    *path = chosen;
    return QX_SUCCESS;
}

/* ---- lines ---- */

const char* const kRepFileBlanks = " \t";

// Takes the characters of drop off both ends and leaves those inside alone. A text made up of
// nothing else gives an empty string; past that test the search from the end is bound to find a
// character.
std::string repFileTrim(const std::string& text, const char* drop)
{
    size_t first = text.find_first_not_of(drop);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(drop) - first + 1);
}

// Only the first character counts: "0", "00" and "0.5" switch a table off, while "1", "no" or a
// column name switch it on. An empty value is not a zero.
bool repFileBeginsWithZero(const std::string& value) { return !value.empty() && value[0] == '0'; }
// Leading digits are read and the rest is ignored, so "12 mm" gives 12, and a value without a
// number gives 0.
Int32 repFileNumber(const std::string& value) { return Int32(std::strtol(value.c_str(), nullptr, 10)); }

/* Reads the file's lines as Windows-1252 bytes whatever its encoding, whole, without the
   line end (CR LF as well as LF). */
class RepFileReader
{
public:
    explicit RepFileReader(const std::wstring& path)
    {
        opened = qxTextFile_open(&file, repFileTText(path).data(), QXTEXTFILE_READ) == 0;
    }
    ~RepFileReader()
    {
        if (opened)
            qxTextFile_close(&file);
    }
    bool isOpen() const { return opened; }
    bool next(std::string* line)
    {
        if (!opened)
            return false;
        // A file in one of the Unicode encodings is decoded to text and then narrowed to
        // Windows-1252. Every other file hands over its bytes unconverted, so both ways give the
        // parser the same kind of string.
        if (file.readFlags & (QXTEXTFILE_UTF8 | QXTEXTFILE_UTF16 | QXTEXTFILE_UTF32))
        {
            TChar* text = nullptr;
            // End of file and a read error look the same to the caller: both end the loop. The
            // text is freed only after a successful read.
            if (qxTextFile_getTStringP(&file, &text) != 0)
                return false;
            *line = repFileBytes(repFileWideOfT(text));
            qxTextFile_freeTString(&text);
        }
        else
        {
            char* bytes = nullptr;
            if (qxTextFile_getAStringP(&file, &bytes) != 0)
                return false;
            *line = bytes;
            qxTextFile_freeAString(&bytes);
        }
        while (!line->empty() && (line->back() == '\r' || line->back() == '\n'))
            line->pop_back();
        return true;
    }

    /* The line as the host reads text (key-in files are the host's text). */
    bool nextText(std::wstring* line)
    {
        // Testing opened first keeps the read away from a file that was never opened. Unlike next,
        // this way does not narrow to Windows-1252, so characters outside that code page reach the
        // key-in.
        TChar* text = nullptr;
        if (!opened || qxTextFile_getTStringP(&file, &text) != 0)
            return false;
        *line = repFileWideOfT(text);
        qxTextFile_freeTString(&text);
        while (!line->empty() && (line->back() == L'\r' || line->back() == L'\n'))
            line->pop_back();
        return true;
    }

private:
    QXTextFile file{};
    bool       opened = false;
};

/* ---- the key table ---- */

enum RepFileKeyKind
{
    kIgnored,       /* recognised, sets nothing */
    kText,          /* copied */
    kUserText,      /* copied in a non-graphical run only (the current user's profile) */
    kOutputDir,     /* copied, and its output switched on */
    kTableFlag,     /* on unless the value begins with '0'; the value kept as column text */
    kNumber,        /* decimal number */
    kFlag,          /* non-zero number = 1 */
    kSpecial,       /* handled by name */
};

// The kind says which pointers an entry must have: repFileApplyKey and repFileSettings follow text
// or number without a null test. A new kText key needs a field, a new kNumber key a number, and a
// kSpecial key a branch by its name in both functions.
struct RepFileKey
{
    const char*     name;
    RepFileKeyKind  kind;
    char*           text;      /* kText, kUserText, kOutputDir, kTableFlag (the column text) */
    size_t          textSize;
    size_t          max;       /* characters a read keeps */
    Int32*          number;    /* kNumber, kFlag, kOutputDir and kTableFlag's switch */
    UInt32          rights;    /* kUserText: written when the current user has one of these */
};

// Fills the six members after name in the order RepFileKey declares them. The field has to be an
// array, since sizeof a pointer would give the wrong width.
#define REPFILE_TEXT(kind, field, max, number, rights) kind, field, sizeof field, max, number, rights

/* The keys in the order written. Built on each use: the fields live in gSettings. */
std::vector<RepFileKey> repFileKeys()
{
    // The table holds pointers into gSettings, not copies, so a value applied through it changes
    // the live settings at once. Reading finds a key by name, which makes the order here matter to
    // the written file only.
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    UserProfile&                u = gSettings.currentUser;
    DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
    return {
        {"JobName", kIgnored, nullptr, 0, 0, nullptr, 0},
        {"ReportName", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"UserName", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"TargetCell", REPFILE_TEXT(kUserText, u.cCertifyMarkerCellA, 511, nullptr, USERS_RIGHT_PlaceCertifyMarkers)},
        {"WaterMarkCell", REPFILE_TEXT(kUserText, u.cWatermarkCellA, 511, nullptr, USERS_RIGHT_Certify)},
        {"WaterMarkCellLibrary", REPFILE_TEXT(kUserText, u.cWatermarkCellLibA, 255, nullptr,
                                              USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify)},
        {"SigTargetCell",
         REPFILE_TEXT(kUserText, u.cSignatureMarkerCellA, 511, nullptr, USERS_RIGHT_PlaceSignatureMarkers)},
        {"SignatureCell", REPFILE_TEXT(kUserText, u.cSignatureCellA, 511, nullptr, USERS_RIGHT_Sign)},
        {"SignatureCellLibrary", REPFILE_TEXT(kUserText, u.cSignatureCellLibA, 255, nullptr,
                                              USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign)},
        {"StandardName", REPFILE_TEXT(kText, gSettings.reportJob.cStandardNameA, 255, nullptr, 0)},
        {"FeatureTables", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"FeatureDatasource", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"FeatureDiscipline", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"ReportDatasource", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"ReportDiscipline", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"TextOutputDir", REPFILE_TEXT(kOutputDir, r.file.cTXTDirA, 255, &r.file.iOutputText, 0)},
        {"CSVOutputDir", REPFILE_TEXT(kOutputDir, r.file.cCSVDirA, 255, &r.file.iOutputCSV, 0)},
        {"XMLOutputDir", REPFILE_TEXT(kOutputDir, r.file.cXMLDirA, 255, &r.file.iOutputXML, 0)},
        {"OutputColumnNames", kSpecial, nullptr, 0, 0, &r.file.iOutputColumnNames, 0},
        {"ReportAllErrors", REPFILE_TEXT(kTableFlag, r.dbColumns.cAllErrorsA, 255, &r.iAllErrors, 0)},
        {"ReportErrorSummary", REPFILE_TEXT(kTableFlag, r.dbColumns.cErrorSummaryA, 255, &r.iErrorSummary, 0)},
        {"ReportFeatureSummary", REPFILE_TEXT(kTableFlag, r.dbColumns.cFeatureSummaryA, 255, &r.iFeatureSummary, 0)},
        {"ReportWatermarks", REPFILE_TEXT(kTableFlag, r.dbColumns.cWatermarksA, 255, &r.iWaterMarks, 0)},
        {"SQLInfoTable", REPFILE_TEXT(kText, r.sqlQuery.cInfoA, 511, nullptr, 0)},
        {"SQLDesignFiles", REPFILE_TEXT(kText, r.sqlQuery.cDesignA, 511, nullptr, 0)},
        {"SQLAllErrors", REPFILE_TEXT(kText, r.sqlQuery.cAllErrorsA, 511, nullptr, 0)},
        {"SQLErrorSummary", REPFILE_TEXT(kText, r.sqlQuery.cErrorSummaryA, 511, nullptr, 0)},
        {"SQLFeatureSummary", REPFILE_TEXT(kText, r.sqlQuery.cFeatureSummaryA, 511, nullptr, 0)},
        {"SQLWatermarks", REPFILE_TEXT(kText, r.sqlQuery.cWatermarksA, 511, nullptr, 0)},
        {"SQLSearchReplace", REPFILE_TEXT(kText, r.sqlQuery.cSearchReplaceA, 511, nullptr, 0)},
        {"SQLMatchList", REPFILE_TEXT(kText, r.sqlQuery.cMatchListA, 511, nullptr, 0)},
        {"SQLMatchSummary", REPFILE_TEXT(kText, r.sqlQuery.cMatchSummaryA, 511, nullptr, 0)},
        {"ScanType", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"OverrideBranding", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"AllowRanges", kNumber, nullptr, 0, 0, &c.scanType.iAllowRanges, 0},
        {"ClipByFence", kNumber, nullptr, 0, 0, &c.iClipFence, 0},
        {"UseRefAttachScale", kNumber, nullptr, 0, 0, &r.iScaleReference, 0},
        {"UseRefClipping", kNumber, nullptr, 0, 0, &r.iClipReference, 0},
        {"AllowRefDuplicates", kNumber, nullptr, 0, 0, &r.iAllowDuplicates, 0},
        {"ApplyGlobalScale", kFlag, nullptr, 0, 0, &gSettings.reportJob.iApplyDefaultScale, 0},
        {"DefaultGlobalScale", kSpecial, nullptr, 0, 0, nullptr, 0},
        {"UpdateWatermarks", kNumber, nullptr, 0, 0, &r.watermarkOpts.iReplaceWaterMark, 0},
        {"CertifyRefFiles", kNumber, nullptr, 0, 0, &r.watermarkOpts.iCertifyRefFiles, 0},
        {"CertifyGfxSettings", kNumber, nullptr, 0, 0, &r.watermarkOpts.iCertifyMetaData, 0},
        {"CertifyRasterImages", kNumber, nullptr, 0, 0, &r.watermarkOpts.iCertifyRasterRefs, 0},
        {"DefaultLevelMode", kNumber, nullptr, 0, 0, &c.iDefaultLevelMode, 0},
        {"AddAllModels", kSpecial, nullptr, 0, 0, &r.iAddAllModels, 0},
        {"AddUndisplayedRefs", kNumber, nullptr, 0, 0, &r.iAddUndisplayedRefs, 0},
        {"ClipByShape", kIgnored, nullptr, 0, 0, nullptr, 0},
        {"ShapeFeature", kIgnored, nullptr, 0, 0, nullptr, 0},
    };
}

/* ---- reading ---- */

struct RepFileBuiltinUser
{
    const char* name;
    // Also an index, into the flags of repFileReadUserName and into kRepFileUserKinds, so it has
    // to stay within 0 to 2.
    Int32       kind;
};
// Several names share one kind. As a save writes the name from kRepFileUserKinds, a job read with
// "Harrowfinch Certify" is saved with "API Certify".
const RepFileBuiltinUser kRepFileBuiltinUsers[] = {
    {"Harrowfinch Report", REPFILE_USER_REPORT}, {"API Report", REPFILE_USER_REPORT},
    {"Harrowfinch Certify", REPFILE_USER_CERTIFY}, {"API Certify", REPFILE_USER_CERTIFY},
    {"API Signing", REPFILE_USER_SIGNING},
};
// Indexed by the user kind, so the order must follow the values of the REPFILE_USER constants.
const char* const kRepFileUserKinds[] = {"API Report", "API Certify", "API Signing"};

// Matches the name against the built-in users without regard to case. An unknown name changes
// nothing and draws a warning; a known one sets the job's user kind, and in a non-graphical run
// may also become the current user.
void repFileReadUserName(const std::string& value)
{
    const RepFileBuiltinUser* user = nullptr;
    for (const RepFileBuiltinUser& u : kRepFileBuiltinUsers)
        if (_stricmp(u.name, value.c_str()) == 0)
            user = &u;
    if (!user)
    {
        repFileTell(MSGBOX_ICON_WARNING, L"Error: '%ls' is not a supported built-in UserName.",
                    repFileWide(value).c_str());
        return;
    }
    // Set before the run mode and the switch are looked at, so a graphical run, which leaves the
    // current user alone, still knows which UserName to write on a save.
    gSettings.reportJob.iUserKind = user->kind;
    if (!repFileNonGraphical())
        return;
    /* a built-in user logs in without a password: only where the installation allows it */
    bool allowed = false;
    // The switch must both be readable and be on. allowed starts as false, and a failed read
    // refuses too, so an installation that does not define it logs nobody in this way.
    if (qxConfig_getSwitch(TEXT("_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS"), &allowed) != 0 || !allowed)
    {
        repFileTell(MSGBOX_ICON_WARNING,
                    L"WARNING: Built-in batch user '%ls' ignored; set _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS to "
                    L"allow it.",
                    repFileWide(value).c_str());
        return;
    }
    repFileCopy(gSettings.currentUser.cFullNameA, value, 127);
    // The position in this array is the user kind: the pointers must stay in the order of the
    // REPFILE_USER constants, or a reporting job would get the rights flag of another kind.
    bool* flags[] = {&gSettings.jobUserReport, &gSettings.jobUserCertify, &gSettings.jobUserSigning};
    *flags[user->kind] = true;
}

// Replaces the whole selection with the words of a comma-separated list. Since all nine switches
// are cleared first, a type the job does not name ends up off, and a word that is not in the table
// is passed over. "Text & Dimensions, Cells" leaves iText, iDim and iCells at 1.
void repFileReadScanType(const std::string& value)
{
    DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
    Int32* all[] = {&t.iLinear, &t.iShape, &t.iText, &t.iCells, &t.iDim, &t.iTags, &t.iHatch, &t.iLeader, &t.iSolid};
    for (Int32* s : all)
        *s = 0;
    const struct
    {
        const char* word;
        Int32*      first;
        Int32*      second;
    } words[] = {
        {"Linear", &t.iLinear, nullptr}, {"Shapes", &t.iShape, nullptr},  {"Text", &t.iText, nullptr},
        {"Text & Dimensions", &t.iText, &t.iDim}, {"Cells", &t.iCells, nullptr}, {"Dimensions", &t.iDim, nullptr},
        {"Leaders", &t.iLeader, nullptr}, {"Hatches", &t.iHatch, nullptr}, {"Solids", &t.iSolid, nullptr},
        {"Tags", &t.iTags, nullptr},
    };
    size_t from = 0;
    // The test allows from to equal the length, where substr still works. A comma at the very end
    // thus gives one empty word, which matches nothing, and the loop then ends.
    while (from <= value.size())
    {
        size_t comma = value.find(',', from);
        const size_t length = comma == std::string::npos ? std::string::npos : comma - from;
        const std::string member = repFileTrim(value.substr(from, length), kRepFileBlanks);
        for (const auto& w : words)
            if (_stricmp(w.word, member.c_str()) == 0)
            {
                *w.first = 1;
                if (w.second)
                    *w.second = 1;
            }
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
}

/* What one job line names of the design-file list. */
struct RepFileRow
{
    // At most one of design and reference is filled by a line. With both empty the line named no
    // file, and repFileAddRow does nothing with it. The preset levels do not outlast a DGN or REF
    // line, which puts its own text there, or an empty one if it has no '?'.
    std::wstring design, reference, levels = L"<ALL>";
    Int64        attachId = 0;
};

/* "name ? levels": the name right-trimmed, the levels left-trimmed; no '?', no levels.
   False, with both empty, for a name or a level text longer than a row keeps. */
bool repFileSplitLevels(const std::string& value, std::wstring* name, std::wstring* levels)
{
    // The first '?' is the divider: "a.dgn, Default ? 1-5" gives the name "a.dgn, Default" and the
    // levels "1-5". A later '?' stays in the levels, which is why repFileRowRefusal tests the name
    // alone for one.
    const size_t mark = value.find('?');
    const std::string n = value.substr(0, mark);
    const size_t last = n.find_last_not_of(kRepFileBlanks);
    const std::string kept = n.substr(0, last == std::string::npos ? 0 : last + 1);
    std::string l;
    if (mark != std::string::npos)
    {
        const size_t first = value.find_first_not_of(kRepFileBlanks, mark + 1);
        l = first == std::string::npos ? "" : value.substr(first);
    }
    name->clear();
    levels->clear();
    // The lengths are compared while the texts are still bytes, one per character. Both outputs
    // were emptied before, so a refused line leaves no half-filled row.
    if (kept.size() > kRepFileNameMax || l.size() > kRepFileLevelsMax)
        return false;
    *name = repFileWide(kept);
    *levels = repFileWide(l);
    return true;
}

// What is carried through the reading of one file. The row is made new for each line, while the
// last attachment id lasts from one REF to the next.
struct RepFileReadState
{
    RepFileRow  row;
    Int64       lastAttachId = 0;   /* a REF without a numeric id keeps the previous one */
};

bool repFileReadRef(const std::string& value, RepFileReadState& state)
{
    std::string namePart = value;
    size_t comma = value.find(',');
    // Without a comma the whole value is the name, and -1 stands for the absent id.
    if (comma == std::string::npos)
        state.row.attachId = -1;
    else
    {
        std::string id = repFileTrim(value.substr(0, comma), kRepFileBlanks).substr(0, 31);
        /* -1 is written for a reference without an attachment id */
        const size_t sign = !id.empty() && id[0] == '-' ? 1 : 0;
        // Digits are required after the optional minus sign, so a lone "-" or an empty id is not
        // taken as a number. Without this test strtoll would turn such text into 0.
        bool digits = id.size() > sign && id.find_first_not_of("0123456789", sign) == std::string::npos;
        state.row.attachId = digits ? std::strtoll(id.c_str(), nullptr, 10) : state.lastAttachId;
        namePart = value.substr(comma + 1);
        size_t first = namePart.find_first_not_of(kRepFileBlanks);
        namePart = first == std::string::npos ? "" : namePart.substr(first);
    }
    // Remembered whatever its source, so after a REF without a comma the id carried on is -1.
    state.lastAttachId = state.row.attachId;
    return repFileSplitLevels(namePart, &state.row.reference, &state.row.levels);
}

/* The key's setting from its value; false, the setting unchanged, for a value longer
   than the setting keeps. */
bool repFileApplyKey(const RepFileKey& key, const std::string& value)
{
    // Takes one value into the settings. Kinds that need no more than their pointers are finished
    // in the switch, and kSpecial leaves it for the chain of names below. A false result makes the
    // caller list the line as too long; a value ignored on purpose returns true.
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    switch (key.kind)
    {
    case kIgnored:
        return true;
    case kUserText:
        // In a graphical run the user's own cells stay as they are. The line counts as read, so it
        // is not reported to the user as refused.
        if (!repFileNonGraphical())
            return true;
        [[fallthrough]];
    case kText:
        return repFileSetField(key.text, key.textSize, value, key.max);
    case kOutputDir:
        // The switch goes on only after the directory has been stored, so a refused path does not
        // start an output to an old directory. An empty directory line never gets here, as
        // repFileSplitKeyLine turns down empty values, and so it leaves the switch alone.
        if (!repFileSetField(key.text, key.textSize, value, key.max))
            return false;
        *key.number = 1;
        return true;
    case kTableFlag:
        // The text is stored first: if it does not fit, the switch keeps its value too, and the
        // two stay in step.
        if (!repFileSetField(key.text, key.textSize, value, key.max))
            return false;
        *key.number = repFileBeginsWithZero(value) ? 0 : 1;
        return true;
    case kNumber:
        *key.number = repFileNumber(value);
        return true;
    case kFlag:
        *key.number = repFileNumber(value) != 0;
        return true;
    case kSpecial:
        break;
    }
    const std::string name = key.name;
    if (name == "ReportName")
    {
        // Two fields receive this value, so the length is tested once before either is written;
        // otherwise one could take the new name while the other kept the old.
        if (value.size() > 255)
            return false;
        repFileCopy(r.cReportNameA, value, 255);
        repFileCopy(r.cUserReportNameA, value, 255);
    }
    else if (name == "UserName")
        repFileReadUserName(value);
    else if (name == "FeatureTables")
    {
        // Repeated lines add to the list: "A" and then "B,C" give "A,B,C". The joined list has to
        // fit as a whole, or the line is refused and the tables gathered so far remain.
        // repFile_readReportJobFile empties the field before the first line, so nothing is left of
        // an earlier job.
        std::string tables = job.cFeatureTablesA;
        tables += tables.empty() ? value : "," + value;
        return repFileCopy(job.cFeatureTablesA, tables);
    }
    else if (name == "FeatureDatasource" || name == "FeatureDiscipline")
    {
        // Both keys share one name field, and the kind is set only once the name is in. If a job
        // holds both, the later line decides name and kind together.
        if (!repFileCopy(job.cStoreNameA, value, 255))
            return false;
        job.iStoreKind = name == "FeatureDiscipline" ? STORAGE_MODE_DICTIONARY : STORAGE_MODE_DATABASE;
    }
    else if (name == "ReportDatasource" || name == "ReportDiscipline")
    {
        // Here too the name and its type change together: 1 for a discipline, 0 for a datasource,
        // which repFileSettleReportName later attaches if it is not active.
        if (!repFileCopy(r.cDatabaseNameA, value, 255))
            return false;
        r.iType = name == "ReportDiscipline" ? 1 : 0;
    }
    else if (name == "OutputColumnNames")
        r.file.iOutputColumnNames = repFileBeginsWithZero(value) ? 0 : 1;
    else if (name == "ScanType")
        repFileReadScanType(value);
    else if (name == "OverrideBranding")
    {
        // The value is taken only where the configuration permits overriding; elsewhere the line
        // is accepted without effect.
        if (gSettings.config.bBrandingOverride)
            r.biBrandingOverride = repFileNumber(value) != 0;
    }
    else if (name == "DefaultGlobalScale")
    {
        double scale = 0;
        // from_chars reads a decimal point whatever the locale is, so a job gives the same scale
        // on every machine. Text that is no number leaves the present scale in force, not 0.
        if (std::from_chars(value.data(), value.data() + value.size(), scale).ec == std::errc())
            gSettings.dialog.feature.dDefaultScale = scale;
    }
    else if (name == "AddAllModels")
    {
        // A negative mode is stored as 6; 0 and above are kept as read.
        Int32 mode = repFileNumber(value);
        r.iAddAllModels = mode < 0 ? 6 : mode;
    }
    return true;
}

/* A key line: key before the first '=', value after it, blanks trimmed and one pair of
   enclosing double quotes taken off (repFileKeyLine adds them to a value that begins or
   ends with a blank or a quote); false for a comment, a line without '=' and an empty
   key or value. */
bool repFileSplitKeyLine(const std::string& line, std::string* key, std::string* value)
{
    // Only a '#' in the first column marks a comment. The text of an indented one is still looked
    // at as a key line, though a key beginning with '#' matches no entry.
    if (line.empty() || line[0] == '#')
        return false;
    // The first '=' divides, so a value may hold more of them: a query with "where a = 1" in it
    // comes through whole.
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    *key = repFileTrim(line.substr(0, equals), kRepFileBlanks);
    *value = repFileTrim(line.substr(equals + 1), kRepFileBlanks);
    // The length test keeps a single quote from counting as both the opening and the closing one.
    // Only the outermost pair goes, so quotes that belong to the value remain.
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
        *value = value->substr(1, value->size() - 2);
    else if (*value == "\"")
        value->clear();
    return !key->empty() && !value->empty();
}

/* One line of a job, its key in key (empty for none); false, nothing taken from it, for
   a value longer than its setting or row keeps. */
bool repFileParseJobLine(const std::string& line, const std::vector<RepFileKey>& keys, RepFileReadState& state,
                         std::string* lineKey)
{
    // Sends one line to where it belongs: DGN and REF fill the row in state, any other known key
    // goes to repFileApplyKey. Comments and unknown keys return true, as there is nothing in them
    // to refuse, so a job with extra keys still loads.
    std::string key, value;
    lineKey->clear();
    if (!repFileSplitKeyLine(line, &key, &value))
        return true;
    *lineKey = key;
    // DGN and REF are tested before the table because they describe rows of the list and have no
    // entry among the settings.
    if (_stricmp(key.c_str(), "DGN") == 0)
        return repFileSplitLevels(value, &state.row.design, &state.row.levels);
    if (_stricmp(key.c_str(), "REF") == 0)
        return repFileReadRef(value, state);
    for (const RepFileKey& k : keys)
        if (_stricmp(k.name, key.c_str()) == 0)
            return repFileApplyKey(k, value);
    return true;
}

/* A plain list line: "file,levels"; false, no row, for a name or levels a row cannot keep. */
bool repFileParseListLine(const std::string& line, RepFileReadState& state)
{
    // "a.dgn,1-5" gives the design a.dgn and the levels 1-5; without a comma the levels are empty.
    // Nothing is trimmed, so blanks beside the comma stay. An empty line gives an empty design,
    // which repFileAddRow passes over.
    size_t comma = line.find(',');
    const std::string name = line.substr(0, comma), levels = comma == std::string::npos ? "" : line.substr(comma + 1);
    if (name.size() > kRepFileNameMax || levels.size() > kRepFileLevelsMax)
        return false;
    state.row.design = repFileWide(name);
    state.row.levels = repFileWide(levels);
    return true;
}

int repFileLastDesignRow(StringListP list)
{
    // Going backwards finds the last design row even when reference rows follow it. One job line
    // may name a directory and add several designs, and the references after it then go to the
    // last of them.
    for (int row = reportFile_numRows(list) - 1; row >= 0; --row)
    {
        Int64 kind = 0;
        if (reportFile_getRow(list, row, nullptr, nullptr, &kind, nullptr, nullptr) == QX_SUCCESS &&
            kind == REPORTFILE_ROW_DESIGN)
            return row;
    }
    return -1;
}

// The place in the list that the next line works on. masterRow is the design that takes the coming
// references, -1 for none; refCount starts again at each design, while designCount and missing run
// through the whole job.
struct RepFileListState
{
    StringListP  list = nullptr;
    int          masterRow = -1;
    int          refCount = 0;
    int          designCount = 0;
    std::wstring ignored, missing;
};

void repFileAddRow(const RepFileRow& row, RepFileListState& s)
{
    // A design row changes masterRow for the lines after it, and a reference row only uses it. The
    // order of the lines in the file is therefore what ties references to their design.
    if (!row.design.empty())
    {
        int first = -1;
        if (reportFile_addFileOrDirToStringList(s.list, row.design.c_str(), row.levels.c_str(), &first, s.masterRow,
                                                &s.designCount, s.ignored.empty() ? nullptr : s.ignored.c_str(),
                                                &s.missing) != QX_SUCCESS)
        {
            // Counted per job line that failed; repFile_readReportJobFile sets it back to zero
            // before the first line.
            ++gSettings.reportJob.iDesignsSkipped;
            /* a file that is there but is no design file was reported as such when it was added */
            wchar_t file[QXDGNFILE_FILENAME_SIZE + 1] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
            qxDgnFile_splitFileNameModelName(row.design.c_str(), file, model);
            mdlFile_unquoteString(file);
            if (_waccess(file, 0) == 0)
                repFileTell(MSGBOX_ICON_WARNING,
                            L"WARNING: '%ls' defined in Report Job file cannot be reported on. This design file will "
                            L"be skipped.",
                            file);
            else
                repFileTell(MSGBOX_ICON_WARNING,
                            L"WARNING: Couldn't locate design file: '%ls' defined in Report Job file. This design "
                            L"file will be skipped.",
                            row.design.c_str());
            /* its references have no master in the list */
            s.masterRow = -1;
            return;
        }
        s.masterRow = repFileLastDesignRow(s.list);
        s.refCount = 0;
        return;
    }
    // When references are gathered automatically, the REF lines of the job are left out of the
    // list.
    if (row.reference.empty() || gSettings.config.bReportAutoGetRefs)
        return;
    // This happens when a REF comes before the first DGN, and also after a design that was
    // skipped. It goes to the log, not to the user, who was already told about the skipped design.
    if (s.masterRow < 0)
    {
        repFileLog(L"Reference '%ls' of the report job has no design file above it; skipped.", row.reference.c_str());
        return;
    }
    reportFile_insertRefFile(s.list, s.masterRow, &s.refCount, false, nullptr, nullptr, row.levels.c_str(),
                             row.attachId, 0, row.reference.c_str());
}

/* ---- after the lines: standard, feature store and tables, built-in user, report name ---- */

int repFileApplyStandard()
{
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    // A job without a standard, or with the active one in whatever case, needs no switch and no
    // question.
    if (!job.cStandardNameA[0] || _stricmp(job.cStandardNameA, gSettings.login.cStandardA) == 0)
        return QX_SUCCESS;
    const std::wstring standard = REPFILE_WIDE(job.cStandardNameA);
    if (repFileNonGraphical())
        repFileTell(MSGBOX_ICON_INFORMATION, L"Report job is switching current standard to '%ls'.", standard.c_str());
    else if (!repFileAsk(L"This report job uses Standard '%ls'.\n\nDo you wish to switch to this standard?",
                         standard.c_str()))
        return QX_SUCCESS;
    standard_setActive(standard.c_str());
    return QX_SUCCESS;
}

// Makes the job's feature store the current one. It has to run before repFileApplyTables, which
// takes the datasource or discipline from the login fields set here.
int repFileApplyStore()
{
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    DICTIONARY_SETTINGS_FEATURE& feature = gSettings.dialog.feature;
    if (!job.cStoreNameA[0])
        return QX_SUCCESS;
    const std::wstring store = REPFILE_WIDE(job.cStoreNameA);
    if (job.iStoreKind == STORAGE_MODE_DICTIONARY)
    {
        login.Type = STORAGE_MODE_DICTIONARY;
        // Forgetting the last loaded list matters when the store changes: table names can be the
        // same in two stores, and repFileApplyTables would otherwise take the new store's tables
        // as already loaded.
        if (std::strcmp(login.Discipline, job.cStoreNameA) != 0)
        {
            repFileCopy(login.Discipline, job.cStoreNameA);
            feature.cLastShortNameListA[0] = 0;
        }
        return QX_SUCCESS;
    }
    // A datasource that is already active is not attached again, and the user is not asked about
    // it.
    if (qxDB_isDBActive(store.c_str()))
        return QX_SUCCESS;
    if (repFileNonGraphical())
        repFileTell(MSGBOX_ICON_INFORMATION, L"Attaching feature table datasource '%ls'", store.c_str());
    else if (!repFileAsk(L"This job uses feature tables from datasource '%ls'\n\nAttach it now?", store.c_str()))
        return QX_SUCCESS;
    // Cleared before the attach is tried, so the remembered list does not outlive the store it
    // came from, even if the connection fails.
    feature.cLastShortNameListA[0] = 0;
    login.Type = STORAGE_MODE_DATABASE;
    repFileCopy(login.cDatabaseNameA, job.cStoreNameA);
    const std::wstring searchPath = repFileWideOfT(gSettings.config.cFileDsnDirP);
    const int status = qxDB_attachDatabase(store.c_str(), searchPath.c_str());
    if (status != QX_SUCCESS)
        repFileTell(MSGBOX_ICON_WARNING, L"Connection to database '%ls' failed.", store.c_str());
    return status;
}

/* The table list as a question shows it: cut at a ',' to at most 48 characters. */
std::wstring repFileShownTables(const std::wstring& tables)
{
    if (tables.size() <= 48)
        return tables.substr(0, 63);
    // The search starts at position 48 and goes back, so the cut falls between two names: with
    // commas at 20 and 45 the text shows the first 45 characters and "...". Without a usable comma
    // it is cut hard at 48, which also covers a comma at position 0.
    size_t comma = tables.rfind(L',', 48);
    std::wstring cut = tables.substr(0, comma == std::wstring::npos || comma == 0 ? 48 : comma);
    return (cut + L"...").substr(0, 63);
}

// Loads the tables the job names from the store chosen before. A graphical run may skip this,
// because they are loaded already or because the user declines, and both count as success; a
// non-graphical run imports them each time.
int repFileApplyTables()
{
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    DICTIONARY_SETTINGS_FEATURE& feature = gSettings.dialog.feature;
    if (!job.cFeatureTablesA[0])
        return QX_SUCCESS;
    const std::wstring tables = REPFILE_WIDE(job.cFeatureTablesA);
    if (repFileNonGraphical())
        repFileTell(MSGBOX_ICON_INFORMATION,
                    L"Importing feature tables '%ls' from discipline '%ls' from Report Job file", tables.c_str(),
                    REPFILE_WIDE(job.cStoreNameA).c_str());
    else
    {
        // The list is compared with the one remembered from the last successful import, so opening
        // the same job twice does not ask twice.
        if (qxStringAsList_matchA(feature.cLastShortNameListA, job.cFeatureTablesA, ",", kRepFileBlanks, true, false))
            return QX_SUCCESS;
        const std::wstring shown = repFileShownTables(tables);
        const bool several = tables.find(L',') != std::wstring::npos;
        if (!repFileAsk(several ? L"This job uses feature tables:\n'%ls'\n\nLoad them now?"
                                : L"This job uses feature table:\n'%ls'\n\nLoad it now?",
                        shown.c_str()))
            return QX_SUCCESS;
    }
    login.Type = job.iStoreKind;
    const bool database = login.Type == STORAGE_MODE_DATABASE;
    // Both names are held in local strings because the import is given pointers into them. Only
    // one pointer is passed, with null for the other, according to the kind of store.
    const std::wstring dataSource = REPFILE_WIDE(login.cDatabaseNameA), discipline = REPFILE_WIDE(login.Discipline);
    const int status = featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                        job.cFeatureTablesA, database ? dataSource.c_str() : nullptr,
                                                        database ? nullptr : discipline.c_str(),
                                                        repFileNonGraphical() ? 1 : 0, true);
    if (status != QX_SUCCESS)
    {
        repFileTell(MSGBOX_ICON_WARNING, L"WARNING: One or more tables failed to load from feature table list: '%ls'",
                    tables.c_str());
        return status;
    }
    // Remembered only after a full success. A list that failed in part is not taken for loaded,
    // and the next opening of the job offers it again.
    repFileCopy(feature.cLastShortNameListA, job.cFeatureTablesA, 511);
    return QX_SUCCESS;
}

// Runs after all lines are read, since the keys may come in whatever order and an entry can only
// be called absent at the end. It concerns runs with a built-in user flag set and does not stop
// the job.
void repFileCheckBuiltinUser()
{
    if (!gSettings.jobUserReport && !gSettings.jobUserCertify && !gSettings.jobUserSigning)
        return;
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    UserProfile& user = gSettings.currentUser;
    // The one store name of the job goes into both login fields, so it is found under either kind
    // of store.
    if (job.cStoreNameA[0])
    {
        repFileCopy(login.cDatabaseNameA, job.cStoreNameA);
        repFileCopy(login.Discipline, job.cStoreNameA);
    }
    // A flag can be set while no name was read; the reporting user is then filled in, and its flag
    // joins those already set.
    if (!user.cFullNameA[0])
    {
        repFileTell(MSGBOX_ICON_WARNING,
                    L"WARNING: No 'UserName' entry in the report job file. Defaulting to user '%ls' for "
                    L"reporting only.",
                    L"API Report");
        repFileCopy(user.cFullNameA, kRepFileUserKinds[REPFILE_USER_REPORT]);
        gSettings.jobUserReport = true;
    }
    // The cell entries checked below serve the watermark report, so a job without it draws no
    // warnings about them.
    if (!gSettings.dialog.report.iWaterMarks)
        return;
    if (!user.cWatermarkCellLibA[0])
        repFileTell(MSGBOX_ICON_WARNING, L"WARNING: No 'WaterMarkCellLibrary' entry in the report job file. %ls",
                    gSettings.jobUserCertify ? L"Certification will be disabled." : L"");
    if (!user.cCertifyMarkerCellA[0])
        repFileTell(MSGBOX_ICON_WARNING,
                    L"WARNING: No 'TargetCell' entry in the report job file. Watermark report will be disabled.");
    if (!user.cWatermarkCellA[0])
        repFileTell(MSGBOX_ICON_WARNING,
                    L"WARNING: No 'WaterMarkCell' entry in the report job file. Watermark report will be disabled.");
    if (!gSettings.jobUserSigning)
        return;
    if (!user.cSignatureCellLibA[0])
        repFileTell(MSGBOX_ICON_WARNING, L"WARNING: No 'SignatureCellLibrary' entry in the report job file.");
    if (!user.cSignatureMarkerCellA[0])
        repFileTell(MSGBOX_ICON_WARNING, L"WARNING: No 'SigTargetCell' entry in the report job file.");
    if (!user.cSignatureCellA[0])
        repFileTell(MSGBOX_ICON_WARNING, L"WARNING: No 'SignatureCell' entry in the report job file.");
    // Each absent signature entry has had its own warning; this one message follows if at least
    // one of the three is empty.
    if (!user.cSignatureCellLibA[0] || !user.cSignatureMarkerCellA[0] || !user.cSignatureCellA[0])
        repFileTell(MSGBOX_ICON_CRITICAL,
                    L"ERROR: Digital Signatures can not proceed due to invalid settings in the report job file.");
}

// Attaches the report database if needed and turns the report name the user sees into the one used
// internally. Without a report database there is nothing to look up, and the names stay as read.
int repFileSettleReportName(MSDialog* dialog)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    if (!r.cDatabaseNameA[0])
        return QX_SUCCESS;
    int status = QX_SUCCESS;
    // Type 0 is a datasource and needs a connection; a discipline, type 1, does not.
    if (r.iType == 0 && !qxDB_isDBActive(REPFILE_WIDE(r.cDatabaseNameA).c_str()))
    {
        const TChar* list = gSettings.config.cReportFileDsnDirP;
        // Sized at four bytes for each TChar plus a closing zero. With no directory configured the
        // buffer is a single zero, so the attach gets an empty text and not a null.
        std::vector<char> dirs(4 * (list ? qxTChar_strlen(list) : 0) + 1, 0);
        if (list)
            qxData_textToCp1252Field(dirs.data(), dirs.size(), list);
        // A failed attach is kept for the return value only; the name below is settled in either
        // case.
        status = qxDB_attachDatabaseA(r.cDatabaseNameA, dirs.data());
    }
    reportNames_buildReportNames(dialog);
    std::wstring user = REPFILE_WIDE(r.cUserReportNameA);
    long number = 0;
    // There are three outcomes: a failed lookup asks reportNames for an internal name, a negative
    // number keeps the user's own name, and any other number becomes the name itself, so that 12
    // gives "12".
    if (reportsTable_getReportNumber(&number, user.data()) != QX_SUCCESS)
        reportNames_getInternalName(r.cReportNameA, nullptr, -1);
    else if (number < 0)
        repFileCopy(r.cReportNameA, r.cUserReportNameA);
    else
        std::snprintf(r.cReportNameA, sizeof r.cReportNameA, "%lld", static_cast<long long>(number));
    return status;
}

/* ---- writing ---- */

const char* const kRepFileRule = "###############################################################################";
const char* const kRepFileProduct = "Quillmarsh : Version 8.01.69 MicroStation   (English)";

// The counterpart of repFileSplitKeyLine. The key is set right in 24 columns, so "ScanType" gets
// 16 blanks before it, which the reader trims. An empty value still gives a line, but the reader
// passes over it and keeps the setting it has.
std::string repFileKeyLine(const char* key, const std::string& value)
{
    char head[64];
    std::snprintf(head, sizeof head, "%24s = ", key);
    /* the reader trims blanks and takes off one pair of quotes */
    const bool enclose = !value.empty() && (std::strchr(" \t\"", value.front()) || std::strchr(" \t\"", value.back()));
    return head + (enclose ? "\"" + value + "\"" : value) + "\n";
}

std::string repFileNumberText(Int32 value) { return std::to_string(value); }

std::string repFileHeader()
{
    std::string h;
    h += std::string(kRepFileRule) + "\n";
    h += "#\n# Report Job File\n";
    // \xA0 is one byte, the no-break space of Windows-1252. The blank after it ends the hex
    // escape, which would otherwise swallow a following letter such as C as one more digit.
    h += std::string("#\xA0\xA0 Created automatically by ") + kRepFileProduct + "\n";
    h += std::string("# on ") + qxMisc_getAsciiTimeA() + "\n";
    h += "#\n#\xA0\xA0 Note: Comments are preceded by the hash '#' symbol.\n#\n";
    h += "#\n# Design files can be specified by manually editing this file in the format:\n";
    h += "#\n#\tDGN = FILEPATH[,MODELNAME] [? LEVELS]\n";
    h += "#\n# For example:\n";
    h += "#\n#\tDGN = C:\\test\\myfile.dgn, Default ? <ALL>\n";
    h += "#\n# Note that the model name and levels are optional.\n";
    h += "#\n# Wildcards '?' and '*' are supported in file names, as are directory names, e.g.:\n";
    h += "#\n#\tDGN = C:\\test\\\n#\tDGN = C:\\test\\*.dgn ? <ALL>\n";
    h += "#\n" + std::string(kRepFileRule) + "\n";
    h += "\n#\n# Settings for this Report:\n#\n";
    return h;
}

// Walks the same table as the reader and writes the present settings, not the text of a job read
// earlier. Of each pair of store keys only the one that fits the current type is written, so
// reading the file back cannot leave the type to the order of the two lines.
std::string repFileSettings(const std::string& jobName)
{
    const DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    const DICTIONARY_SETTINGS_LOGIN&  login = gSettings.login;
    const UserProfile&                user = gSettings.currentUser;
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    std::string out;
    for (const RepFileKey& key : repFileKeys())
    {
        const std::string name = key.name;
        switch (key.kind)
        {
        case kIgnored:
            if (name == "JobName")
                out += repFileKeyLine(key.name, jobName);
            continue;
        case kUserText:
            // The cells are written only for a user who holds at least one of the key's rights, so
            // a job does not carry entries its owner could not use.
            if (user.iRights & key.rights)
                out += repFileKeyLine(key.name, key.text);
            continue;
        case kText:
        case kOutputDir:
            out += repFileKeyLine(key.name, key.text);
            continue;
        case kTableFlag:
        case kNumber:
        case kFlag:
            // AllowRefDuplicates is understood when a job is read but is not put into a saved one.
            if (name != "AllowRefDuplicates")
                out += repFileKeyLine(key.name, repFileNumberText(*key.number));
            continue;
        case kSpecial:
            break;
        }
        if (name == "ReportName")
            out += repFileKeyLine(key.name, r.cUserReportNameA);
        else if (name == "UserName")
        {
            // The kind is used as an index, so a value outside the known range falls back to the
            // reporting user and never reaches past the array.
            const bool known = job.iUserKind >= REPFILE_USER_REPORT && job.iUserKind <= REPFILE_USER_SIGNING;
            const Int32 kind = known ? job.iUserKind : REPFILE_USER_REPORT;
            out += repFileKeyLine(key.name, kRepFileUserKinds[kind]);
        }
        else if (name == "FeatureTables")
            out += repFileKeyLine(key.name, job.cFeatureTablesA);
        else if (name == "FeatureDatasource" && login.Type != STORAGE_MODE_DICTIONARY)
            out += repFileKeyLine(key.name, login.cDatabaseNameA);
        else if (name == "FeatureDiscipline" && login.Type == STORAGE_MODE_DICTIONARY)
            out += repFileKeyLine(key.name, login.Discipline);
        else if (name == "ReportDatasource" && r.iType != 1)
            out += repFileKeyLine(key.name, r.cDatabaseNameA);
        else if (name == "ReportDiscipline" && r.iType == 1)
            out += repFileKeyLine(key.name, r.cDatabaseNameA);
        else if (name == "OutputColumnNames")
            out += repFileKeyLine(key.name, r.file.iOutputColumnNames ? "1" : "0");
        else if (name == "ScanType")
        {
            TChar scanTypes[CONFORMOPTIONS_DESCRIBE_SIZE] = {};
            conformDialog_describeScanTypes(scanTypes, &gSettings);
            out += repFileKeyLine(key.name, repFileBytes(repFileWideOfT(scanTypes)));
        }
        else if (name == "OverrideBranding" && gSettings.config.bBrandingOverride)
            out += repFileKeyLine(key.name, r.biBrandingOverride ? "1" : "0");
        else if (name == "DefaultGlobalScale")
        {
            /* the shortest text that reads back to the same number */
            char text[64] = {};
            // to_chars adds no closing zero. The array is zeroed and its last byte is kept out of
            // the call, so the text is terminated. It writes a decimal point in every locale, as
            // from_chars expects.
            std::to_chars(text, text + sizeof text - 1, gSettings.dialog.feature.dDefaultScale);
            out += repFileKeyLine(key.name, text);
        }
        else if (name == "AddAllModels")
            out += repFileKeyLine(key.name, repFileNumberText(r.iAddAllModels));
    }
    return out;
}

/* Why a row's name or levels cannot go into a job line, or null: the line would end, its
   name would end at a '?', or the 8-bit file would hold another character. */
const wchar_t* repFileRowRefusal(const std::wstring& name, const std::wstring& levels)
{
    // A break would split the row into two lines, and the reader would take the second for a line
    // of its own.
    if (name.find_first_of(L"\r\n") != std::wstring::npos || levels.find_first_of(L"\r\n") != std::wstring::npos)
        return L"it holds a line break";
    // Of a name such as a?b.dgn the reader would keep "a" and take the rest for levels.
    if (name.find(L'?') != std::wstring::npos)
        return L"its name holds a '?'";
    // If the trip to bytes and back changes a text, the file would name a different design or
    // level, so the row is refused and not stored with a substitute.
    if (repFileWide(repFileBytes(name)) != name || repFileWide(repFileBytes(levels)) != levels)
        return L"it holds a character a report job cannot store";
    return nullptr;
}

/* The design-file lines, or false with the user told which row a job cannot hold. */
bool repFileDesignLines(std::string* out)
{
    *out = "\n# Design files to report on:\n#\n";
    StringListP list = reportFile_getList();
    for (int row = 0; row < reportFile_numRows(list); ++row)
    {
        const MSWChar *name = nullptr, *levels = nullptr;
        Int64 kind = 0, attachId = 0;
        // A row that cannot be read is left out, while one that can be read but not stored stops
        // the whole save.
        if (reportFile_getRow(list, row, &name, &levels, &kind, nullptr, &attachId) != QX_SUCCESS)
            continue;
        const std::wstring wideName = name ? name : L"", wideLevels = levels ? levels : L"";
        if (const wchar_t* why = repFileRowRefusal(wideName, wideLevels))
        {
            repFileTell(MSGBOX_ICON_WARNING, L"ERROR: The report job cannot hold the design file '%ls': %ls.",
                        wideName.c_str(), why);
            return false;
        }
        const std::string n = repFileBytes(wideName), l = repFileBytes(wideLevels);
        // The id is written for every reference, even -1. The reader splits at the first comma, so
        // a comma inside the name cannot be mistaken for the end of an id.
        if (kind == REPORTFILE_ROW_REFERENCE)
            *out += " REF = " + std::to_string(attachId) + ", " + n + " ? " + l + "\n";
        else
        {
            /* the reader takes off one pair of quotes around the whole value */
            const std::string value = n + " ? " + l;
            // Needed only if the name begins with a quote and the levels end with one, as in
            // "a.dgn" ? "x". A REF value begins with its number, so it cannot meet this case.
            const bool enclose = value.front() == '"' && value.back() == '"';
            *out += "DGN = " + (enclose ? "\"" + value + "\"" : value) + "\n";
        }
    }
    return true;
}

/* Writes beside the file and renames over it, so a failed save leaves the old file. */
int repFileWriteBeside(const std::wstring& path, const std::string& bytes)
{
    // The new file stands in the same directory as the old one, so the rename stays on one volume
    // and does not have to copy.
    const std::wstring fresh = path + L".new";
    FILE* stream = qxFile_wfopen(fresh.c_str(), L"wb");
    if (!stream)
        return QX_ERROR;
    bool written = qxFile_fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // The call stands before && written so that it runs even after a failed write. The same order
    // below makes sure the stream is closed whatever went wrong. Data may still be in buffers
    // after fwrite, so an error such as a full disk can show up only in these two steps.
    written = qxFile_fflush(stream) == 0 && written;
    written = qxFile_wfclose(stream) == 0 && written;
    // Only a file that was completely written and closed replaces the old one; otherwise the
    // partial copy is removed and the job on disk stays as it was.
    if (!written || qxFile_renameOver(repFileTText(fresh).data(), repFileTText(path).data()) != 0)
    {
        _wremove(fresh.c_str());
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

} // namespace

int repFile_readReportJobFile(const MSWChar* argument)
{
    // Emptied first because each FeatureTables line adds to this field.
    gSettings.reportJob.cFeatureTablesA[0] = 0;
    MSDialog*   dialog = nullptr;
    RawItemHdr* listBox = nullptr;
    StringList* dialogList = nullptr;
    /* the dialog exists only in a graphical run */
    if (!repFileNonGraphical())
        reportDialog_getItems(&dialog, &listBox, &dialogList);

    std::wstring path;
    int status = repFileResolvePath(&path, argument, L"Open Report Job", nullptr);
    if (status != QX_SUCCESS)
        return status;
    if (!qxFile_existsW(path.c_str()))
    {
        repFileTell(MSGBOX_ICON_CRITICAL, L"ERROR: Couldn't open report job: '%ls'", path.c_str());
        repFileLog(L"WARNING: Pre-defined Report job '%ls' could not be located.", path.c_str());
        return QX_ERROR;
    }
    repFileLog(L"Opening report job: '%ls'", path.c_str());
    RepFileReader reader(path);
    if (!reader.isOpen())
    {
        /* nothing read: the settings as they are must not be applied as the job's */
        repFileTell(MSGBOX_ICON_CRITICAL, L"ERROR: Couldn't open report job: '%ls'", path.c_str());
        return QX_ERROR;
    }

    RepFileListState rows;
    gSettings.reportJob.iDesignsSkipped = 0;
    // The dialog's list box and the report module have to work on one list. The dialog's list is
    // preferred and made the module's own if it is another; without a dialog the module's list is
    // used, or created at the first job.
    rows.list = dialogList ? dialogList : reportFile_getList();
    if (!rows.list)
        rows.list = reportFile_createList();
    else if (rows.list != reportFile_getList())
        reportFile_setList(rows.list);
    rows.ignored = repFileWideOfT(gSettings.config.cReportIgnoredRefFilesP);
    // The job replaces the designs already listed and does not add to them. The test for null
    // covers a list that could not be created.
    while (rows.list && mdlStringList_size(rows.list) > 0)
        mdlStringList_deleteMember(rows.list, 0, mdlStringList_size(rows.list));

    const bool job = repFileIsJob(path);
    // Built once for the whole file: its pointers lead to fixed places in gSettings, which the
    // lines read do not move.
    const std::vector<RepFileKey> keys = repFileKeys();
    RepFileReadState state;
    std::string line, key;
    std::wstring refused;   /* the lines too long for what keeps them, none of them read */
    bool         designRefused = false;   /* its references are not another design's */
    for (int number = 1; reader.next(&line); ++number)
    {
        // A fresh row for each line, so a comment or a setting does not add the file of the line
        // before it a second time.
        state.row = RepFileRow();
        bool whole = job ? repFileParseJobLine(line, keys, state, &key) : repFileParseListLine(line, state);
        // When a DGN line is refused, the rows still point to the design before it. The REF lines
        // that follow are refused as well, up to the next DGN line, or they would be listed as
        // references of that earlier design.
        if (job && _stricmp(key.c_str(), "DGN") == 0)
            designRefused = !whole;
        else if (job && _stricmp(key.c_str(), "REF") == 0 && designRefused)
            whole = false;
        if (whole)
            repFileAddRow(state.row, rows);
        else
            refused += L"\n line " + std::to_wstring(number) + (job ? L" (" + repFileWide(key) + L")" : L"");
    }
    // All refused lines go into one message with their numbers and keys, so the user sees them
    // together and a job with many long values does not open a box for each.
    if (!refused.empty())
        repFileTell(MSGBOX_ICON_CRITICAL,
                    L"ERROR: These lines of report job '%ls' hold a value longer than it can keep, and were not "
                    L"read:%ls",
                    path.c_str(), refused.c_str());

    if (listBox)
    {
        // The list was emptied and refilled behind the list box, so the box has to take over the
        // new row count and goes back to the top.
        mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
        mdlDialog_listBoxSetTopRow(listBox, 0);
    }
    if (!rows.missing.empty())
    {
        const std::wstring text = L"WARNING: The following reference files could not be found:\n\n" + rows.missing;
        errorMsg_logMessage(repFileTText(text).data(), rows.missing.size() <= 200 ? MSGBOX_OK_119 : MSGBOX_OK_120,
                            MSGBOX_ICON_WARNING, true);
    }

    status = QX_SUCCESS;
    // The order matters: the store must be chosen before its tables are imported. A failed step
    // does not stop the later ones, and the last failure becomes the status.
    repFileApplyStandard();
    if (int s = repFileApplyStore(); s != QX_SUCCESS)
        status = s;
    if (int s = repFileApplyTables(); s != QX_SUCCESS)
        status = s;
    if (!repFileNonGraphical())
    {
        // A graphical run need not have the report dialog open, so the pointer may be null here.
        if (dialog)
            mdlDialog_itemsSynch(dialog);
        reportOpts_updateDialog();
    }
    repFileCheckBuiltinUser();
    if (int s = repFileSettleReportName(dialog); s != QX_SUCCESS)
        status = s;
    // Refused lines make the result an error even though everything else of the job has been
    // applied. A batch caller can thus tell that the job is not complete.
    return refused.empty() ? status : QX_ERROR;
}

int repFile_saveReportJobFileAs(const MSWChar* argument)
{
    std::wstring proposed = REPFILE_WIDE(gSettings.dialog.report.cUserReportNameA);
    if (!proposed.empty())
        proposed += L"." REPFILE_EXTENSION;
    std::wstring path;
    int status = repFileResolvePath(&path, argument, L"Save Report Job", proposed.empty() ? nullptr : proposed.c_str());
    if (status != QX_SUCCESS)
        return status;
    /* any other file would be emptied for nothing */
    if (!repFileIsJob(path))
    {
        repFileTell(MSGBOX_ICON_WARNING, L"ERROR: A report job must have the extension '%ls': '%ls'", REPFILE_EXTENSION,
                    path.c_str());
        return QX_ERROR;
    }
    // The JobName line gets the file's name without directory and extension.
    WChar name[MAXNAMELENGTH] = L"";
    mdlFile_parseName(path.c_str(), nullptr, nullptr, name, nullptr);
    // Built before the file is touched: if a row cannot be stored, the user has been told and the
    // job on disk is unchanged.
    std::string designLines;
    if (!repFileDesignLines(&designLines))
        return QX_ERROR;
    const std::string text = repFileHeader() + repFileSettings(repFileBytes(name)) + designLines;
    status = repFileWriteBeside(path, text);
    if (status != QX_SUCCESS)
        repFileTell(MSGBOX_ICON_CRITICAL, L"ERROR: Couldn't write report job: '%ls'", path.c_str());
    return status;
}

// Sends the lines of a text file to the host as key-ins, one after the other in file order. There
// is no file dialog here: an empty argument is an error like a file that is not there.
int repFile_executeKeyinFile(const MSWChar* argument)
{
    const std::wstring path = repFileFirstToken(argument);
    RepFileReader reader(path);
    if (path.empty() || !qxFile_existsW(path.c_str()) || !reader.isOpen())
    {
        repFileTell(MSGBOX_ICON_CRITICAL, L"ERROR: Couldn't open %ls file:\n '%ls'", L"Keyin Command", path.c_str());
        repFileLog(L"WARNING: Pre-defined Report job '%ls' could not be located.", path.c_str());
        return QX_ERROR;
    }
    repFileLog(L"Opening CommandFile");
    std::wstring keyin;
    while (reader.nextText(&keyin))
    {
        // Blank lines are passed over and neither logged nor sent.
        if (keyin.find_first_not_of(L" \t") == std::wstring::npos)
            continue;
        // Logged before it is sent, so if a key-in brings the run down, the log's last line names
        // it.
        repFileLog(L"Executing keyin: '%ls'", keyin.c_str());
        mdlInput_sendSynchronizedKeyin(keyin.c_str(), 0, INPUTQ_EOQ, nullptr);
    }
    repFileLog(L"Closing command file '%ls'", path.c_str());
    // Success means that the file was read to its end; the outcome of the key-ins themselves is
    // not looked at.
    return QX_SUCCESS;
}
