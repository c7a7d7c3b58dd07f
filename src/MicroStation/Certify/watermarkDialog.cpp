/*
 * Finds, reads and shows watermark records, and verifies the active file against the one on
 * display. Key-ins start the work, and the dialog buttons queue command numbers. A search or a
 * pick in the view leads to watermarkRead_showDialog(), which reads the record, turns it into text
 * in watermarkDialog_state and copies that to the dialog items. Verifying, showing changes,
 * finding the next one and listing the flags all rely on this state: they need the dialog open and
 * a non-zero filePos, and all but the search for the next one read the record again.
 */
#include "watermarkDialog.h"
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "admin.h"
#include "certify.h"
#include "certifyCmd.h"
#include "conformOptions.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "marker.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlListModel.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "menu.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxList.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "comLog.h"
#include "featureElmTypes.h"
#include "reportRun.h"
#include "tools.h"
#include "users.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "watermarkUserData.h"

// The record on display, shared by the search, the dialog and the key-ins. Its texts are read back
// as Windows-1252 bytes by wideOfA(), so wide text has to go in through store(). A filePos of 0
// means that no watermark is shown.
WATERMARK_DIALOG_STATE watermarkDialog_state;

#define CMD_WM_FINDFIRST      0x031E050000000000ULL
#define CMD_WM_FINDNEXT       0x031E060000000000ULL
#define CMD_WM_UPDATEALL      0x031E080000000000ULL
#define CMD_WM_SHOWCHANGES    0x031E0B0000000000ULL
#define CMD_WM_VIEWFLAGS      0x031E0E0000000000ULL
#define CMD_TOOLS_LOCATE      0x0311010000000000ULL
#define CMD_TOOLS_VERIFY      0x03110E0000000000ULL
#define CMD_TOOLS_REORDER     0x03111A0000000000ULL
#define WM_LOCATE_MODE_READ   4
#define WM_CERTIFY_RIGHTS     (USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify)
#define WM_INFO_CHARS         1500
// The values of a record's state that statusText() knows. Another value, 3 for example, gives an
// empty status.
#define WM_STATE_INVALID      0
#define WM_STATE_VALID        1
#define WM_STATE_CROSSED      2
#define WM_STATE_CONFORM      4

namespace wmdialog {

// Bits count from 0 at the low end: an optionWord of 0x9 has bits 0 and 3 set. The two words
// number their bits separately, so bit 7 here and bit 7 in checksumBit() are different settings.
bool optionBit(const WATERMARK_INFO* info, int bit) { return (info->optionWord >> bit) & 1; }
bool checksumBit(const WATERMARK_INFO* info, int bit) { return (info->checksumOptionWord >> bit) & 1; }

std::wstring wideOfT(const TChar* text)
{
    if (!text)
        return L"";
    // The buffer is zero-filled and one character longer than the text, and the conversion is told
    // one less than its size. The last character thus stays zero, and wcslen() below finds an end
    // even when the full length was used.
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(out.data(), text, out.size() - 1);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

std::wstring wideOfA(const char* field, size_t bytes)
{
    // A field of 64 bytes gets a buffer of 65, since a Windows-1252 byte becomes one wide
    // character and the terminator needs a place. The string is then cut at its first zero, so
    // padding does not count as length.
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

// N is deduced from the array, so the size handed on is that of the field itself. A char pointer
// does not compile here, which keeps a wrong size from slipping in.
template <size_t N> void store(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.c_str());
}

/* The formatted text whole, however long its lists are (a fixed buffer would drop it). */
std::wstring format(const wchar_t* pattern, ...)
{
    std::vector<wchar_t> buffer(2048);
    for (;;)
    {
        // The argument list is started anew for each try, because vswprintf() uses it up and it
        // may not be read a second time.
        va_list args;
        va_start(args, pattern);
        int n = std::vswprintf(buffer.data(), buffer.size(), pattern, args);
        va_end(args);
        if (n >= 0)
            return std::wstring(buffer.data(), size_t(n));
        // vswprintf tells no length when the text does not fit: grow and try again
        if (buffer.size() >= (size_t(1) << 22))
            return std::wstring();
        // The sizes go by fours from 2048, 8192 and 32768 up to 8388608. If that last one fails
        // too, the limit test above gives up with an empty string. A conversion error is also
        // reported as a negative number, so it ends the same way after all the tries.
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring timeText(UInt32 seconds) { return wideOfT(qxTime_getTimeAsString(std::time_t(seconds))); }

// Commands are queued rather than called, so they run after the current handler has returned. A
// button can in this way start a command that closes the button's own dialog.
void queue(UInt64 command, const MSWChar* text = nullptr) { mdlDialog_cmdNumberQueue(true, command, text, nullptr); }

/* The program that placed the record, as the kind text names it. */
std::wstring programText(const WATERMARK_INFO* info)
{
    // The first match wins, so the order of the tests matters. A stored version text beats all the
    // bits, and higher bits are tested before lower ones: a record with bits 8 and 9 set is named
    // by bit 9.
    if (info->productVersion[0])
        return L"Quillmarsh v" + wideOfT(info->productVersion);
    // A record without bit 0 is settled here, so bits 7 to 10 count only where bit 0 is set.
    if (!optionBit(info, 0))
        return L"Kestrand Server v4";
    if (optionBit(info, 10))
        return L"Quillmarsh v6.04.10";
    if (optionBit(info, 9))
        return L"Quillmarsh v6.04.03 or higher";
    if (optionBit(info, 8))
        return L"Quillmarsh v6.04.02 or higher";
    if (optionBit(info, 7))
        return L"Quillmarsh v6.03.06 or higher";
    if (info->state == WM_STATE_VALID && info->selfHashPresent)
        return L"Kestrand Server v5.00.56 or higher";
    // The version is stored in hundredths: 510 is printed as 5.1. Only one decimal is shown.
    return format(L"Kestrand Server v%.1f %ls", info->version / 100.0, L"or higher");
}

std::wstring kindText(const WATERMARK_INFO* info)
{
    std::wstring kind;
    // Bits 3 and 4 count only together with bit 0. Without it the record is called a certification
    // stamp, whatever those two bits hold.
    if (optionBit(info, 0) && optionBit(info, 4))
        kind = L"Transient ";
    kind += optionBit(info, 0) && optionBit(info, 3) ? L"Digital Signature" : L"Certification Stamp";
    kind += L" from ";
    kind += programText(info);
    return kind.substr(0, 255);
}

/* The ignored levels as the model names them; the stored text when they cannot be mapped. */
std::wstring ignoredLevelNames(const WATERMARK_INFO* info, DgnModelRefP model)
{
    std::wstring stored = wideOfT(info->ignoredLevels);
    if (!model)
        return stored;
    BitMask* mask = qxLevel_createLevelIDMask(model, false, false, false);
    wchar_t* names = nullptr;
    // The stored text is the result unless each step below succeeds.
    std::wstring out = stored;
    // The chain stops at the first step that fails, so names is looked at only after both
    // conversions have worked. Going from names to a mask and back turns a pattern into the levels
    // it matches in this model.
    if (mask &&
        qxLevel_buildIDMaskFromNames(stored.c_str(), mask, model,
                                     QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType)) == QX_SUCCESS &&
        qxLevel_buildNamesFromIDMask(&names, mask, model, false) == QX_SUCCESS && names && names[0])
        out = names;
    // Both are released on each path past the model test, also when the chain above stopped early.
    qxStringDynamic_freeW(&names);
    qxLevel_destroyLevelMask(&mask);
    return out;
}

std::wstring referenceLines(const WATERMARK_INFO* info)
{
    std::wstring text;
    // The count includes the master model, and informationText() comes here only when it is above
    // 1. So 2 is the case of a single reference, and 4 is printed as 3 attached models.
    if (info->modelCount == 2)
        text += L"This watermark certifies the integrity of the master model and one attached reference model.\n";
    else
        text += format(L"This watermark certifies the integrity of the master model and %d attached reference "
                       L"models.\n",
                       info->modelCount - 1);
    // A depth of -1 adds no line, while 0 is a depth like the others and is printed.
    if (info->refNestingDepth != -1)
        text += format(L"This watermark only certifies reference files to a nesting depth of %d.\n",
                       info->refNestingDepth);
    // Two settings meet here: bit 6 of the option word decides what conformance covers, and bit 7
    // of the checksum word decides what integrity covers. One sentence is enough when they agree;
    // otherwise each gets its own. With bit 6 set and bit 7 clear, conformance covers the visible
    // parts while integrity covers clipped and masked regions too.
    const bool clipping = optionBit(info, 6), ignoreClipped = checksumBit(info, 7);
    if (clipping && ignoreClipped)
        text += L"This watermark certifies the conformance and integrity of only visible parts of the reference "
                L"files and not clipped or masked regions.\n";
    else if (clipping)
        text += L"This watermark certifies the conformance of visible parts of the reference files and not clipped "
                L"or masked regions.\nThis watermark certifies the integrity of all reference files, including "
                L"clipped and masked regions.\n";
    else if (ignoreClipped)
        text += L"This watermark certifies the conformance of all portions of reference files including clipped or "
                L"masked regions.\nThis watermark certifies the integrity of visible parts of the reference files "
                L"and not clipped or masked regions.\n";
    else
        text += L"This watermark certifies the conformance and integrity of all portions of reference files "
                L"including clipped or masked regions.\n";
    // The two wordings each hold one %d, so the same argument serves whichever pattern is chosen.
    // Keep that when changing a text. A count of zero adds no line.
    if (info->extractedModels)
        text += format(checksumBit(info, 8)
                           ? L"This watermark certifies the conformance and integrity of physical 3D models and not "
                             L"the %d extracted hidden line or rendered reference models.\n"
                           : L"This watermark certifies the conformance and integrity of both physical 3D models and "
                             L"%d extracted hidden line or rendered reference models.\n",
                       info->extractedModels);
    if (info->hiddenModels)
        text += format(checksumBit(info, 9) ? L"This watermark certifies the conformance and integrity of all "
                                              L"visible models and not the %d hidden models.\n"
                                            : L"This watermark certifies the conformance and integrity of all "
                                              L"visible models including %d hidden models.\n",
                       info->hiddenModels);
    return text;
}

std::wstring informationText(WATERMARK_INFO* info, DgnModelRefP model)
{
    std::wstring text;
    // Bit 1 alone is not enough: a record with reference checking on but a modelCount of 1 is
    // described as covering the master file only.
    if (optionBit(info, 1) && info->modelCount > 1)
        text += referenceLines(info);
    else
        text += L"This watermark certifies the integrity of the master design file only.\n";
    text += optionBit(info, 2)
                ? L"This watermark certifies the integrity of all visible elements and graphical settings.\n"
                : L"This watermark certifies the integrity of graphical elements and not design file settings.\n";
    // The sense is the reverse of bit 2 above: here a set bit means that raster content was left
    // out.
    text += optionBit(info, 14)
                ? L"This watermark does not certify the integrity of raster images nor raster reference files.\n"
                : L"This watermark certifies the integrity of all raster images and raster reference files.\n";
    DICTIONARY_SETTINGS_PERIOD period{};
    watermarkInfo_getScanPeriod(&period, info);
    // Without an active first date there is no period to describe. The second date is handed on
    // with its own active flag, so a period may have one date or two.
    if (period.bActiveDate1)
    {
        TChar described[CONFORMOPTIONS_PERIOD_SIZE] = {};
        // When the caller has no model for the record, the active one is used to describe the
        // dates.
        conformDialog_describeScanPeriod(described, model ? model : mdlModelRef_getActive(), period.iSegment1,
                                         period.iSegment2, period.iMode1, period.iMode2, period.iOperator,
                                         period.iOrSelector, &period.date1, &period.date2, true,
                                         period.bActiveDate2);
        text += format(L"This watermark only certifies conformance of elements %ls.\n", wideOfT(described).c_str());
    }
    if (!optionBit(info, 8))
        text += L"Marker cells belonging to other users are included in the checksum\n";
    // The field featureTables has two uses. In a certification stamp, with bit 3 clear, it lists
    // the dictionaries; in a digital signature it holds the reasons for signing and is printed
    // only when not empty.
    if (!optionBit(info, 3))
    {
        // Preset to false, so the plain table names are used unless the configuration asks for the
        // versions.
        bool useVersions = false;
        qxConfig_getBoolean(TEXT("_QUILLMARSH_USEDICTVERSIONING"), &useVersions);
        text += L"\nThis watermark was certified against the following dictionaries:\n";
        text += wideOfT(useVersions ? info->dictVersions : info->featureTables);
        text += L"\n";
    }
    else if (info->featureTables[0])
    {
        text += L"This Digital Signature was placed for the following reason(s):\n";
        text += wideOfT(info->featureTables);
    }
    const std::wstring ignored = info->ignoredLevels[0] ? ignoredLevelNames(info, model) : L"";
    const struct
    {
        const wchar_t* title;
        std::wstring   list;
    } lists[] = {
        {L"The following cells were excluded from the certification process", wideOfT(info->excludedCells)},
        {L"The following levels were excluded from the certification process", wideOfT(info->excludedLevels)},
        {L"The following levels were ignored completely", ignored},
        {L"The following reference files were excluded from the certification process",
         wideOfT(info->excludedRefFiles)},
    };
    // An empty list adds neither its title nor the quotes.
    for (const auto& l : lists)
        if (!l.list.empty())
            text += format(L"\n%ls:\n '%ls'\n", l.title, l.list.c_str());
    const UInt16* v = info->placingVersion;
    // The host's version is printed if its name is stored and at least one of the four parts is
    // not zero. Failing that, records up to 8.00.81 get a general line and later ones get none.
    if (info->hostProduct[0] && (v[0] || v[1] || v[2] || v[3]))
        text += format(L"\n%ls %ls v%d.%d.%d.%d\n", L"This watermark was placed with",
                       wideOfT(info->hostProduct).c_str(), v[0], v[1], v[2], v[3]);
    else if (watermark_isVersionEqualOrLower(info, TEXT("8.00.81")))
        text += format(L"\n%ls %ls\n", L"This watermark was placed with", L"MicroStation V8i or earlier.");
    if (info->digestMismatch)
        text += format(L"\n%ls\n", L"Watermark may have been tampered with. The internal data has changed since it "
                                   L"was originally certified.");
    return text;
}

/* The status by the record's state; notes go to the information text. */
std::wstring statusText(const WATERMARK_INFO* info, std::wstring* text)
{
    switch (info->state)
    {
    case WM_STATE_INVALID:
        return L"INVALID";
    case WM_STATE_VALID:
    {
        const bool ran = info->runFlags & 1, undetermined = (info->runFlags >> 1) & 1;
        // For records up to 8.00.81 the two low bits are compared: runFlags of 1 gives OK, while 0
        // and 3 give UNDETERMINED. Later records skip this test and are OK by their state alone.
        if (watermark_isVersionEqualOrLower(info, TEXT("8.00.81")) && ran == undetermined)
        {
            *text += format(L"\n%ls\n", L"The validity of this watermark cannot be determined. Press the 'More "
                                        L"Info' button.");
            return L"UNDETERMINED";
        }
        return L"OK";
    }
    case WM_STATE_CROSSED:
        // Expiry is tested first, so a crossed watermark past its expiry time is reported as
        // expired even if it is also marked as tampered. An expiryTime of 0 means that it does not
        // expire.
        if (info->expiryTime && std::time_t(info->expiryTime) < std::time(nullptr))
        {
            *text += format(L"\n%ls: %ls\n", L"This watermark expired on", timeText(info->expiryTime).c_str());
            return L"WATERMARK EXPIRED";
        }
        *text += format(L"\n%ls: %ls\n",
                        info->tampered ? L"This watermark was tampered with on"
                                       : L"This watermark was invalidated by design file changes on",
                        timeText(info->invalidationTime).c_str());
        return info->tampered ? L"FAILED: TAMPERED WATERMARK" : L"FILE MODIFIED";
    case WM_STATE_CONFORM:
        *text += L"\n" + format(L"This watermark was invalidated on %ls because the file contains conformance errors",
                                timeText(info->invalidationTime).c_str()) +
                 L"\n";
        return L"CONFORM FAILED";
    default:
        return L"";
    }
}

/* The dialog's items from the state. */
void showState(MSDialog* db)
{
    // A dialog that could not be opened arrives here as null; the state stays filled but there are
    // no items to set.
    if (!db)
        return;
    const WATERMARK_DIALOG_STATE& s = watermarkDialog_state;
    // The sizes are taken here, where the members are still arrays; the table keeps only pointers,
    // from which the length can no longer be told. A new text item needs a row here and a value
    // from watermarkInfo_copyToDialog().
    const struct
    {
        Int32       id;
        const char* text;
        size_t      bytes;
    } texts[] = {
        {WATERMARK_ITEMID_Status, s.status, sizeof s.status},
        {WATERMARK_ITEMID_Model, s.modelText, sizeof s.modelText},
        {WATERMARK_ITEMID_Kind, s.kind, sizeof s.kind},
        {WATERMARK_ITEMID_User, s.user, sizeof s.user},
        {WATERMARK_ITEMID_Time, s.certificationTime, sizeof s.certificationTime},
        {WATERMARK_ITEMID_Tables, s.tables, sizeof s.tables},
        {WATERMARK_ITEMID_Expiry, s.expiry, sizeof s.expiry},
        {WATERMARK_ITEMID_Computer, s.computer, sizeof s.computer},
        {WATERMARK_ITEMID_ExcludedCells, s.excludedCells, sizeof s.excludedCells},
    };
    for (const auto& t : texts)
        qxDialog_itemSetValueMSWChar(wideOfA(t.text, t.bytes).c_str(), db, t.id, RTYPE_Text);
    // Set outside the loop because this item is of type RTYPE_MLText, while the loop passes
    // RTYPE_Text for its rows.
    qxDialog_itemSetValueMSWChar(wideOfA(s.information, sizeof s.information).c_str(), db,
                                 WATERMARK_ITEMID_Information, RTYPE_MLText);
    const struct
    {
        Int32 id;
        Int32 value;
    } numbers[] = {
        {WATERMARK_ITEMID_Elements, s.totalElements},
        {WATERMARK_ITEMID_Models, s.modelCount},
        {WATERMARK_ITEMID_RefElements, s.refElementTotal},
    };
    // The counts are shown in text items too, so they are turned into strings first.
    for (const auto& n : numbers)
        qxDialog_itemSetValueMSWChar(std::to_wstring(n.value).c_str(), db, n.id, RTYPE_Text);
}

/* dialog 40 is open and shows a watermark */
bool watermarkShown() { return qxDialog_find(WATERMARK_DIALOGID_Info) && watermarkDialog_state.filePos; }

/* What a stored watermark was made with, for verifying it. */
void verificationOptions(WATERMARK_CERTIFY_OPTIONS* options, QXLIB_CHECKSUMOPTIONS* checksum,
                         const WATERMARK_INFO* w)
{
    // A checksum can only be compared if it is taken in the same way as at certification; other
    // options would make unchanged elements look changed. The variable choices therefore come from
    // the record and not from the user's current settings. The archive bit is negated on the way.
    watermark_setChecksumOptions(
        checksum, w->clearModifyIds, w->clearModifyCount, 1, 1, 1, watermarkInfo_isChecksumDependencies(w),
        !watermarkInfo_isChecksumArchive(w), 0, 1, 0, 0, 0, watermarkInfo_isChecksumFontNum(w),
        watermarkInfo_isChecksumFontName(w), 0, watermarkInfo_isClearCoords(w), watermarkInfo_isClearCustomLineStyle(w),
        watermarkInfo_isClearCustomLineStyleName(w), watermarkInfo_isClearSolidHole(w), watermarkInfo_isDimHdrOnly(w),
        watermarkInfo_isClearModTimeOnAllDepLinks(w));
    *options = {};
    options->references = optionBit(w, 1);
    options->designSettings = optionBit(w, 2);
    options->digitalSignature = watermark_isDigitalSignature(w);
    options->transient = watermark_isTransient(w);
    options->trueScale = optionBit(w, 5);
    options->referenceClipping = optionBit(w, 6);
    options->countOrphanCellComps = watermarkInfo_isCountOrphanCellComps(w);
    options->markersLeftOut = optionBit(w, 8);
    // The record tells whether raster content is checked, whereas these two options tell whether
    // it is ignored, hence the negation.
    options->rasterFramesIgnored = !watermarkInfo_isChecksumRasterFrames(w);
    options->rasterAttachmentsIgnored = !watermarkInfo_isChecksumRasterAttachments(w);
    options->ignoreGeorefs = watermarkInfo_isIgnoreGeorefs(w);
    options->checkUndisplayedRefs = watermarkInfo_isCheckUndisplayedRefs(w);
    options->ignoreClipped = watermarkInfo_isIgnoreClipped(w);
    options->ignoreExtracted = watermarkInfo_isIgnoreExtractedModels(w);
    options->ignoreHidden = watermarkInfo_isIgnoreHiddenModels(w);
}

/* Verifies the active file against the shown watermark with its own options; the report
   text and, with a list, the changed elements. The certification's status. */
int verifyShown(WATERMARK_INFO* info, TChar* reportText, QXLIB_LINKEDLISTNODE* changes, int* watermarkCount)
{
    WATERMARK_CERTIFY_OPTIONS options;
    QXLIB_CHECKSUMOPTIONS     checksum{};
    verificationOptions(&options, &checksum, info);
    DICTIONARY_SETTINGS_PERIOD period{};
    watermarkInfo_getScanPeriod(&period, info);
    WChar file[MAXFILELENGTH] = L"";
    // The file is that of the active model, while the watermark is named by the position and model
    // in watermarkDialog_state. The state must still be filled at this point; closing the dialog
    // does not clear it.
    qxDgnFile_getFileNameFromModel(file, mdlModelRef_getActive());
    CERTIFY_RUN_SETTINGS run{info->excludedCells, info->ignoredLevels, info->excludedRefFiles};
    int skipped = 0, markers = 0;
    certify_blockWatermarks();
    // The return value is the status of the run. The number of watermarks comes back through
    // watermarkCount, which the callers preset to 0 and read afterwards.
    return certify_processFile(file, nullptr, nullptr, reportText, watermarkDialog_state.filePos,
                               watermarkDialog_state.model, &gSettings.currentUser, info->featureTables, &run,
                               info->excludedCells, false, true, false, &options, info->refNestingDepth, &checksum,
                               0, &period, changes, watermarkCount, &skipped, &markers);
}

/* the text of the key-in's argument without surrounding blanks */
std::wstring argumentOf(const MSWChar* unparsed)
{
    // A null argument counts as empty, and so does one made of blanks only. For "  1 " both first
    // and last are 2, which gives "1".
    std::wstring text = unparsed ? unparsed : L"";
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// The mark follows the saved setting and not whether the dialog is open, so a caller that changes
// the setting must do so before calling this.
void setToolboxMark() { menu_setItemMark(menu_getWatermarkToolboxSearchId(), gSettings.login.WatermarkToolbox != 0); }

bool certifyRight()
{
    // Comparing with the whole mask demands both rights; a plain test for non-zero would let a
    // user pass who has only one of them. The message on refusal is given here, so callers simply
    // do nothing.
    if ((gSettings.currentUser.iRights & WM_CERTIFY_RIGHTS) == WM_CERTIFY_RIGHTS)
        return true;
    errorMsg_noPrivilege(TEXT("Certify"));
    return false;
}

} // namespace wmdialog

/* ---- filling the dialog ---- */

int watermarkInfo_copyToDialog(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model)
{
    if (!info)
        return QX_ERROR;
    WATERMARK_DIALOG_STATE& s = watermarkDialog_state;
    // Nowhere else in the dialog code does filePos become non-zero, so this assignment is what
    // makes watermarkShown() true.
    s.filePos = filePos;
    s.model = model;
    wmdialog::store(s.kind, wmdialog::kindText(info));
    waterMarkInfo_getModelString(s.modelText, filePos, model);
    // The cuts count characters. In Windows-1252 each takes one byte, so 127 characters take 127
    // bytes.
    wmdialog::store(s.user, wmdialog::wideOfT(info->user).substr(0, 127));
    wmdialog::store(s.certificationTime, wmdialog::timeText(info->certificationTime).substr(0, 63));
    wmdialog::store(s.tables, wmdialog::wideOfT(info->featureTables).substr(0, 255));
    // The total adds both parts, while the reference elements are also shown on their own: 900 in
    // the master and 100 in references appear as 1000 and 100.
    s.totalElements = info->masterElementCount + info->refElementTotal;
    s.modelCount = info->modelCount;
    s.refElementTotal = info->refElementTotal;
    wmdialog::store(s.expiry, info->expiryTime ? wmdialog::timeText(info->expiryTime).substr(0, 63) : L"No Expiry");
    wmdialog::store(s.computer, wmdialog::wideOfT(info->computerName).substr(0, 63));
    wmdialog::store(s.excludedCells, wmdialog::wideOfT(info->excludedCells).substr(0, 255));

    // The information text has to exist first, because statusText() appends its notes to it.
    std::wstring text = wmdialog::informationText(info, model);
    std::wstring status = wmdialog::statusText(info, &text);
    // A watermark outside the active model keeps its status but gets a suffix, as in "OK
    // (UNVERIFIED)". A null model adds nothing.
    if (model && !mdlModelRef_isActiveModel(model))
        status += wmdialog::format(L" (%ls)", L"UNVERIFIED");
    wmdialog::store(s.status, status);
    // At most 1499 characters are kept, which leaves one of WM_INFO_CHARS for the terminator.
    wmdialog::store(s.information, text.substr(0, WM_INFO_CHARS - 1));
    return QX_SUCCESS;
}

int watermarkRead_showDialog(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model)
{
    if (!info)
        return QX_ERROR;
    // The caller's info may already hold a record, as it does when watermarkRead_findAndDisplay()
    // has read it once. Its user data must go before the structure is cleared, since the clearing
    // wipes whatever refers to it. A fresh info has to come zeroed, as make_unique() delivers it.
    watermarkUserData_free(info);
    *info = {};
    WATERMARK_DIALOG_STATE& s = watermarkDialog_state;
    // The search position has to outlive the reset of the state. The search stores it just before
    // calling this, and picking a watermark by hand must not lose it either.
    const UInt32       nextPos = s.nextFilePos;
    const DgnModelRefP nextModel = s.nextModel;
    s = {};
    s.nextFilePos = nextPos;
    s.nextModel = nextModel;
    // This stands until a successful read replaces it. After a failed read filePos also stays 0,
    // so the dialog opens with this status and the model, and the commands that need a shown
    // watermark do nothing.
    wmdialog::store(s.status, L"NOT A WATERMARK");
    int status = watermark_readAtFilePos(info, filePos, model, nullptr);
    if (status == QX_SUCCESS)
        watermarkInfo_copyToDialog(info, filePos, model);
    else
        waterMarkInfo_getModelString(s.modelText, filePos, model);
    // Opened only now that the state is complete. The function returns the status of the read, so
    // a dialog that does not open leaves the result unchanged.
    MSDialog* db = qxDialog_open(WATERMARK_DIALOGID_Info);
    wmdialog::showState(db);
    if (db)
        mdlDialog_itemsSynch(db);
    return status;
}

/* ---- finding, showing and locating ---- */

int watermarkRead_findAndDisplay(UInt32* filePos, DgnModelRefP* model, bool searchReferences, UInt32* nextPos)
{
    if (!filePos || !model)
        return QX_ERROR;
    // The results go into locals first. If nothing is found, the caller's values and the dialog
    // state stay as they were.
    UInt32       found = 0, last = 0;
    DgnModelRefP in = nullptr;
    if (marker_findAnyWatermark(*filePos, *model, searchReferences, &found, &in, &last, searchReferences) !=
        QX_SUCCESS)
        return QX_ERROR;
    auto info = std::make_unique<WATERMARK_INFO>();
    // This read only decides whether the view moves to the element. watermarkRead_showDialog()
    // reads the record again and has its own text for a failure.
    if (watermark_readAtFilePos(info.get(), found, in, nullptr) == QX_SUCCESS)
    {
        const DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
        tools_zoomToElements(c.iWindow, &found, &in, 1, c.dZoomFactor, c.dMinimumRange);
    }
    *filePos = found;
    *model = in;
    if (nextPos)
        *nextPos = found;
    // These must be set before the dialog is filled, because watermarkRead_showDialog() carries
    // them over its reset of the state.
    watermarkDialog_state.nextFilePos = found;
    watermarkDialog_state.nextModel = in;
    watermarkRead_showDialog(info.get(), found, in);
    watermarkUserData_free(info.get());
    // The pick command starts after each hit, so the user can go on by clicking another watermark.
    watermarkRead_locate();
    return QX_SUCCESS;
}

void watermarkRead_locate()
{
    // Makes watermarkRead_locateAccept() the handler for the accepted element. That handler calls
    // this function again, so the two keep the command going.
    mdlState_startModifyCommand(nullptr, watermarkRead_locateAccept, nullptr, nullptr, nullptr, 0, 0, false, 1);
    // This prepares the locate logic afresh, so the cell mask and the filter have to follow it.
    mdlLocate_init();
    const int cells[] = {CELL_HEADER_ELM};
    mdlLocate_setElemSearchMask(1, cells);
    mdlLocate_noElemNoLocked();
    mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(watermarkRead_locateFilter));
}

void watermarkRead_locateAccept(DPoint3d*, int)
{
    UInt32       filePos = 0;
    DgnModelRefP model = nullptr;
    // A cell that passes the filter is shown whether or not it is a watermark; for an ordinary
    // cell the dialog says "NOT A WATERMARK".
    if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS)
    {
        auto info = std::make_unique<WATERMARK_INFO>();
        watermarkRead_showDialog(info.get(), filePos, model);
        watermarkUserData_free(info.get());
    }
    // Locating starts again after a miss as well, so the user can go on picking until another
    // command is chosen.
    watermarkRead_locate();
}

int watermarkRead_locateFilter(int action, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    // Only these two actions offer an element to judge. Other calls, and calls without an element,
    // are accepted so that the filter does not get in their way.
    if ((action != LOCATE_ACTION_Identify && action != LOCATE_ACTION_AutoLocate) || !element)
        return LOCATE_ELEMENT_ACCEPT;
    if (qxElm_isOrphanCell(element) || !comSymb_elmIsSelectable(element))
        return LOCATE_ELEMENT_REJECT;
    return LOCATE_ELEMENT_ACCEPT;
}

/* ---- verifying and the changes ---- */

#define WM_VERIFY_SECTION  TEXT("Verify Watermark")
#define WM_CHANGES_SECTION TEXT("Show Changes")

int watermarkRead_verifyWatermark()
{
    if (!wmdialog::watermarkShown())
        return QX_ERROR;
    auto info = std::make_unique<WATERMARK_INFO>();
    if (watermark_readAtFilePos(info.get(), watermarkDialog_state.filePos, watermarkDialog_state.model, nullptr) !=
        QX_SUCCESS)
        return QX_ERROR;
    // From here on watermarkShown() is false, so that test had to come first. The position and
    // model in the state remain, and verifyShown() still uses them.
    qxDialog_close(WATERMARK_DIALOGID_Info);
    comLog_beginLog(WM_VERIFY_SECTION, 0);
    int found = 0;
    int status = wmdialog::verifyShown(info.get(), nullptr, nullptr, &found);
    comLog_endLog(WM_VERIFY_SECTION, 0);
    watermarkUserData_free(info.get());
    // With a single watermark a search is queued, which brings the dialog back with the fresh
    // result. With several the user has to choose, so there is only a note. With none the dialog
    // stays closed.
    if (found == 1)
        wmdialog::queue(CMD_WM_FINDFIRST);
    else if (found > 1)
        errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_INFORMATION, true,
                             TEXT("NOTE: There are %d Watermark cells in this design file. Each watermark has been "
                                  "verified, but they can only be reviewed individually."),
                             found);
    // Verifying can change which watermarks are valid, so the table is rebuilt after it.
    watermarkRead_findValidWatermarks();
    return status;
}

int watermark_showChanges()
{
    if (!wmdialog::watermarkShown())
        return QX_ERROR;
    auto info = std::make_unique<WATERMARK_INFO>();
    if (watermark_readAtFilePos(info.get(), watermarkDialog_state.filePos, watermarkDialog_state.model, nullptr) !=
        QX_SUCCESS)
        return QX_ERROR;
    WChar file[MAXFILELENGTH] = L"";
    qxDgnFile_getFileNameFromModel(file, mdlModelRef_getActive());
    std::wstring text = wmdialog::format(L"Watermark information for design file:\n '%ls'\n\n", file);
    // The certification fills this list through verifyShown(). It belongs to this function, which
    // destroys it at the end whatever the user answers.
    QXLIB_LINKEDLISTNODE* changes = qxList_create(sizeof(REPORT_LIST_ELEMENT), 0, 0, 0);
    auto report = std::make_unique<TChar[]>(CERTIFY_REPORT_TEXT_CHARS);
    // Preset to empty, so a run that writes no report adds nothing to the text.
    report[0] = 0;
    comLog_beginLog(WM_CHANGES_SECTION, 0);
    int found = 0;
    int status = wmdialog::verifyShown(info.get(), report.get(), changes, &found);
    comLog_endLog(WM_CHANGES_SECTION, 0);
    watermarkUserData_free(info.get());
    text += wmdialog::wideOfT(report.get());
    const int count = changes ? qxList_getSize(changes) : 0;
    // Without changes there is nothing to select, so a plain message is enough. A list that could
    // not be created also counts as no changes.
    if (count == 0)
        qxDialog_openMessageBox(MSGBOX_OK_97, text.c_str(), MSGBOX_ICON_INFORMATION);
    else if (qxDialogMsgBox_radioOKCancel(nullptr, nullptr, L"Watermark Information", text.c_str(),
                                          L"Select added or modified elements", nullptr, nullptr, nullptr, nullptr,
                                          MSGBOX_ICON_INFORMATION) == ACTIONBUTTON_OK)
    {
        for (int i = 1; i <= count; ++i)   /* members count from 1 after the head */
        {
            auto* member = static_cast<REPORT_LIST_ELEMENT*>(qxList_getMemberByIndex(changes, i));
            if (!member)
                continue;
            TOOLS_ELEMENTPOSITION element{member->filePos, member->model};
            tools_selectElm(&element, true);
        }
        const DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
        // This works on the selection, so it must follow the loop that builds it. The changed
        // elements are thus shown together and not one at a time.
        tools_showBySelection(c.bZoom, c.dZoomFactor, c.dMinimumRange, c.iWindow,
                              gSettings.dialog.tools.display.FlashTimes);
    }
    qxList_destroy(&changes);
    return status;
}

/* ---- checking flags ---- */

void watermarkDialog_buildFlagsList(TChar* out, size_t size, const WATERMARK_INFO* w)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (!w)
        return;
    using wmdialog::checksumBit;
    using wmdialog::format;
    using wmdialog::optionBit;
    // The highest bit names the first row: bit 10 beats bit 9, and the 4.01.00 label is the
    // fallback. In the fallback the row's value is that of bit 0, so a record with none of the
    // three bits shows this label with a 0.
    const wchar_t* version = optionBit(w, 10)  ? L"Contains version 6.04.10 additions"
                             : optionBit(w, 9) ? L"Contains version 6.04.03 additions"
                                               : L"Contains version 4.01.00 additions";
    const bool versionValue = optionBit(w, 10) || optionBit(w, 9) || optionBit(w, 0);
    // Some bits mean that a thing is left out while their label says that it is checked. Those
    // rows are negated, so that a 1 means the label applies: with bit 8 of the option word set,
    // "Check marker cells" gets a 0. Mind the sense of the bit when adding a row.
    const struct
    {
        bool           value;
        const wchar_t* label;
    } rows[] = {
        {versionValue, version},
        {optionBit(w, 3), L"Watermark is a digital signature"},
        {optionBit(w, 4), L"Watermark is a transient element"},
        {optionBit(w, 5), L"Watermark is placed at true scale"},
        {optionBit(w, 6), L"Use reference file clipping"},
        {optionBit(w, 7), L"Count orphan cell components"},
        {optionBit(w, 1), L"Check reference file elements"},
        {optionBit(w, 2), L"Check design file metadata"},
        {!optionBit(w, 8), L"Check marker cells"},
        {!optionBit(w, 11), L"Check dependency linkages"},
        {!optionBit(w, 12), L"Check the element archive bit"},
        {!optionBit(w, 13), L"Check raster frames"},
        {!optionBit(w, 14), L"Check raster attachments"},
        {!checksumBit(w, 0), L"Check font numbers"},
        {checksumBit(w, 1), L"Check font names"},
        {checksumBit(w, 11), L"Check dimension symbology only"},
        {checksumBit(w, 6), L"Clear custom line-style names"},
        {checksumBit(w, 2), L"Clear coordinates"},
        {checksumBit(w, 3), L"Clear custom line-style"},
        {checksumBit(w, 10), L"Clear Solid/Hole"},
        {checksumBit(w, 12), L"Clear modification date for dependent elements"},
        {checksumBit(w, 4), L"Ignore georeferenced elements"},
        {checksumBit(w, 5), L"Ignore non-displayed reference files"},
        {checksumBit(w, 7), L"Ignore clipped reference elements"},
        {checksumBit(w, 8), L"Ignore extracted models"},
        {checksumBit(w, 9), L"Ignore hidden models"},
    };
    std::wstring list;
    const size_t count = sizeof rows / sizeof rows[0];
    // Each row adds two items, such as "1,Check marker cells", and the list is later split at the
    // commas. A label must therefore hold no comma, or the columns would shift. The last row gets
    // no comma behind it, so that no empty item follows.
    for (size_t i = 0; i < count; ++i)
        list += format(i + 1 < count ? L"%d,%ls," : L"%d,%ls", rows[i].value ? 1 : 0, rows[i].label);
    // The size counts characters and not bytes. A longer list is cut, and the terminator is put in
    // the last place explicitly.
    qxTChar_fromwcs(out, list.c_str(), size - 1);
    out[size - 1] = 0;
}

int watermarkDialog_flagCellFunc(ListModel*, const wchar_t* item, ListRow* row, int* column)
{
    if (!row || !column || !item)
        return 0;
    ListCell* cell = mdlListRow_getCellAtIndex(row, *column);
    // Column 0 receives the "0" or "1" of a pair and adds the matching icon; the label goes into
    // the other column as text alone.
    if (*column == 0)
    {
        mdlListCell_setStringValue(cell, item, false);
        mdlListCell_setIcon(cell, RTYPE_Icon, std::wcscmp(item, L"1") == 0 ? WATERMARK_ICON_FlagOn
                                                                           : WATERMARK_ICON_FlagOff,
                            mdlSystem_getCurrMdlDesc());
    }
    else
        mdlListCell_setStringValue(cell, item, true);
    return 0;
}

void watermarkDialog_showFlags()
{
    if (!wmdialog::watermarkShown())
        return;
    auto info = std::make_unique<WATERMARK_INFO>();
    if (watermark_readAtFilePos(info.get(), watermarkDialog_state.filePos, watermarkDialog_state.model, nullptr) !=
        QX_SUCCESS)
        return;
    TChar list[4096];
    watermarkDialog_buildFlagsList(list, sizeof list / sizeof list[0], info.get());
    watermarkUserData_free(info.get());
    // The 2 is the number of columns and matches the pairs of value and label that
    // watermarkDialog_buildFlagsList() writes.
    ListModel* model = qxListModel_createFromStringAsList(list, nullptr, nullptr, nullptr, TEXT(","), nullptr, 2,
                                                          watermarkDialog_flagCellFunc);
    static const Int32 widths[] = {24, 240};
    qxDialogMsgBox_listBoxSelectOKCancel(nullptr, nullptr, nullptr, &model, nullptr,
                                         L"These flags are used by Quillmarsh to determine how to check each model "
                                         L"against the watermark.",
                                         L"Watermark Checking Flags", nullptr, nullptr, nullptr, false, false, widths,
                                         0, -1301);
    // The box was given the address of the pointer, so it is tested again here. The model belongs
    // to this function and ends with it.
    if (model)
        mdlListModel_destroy(model, true);
}

/* ---- key-ins ---- */

void cmd_quillmarsh_watermark_sign(const MSWChar*)
{
    certify_signDrawing();
}

void cmd_quillmarsh_watermark_findfirst(const MSWChar*)
{
    // With filePos cleared, a search without a hit leaves watermarkShown() false even if the
    // dialog is still open. The search itself starts at position 0 of the active model.
    watermarkDialog_state.filePos = 0;
    watermarkDialog_state.model = mdlModelRef_getActive();
    UInt32       pos = 0, next = 0;
    DgnModelRefP model = watermarkDialog_state.model;
    watermarkRead_findAndDisplay(&pos, &model, gSettings.dialog.tools.scan.SearchRefFiles != 0, &next);
}

void cmd_quillmarsh_watermark_findnext(const MSWChar*)
{
    // nextFilePos is where the last search ended, and the new search goes on from there. Without
    // an earlier hit there is nothing to continue.
    if (!wmdialog::watermarkShown() || !watermarkDialog_state.nextFilePos)
        return;
    UInt32       pos = watermarkDialog_state.nextFilePos, next = 0;
    DgnModelRefP model = watermarkDialog_state.model;
    watermarkRead_findAndDisplay(&pos, &model, gSettings.dialog.tools.scan.SearchRefFiles != 0, &next);
}

void cmd_quillmarsh_watermark_readwatermark(const MSWChar*)
{
    // The mode is set before the command is queued, so it is in place when the command runs.
    gSettings.dialog.feature.iLocateMode = WM_LOCATE_MODE_READ;
    wmdialog::queue(CMD_TOOLS_LOCATE);
}

void cmd_quillmarsh_watermark_removeinvalidation(const MSWChar*)
{
    // The same test guards the key-ins below that remove watermarks or block their invalidation.
    if (wmdialog::certifyRight())
        watermark_removeInvalidationCrosses();
}

void cmd_quillmarsh_watermark_removeall(const MSWChar*)
{
    if (wmdialog::certifyRight())
        watermark_removeAllWatermarks();
}

void cmd_quillmarsh_watermark_showchanges(const MSWChar*)
{
    watermark_showChanges();
}

void cmd_quillmarsh_watermark_blockinvalidation(const MSWChar*)
{
    // The block stays after this key-in ends. Passing false lifts it, as the unblock key-in in
    // watermarkCommands.cpp does.
    if (wmdialog::certifyRight())
        mainHooks_setBlockUpdateWatermarksFromHooks(true);
}

void cmd_quillmarsh_watermark_viewflags(const MSWChar*)
{
    watermarkDialog_showFlags();
}

#define WM_TOOLBOX_WIDTH  180
#define WM_TOOLBOX_HEIGHT 60

void cmd_quillmarsh_dialog_watermarking(const MSWChar* unparsed)
{
    // A reference to the saved setting, so the assignments below change it at once and
    // setToolboxMark() sees the new value.
    Int32&             open = gSettings.login.WatermarkToolbox;
    const std::wstring argument = wmdialog::argumentOf(unparsed);
    // Without an argument the toolbox is toggled. Otherwise the number decides: 1 opens and 0
    // closes. Text that is not a number closes too, since wcstol() gives 0 for it.
    if (argument.empty())
        open = open ? 0 : 1;
    else
        open = std::wcstol(argument.c_str(), nullptr, 10) != 0;
    if (open)
    {
        // Before the login no dialog opens, but the setting is still changed and marked in the
        // menu.
        if (loginDialog_loggedIn())
            if (MSDialog* db = qxDialog_open(WATERMARK_DIALOGID_Toolbox))
                qxDialog_setSize(db, WM_TOOLBOX_WIDTH, WM_TOOLBOX_HEIGHT);
    }
    else
        qxDialog_close(WATERMARK_DIALOGID_Toolbox);
    wmdialog::setToolboxMark();
    mdlWindow_organizeApplicationArea();
}

/* ---- hooks ---- */

void watermarkHooks_toolboxDialog(DialogMessage* message)
{
    // Claimed in advance; the default branch takes it back for messages that are not handled here.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // The dialog has to ask for the docked-extent messages at creation, or the case below is
        // not reached.
        message->u.create.interests |= DIALOG_INTEREST_DockedExtent;
        break;
    case DIALOG_MESSAGE_DESTROY:
        // The setting is not changed here, so the menu mark keeps to what WatermarkToolbox says
        // even while the dialog goes away.
        wmdialog::setToolboxMark();
        break;
    case DIALOG_MESSAGE_DOCKEDEXTENT:
    {
        const int position = message->u.dockedExtent.dockPosition;
        // The reordering is queued so that it happens after this message has been dealt with, not
        // in the middle of the docking.
        if ((position == 3 || position == 4) && qxDialog_isNETDocked(message->db) &&
            gSettings.config.bToolsReorderAllWindows)
            wmdialog::queue(CMD_TOOLS_REORDER);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

namespace wmdialog {

/* the command each push button of the two dialogs queues */
const struct
{
    // The ids 25001 to 25004 are written out both here and in kToolboxItems, where they are
    // labelled Find, Read, Update and Sign. Change the two places together: a button without a row
    // here queues nothing when pressed.
    Int32  itemId;
    UInt64 command;
} kButtons[] = {
    {WATERMARK_ITEMID_Verify, CMD_TOOLS_VERIFY},
    {WATERMARK_ITEMID_ShowChanges, CMD_WM_SHOWCHANGES},
    {WATERMARK_ITEMID_Next, CMD_WM_FINDNEXT},
    {WATERMARK_ITEMID_Flags, CMD_WM_VIEWFLAGS},
    {25001, CMD_WM_FINDFIRST},
    {25002, 0x031E070000000000ULL},
    {25003, CMD_WM_UPDATEALL},
    {25004, 0x031E030000000000ULL},
};

} // namespace wmdialog

void watermarkHooks_buttons(DialogItemMessage* message)
{
    // Stays false unless a row of the table matches, which leaves other messages and unknown ids
    // to the host.
    message->msgUnderstood = false;
    if (message->messageType != DITEM_MESSAGE_BUTTON || !message->dialogItemP)
        return;
    for (const auto& b : wmdialog::kButtons)
        if (b.itemId == message->dialogItemP->id)
        {
            wmdialog::queue(b.command);
            message->msgUnderstood = true;
            return;
        }
}

/* ---- resources ---- */

namespace wmdialog {

// Labels carry id 0, since no code addresses them. Buttons name the hook WATERMARK_HOOKID_Buttons,
// through which a press reaches the kButtons table.
#define WM_LABEL(id, label, x, y) {RTYPE_Label, id, {x, y, 90, 12}, label, nullptr, 0, 0, 0, nullptr, 0}
#define WM_TEXT(id, x, y, w)      {RTYPE_Text, id, {x, y, w, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
#define WM_BUTTON(id, label, x, y) \
    {RTYPE_PushButton, id, {x, y, 80, 14}, label, nullptr, WATERMARK_HOOKID_Buttons, 0, 0, nullptr, 0}

// The rows of fields are 14 apart. The information field ends at 162 + 120 = 282 and the buttons
// at 288 + 14 = 302; a margin of 6 gives the height of 308 used below. The width of 366 is 354
// plus 6 on each side. An added row moves everything under it and raises the height.
const DialogItemRsc kInfoItems[] = {
    WM_LABEL(0, L"Status:", 6, 6),           WM_TEXT(WATERMARK_ITEMID_Status, 100, 6, 260),
    WM_LABEL(0, L"Model:", 6, 20),           WM_TEXT(WATERMARK_ITEMID_Model, 100, 20, 260),
    WM_LABEL(0, L"Type:", 6, 34),            WM_TEXT(WATERMARK_ITEMID_Kind, 100, 34, 260),
    WM_LABEL(0, L"Certified by:", 6, 48),    WM_TEXT(WATERMARK_ITEMID_User, 100, 48, 260),
    WM_LABEL(0, L"Certified on:", 6, 62),    WM_TEXT(WATERMARK_ITEMID_Time, 100, 62, 260),
    WM_LABEL(0, L"Feature tables:", 6, 76),  WM_TEXT(WATERMARK_ITEMID_Tables, 100, 76, 260),
    WM_LABEL(0, L"Expiry:", 6, 90),          WM_TEXT(WATERMARK_ITEMID_Expiry, 100, 90, 260),
    WM_LABEL(0, L"Computer:", 6, 104),       WM_TEXT(WATERMARK_ITEMID_Computer, 100, 104, 260),
    WM_LABEL(0, L"Excluded cells:", 6, 118), WM_TEXT(WATERMARK_ITEMID_ExcludedCells, 100, 118, 260),
    WM_LABEL(0, L"Total elements:", 6, 132), WM_TEXT(WATERMARK_ITEMID_Elements, 100, 132, 60),
    WM_LABEL(0, L"Models:", 170, 132),       WM_TEXT(WATERMARK_ITEMID_Models, 220, 132, 40),
    WM_LABEL(0, L"Reference elements:", 6, 146), WM_TEXT(WATERMARK_ITEMID_RefElements, 100, 146, 60),
    {RTYPE_MLText, WATERMARK_ITEMID_Information, {6, 162, 354, 120}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    WM_BUTTON(WATERMARK_ITEMID_Verify, L"Verify", 6, 288),
    WM_BUTTON(WATERMARK_ITEMID_ShowChanges, L"Show Changes", 94, 288),
    WM_BUTTON(WATERMARK_ITEMID_Next, L"Next", 182, 288),
    WM_BUTTON(WATERMARK_ITEMID_Flags, L"Flags", 270, 288),
};
// The item count is computed from the array, so a new item needs no second change here.
const DialogBoxRsc kInfoDialog = {WATERMARK_DIALOGID_Info, L"Watermark Information", 0, 0, {0, 0, 366, 308},
                                  kInfoItems, int(sizeof kInfoItems / sizeof kInfoItems[0])};

const DialogItemRsc kToolboxItems[] = {
    WM_BUTTON(25001, L"Find", 4, 4),
    WM_BUTTON(25002, L"Read", 88, 4),
    WM_BUTTON(25003, L"Update", 4, 22),
    WM_BUTTON(25004, L"Sign", 88, 22),
};
// The size of 180 by 60 is repeated in WM_TOOLBOX_WIDTH and WM_TOOLBOX_HEIGHT, which the key-in
// applies after opening. Keep both in step.
const DialogBoxRsc kToolboxDialog = {WATERMARK_DIALOGID_Toolbox, L"Watermarks", WATERMARK_HOOKID_Toolbox, 0,
                                     {0, 0, 180, 60}, kToolboxItems,
                                     int(sizeof kToolboxItems / sizeof kToolboxItems[0])};

// The size given is that of the dialog record alone. The items are reached through the pointer
// inside it, so the arrays must live as long as these entries, which their static storage ensures.
const MdlResourceEntry kEntries[] = {
    {RTYPE_DialogBox, WATERMARK_DIALOGID_Info, &kInfoDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, WATERMARK_DIALOGID_Toolbox, &kToolboxDialog, sizeof(DialogBoxRsc)},
};

} // namespace wmdialog

// A const object at namespace scope is private to its source file unless it was declared extern
// before, so these two depend on such a declaration in a header to be usable elsewhere.
const MdlResourceEntry* const watermarkDialog_resources = wmdialog::kEntries;
const int watermarkDialog_resourceCount = int(sizeof wmdialog::kEntries / sizeof wmdialog::kEntries[0]);
