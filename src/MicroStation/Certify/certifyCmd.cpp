/*
 * Checks rights, asks the questions that precede a certification or signature, and starts the run.
 * The certify command places nothing itself: it saves the user's scan switches in sOverridden,
 * forces its own and queues the report, and certify_restoreScanSettings puts the saved ones back
 * later. Signing and the modified check call certify_processFile directly with options from the
 * newest valid watermark, so watermarkRead_findValidWatermarks has to fill the table first. The
 * sign dialog hands over its password and reason through gSettings, where confirmPassword and
 * placeSignature pick them up.
 */
#include "certifyCmd.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "certify.h"
#include "comLog.h"
#include "dialogResources.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "marker.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlFence.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxMathElmChecksum.h"
#include "qxTChar.h"
#include "server.h"
#include "users.h"
#include "watermark.h"
#include "watermarkRead.h"

namespace certifycmd {

constexpr UInt32 kCertifyRights = USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify;
constexpr UInt32 kSignRights = USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign;
constexpr const wchar_t* kDontShow = L"Do not show this message in the future.";

/* Both bits of the pair are needed. */
bool holdsRights(UInt32 rights)
{
    // Comparing with the whole mask is what demands both bits. With the certify mask 0x880, a user
    // holding just 0x800 gives 0x800, which differs from the mask, and is refused; a plain
    // non-zero test would let that user through.
    return (gSettings.currentUser.iRights & rights) == rights;
}

std::vector<TChar> tcharOf(const std::wstring& text)
{
    // Four units per wide character leave room for multi-byte text, and the extra one stays zero
    // as the terminator because the conversion is offered one unit less than the buffer holds. A
    // text of 10 characters gets 41 units, of which 40 are offered.
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

std::vector<TChar> tcharOfField(const char* field, size_t bytes)
{
    // The profile fields have a fixed size and may be filled to the last byte without a
    // terminator, so the buffer is one element longer than the field.
    std::vector<TChar> out(bytes + 1, 0);
    qxData_textFromCp1252Field(out.data(), out.size(), field, bytes);
    return out;
}

std::wstring wideOfField(const char* field, size_t bytes)
{
    // Returning the pointer builds the string up to the first zero, so the padding behind a short
    // name does not become part of it.
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}

/* Clears a buffer that held a password; the writes are not optimised away. */
void wipe(void* buffer, size_t bytes)
{
    // The volatile access is what keeps the writes: clearing a buffer that is not read again could
    // otherwise be dropped as having no effect.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (bytes--)
        *p++ = 0;
}

/* The newest of the valid watermarks read into watermark_active, or null. */
WATERMARK_INFO* newestValidWatermark()
{
    // The result points into the watermark table itself, so it holds only until the table is read
    // again. Copy out what is needed after that.
    WATERMARK_INFO* newest = nullptr;
    // Entries without a file position are passed over. The comparison is strict, so of two
    // watermarks with the same time the one earlier in the table is returned.
    for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; ++i)
        if (watermark_active[i].filePos &&
            (!newest || watermark_active[i].info.certificationTime > newest->certificationTime))
            newest = &watermark_active[i].info;
    return newest;
}

/* The checksum options a watermark was made with, as its stored option words give them back.
   Matching ids and times on top of them (as a fixed verification set would) finds every
   certification made with the current options changed. */
void storedChecksumOptions(QXLIB_CHECKSUMOPTIONS* options, const WATERMARK_INFO* w)
{
    watermarkInfo_getChecksumOptions(options, w);
}

/* The stored options of the watermark that are no checksum flags. The marker predicate is
   true when marker cells were left out (option bit 8 is where the placing run stores it). */
void storedCertifyOptions(WATERMARK_CERTIFY_OPTIONS* options, const WATERMARK_INFO* w)
{
    options->markersLeftOut = watermarkInfo_isChecksumMarkers(w);
    // The stored words say whether raster frames and attachments went into the checksum, while the
    // options say whether they are ignored, hence the negation on these two. The stored ignore
    // flags below have the same sense as the options and are copied straight.
    options->rasterFramesIgnored = !watermarkInfo_isChecksumRasterFrames(w);
    options->rasterAttachmentsIgnored = !watermarkInfo_isChecksumRasterAttachments(w);
    options->ignoreGeorefs = watermarkInfo_isIgnoreGeorefs(w);
    options->checkUndisplayedRefs = watermarkInfo_isCheckUndisplayedRefs(w);
    options->ignoreClipped = watermarkInfo_isIgnoreClipped(w);
    options->ignoreExtracted = watermarkInfo_isIgnoreExtractedModels(w);
    options->ignoreHidden = watermarkInfo_isIgnoreHiddenModels(w);
}

int nestingDepthOfSettings()
{
    // The legacy switch wins over the configured level: with it on, -1 is passed whatever
    // iReportRefsNestLevel holds.
    return gSettings.config.bReportRefsLegacyNesting ? -1 : gSettings.config.iReportRefsNestLevel;
}

/* ---- the certify command ---- */

/* A question with the "do not show" toggle; a ticked toggle sets *disabled. */
bool askWithToggle(const wchar_t* title, const std::wstring& text, Int32* disabled, int icon)
{
    bool dontShow = false;
    const int answer = mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1304, title, text.c_str(), nullptr, nullptr,
                                               kDontShow, &dontShow, icon);
    // The toggle counts whichever button was pressed, and an unticked one leaves *disabled as it
    // was. The callers pass a reference into gSettings, so the choice lasts beyond this command
    // and later calls skip the question as if it had been answered with OK.
    if (dontShow)
        *disabled = 1;
    return answer == ACTIONBUTTON_OK;
}

bool askOKCancel(const wchar_t* text)
{
    // Any answer other than OK counts as a refusal, including a box that was closed.
    return errorMsg_logMessage(tcharOf(text).data(), MSGBOX_OKCANCEL_112, MSGBOX_ICON_WARNING, true) ==
           ACTIONBUTTON_OK;
}

/* A note where no question can be asked: the message log of a non-graphical run, else the
   general log, so a silent command shows no box. */
void note(const TChar* text)
{
    // In the log branch the text is an argument and not the format, so a percent sign in it is
    // printed as it stands.
    if (!gSettings.graphicsMode)
        errorMsg_logInfo(text);
    else
        comLog_message(true, 1, TEXT("%") QX_PRI_T, text);
}

bool someScanTypeOff()
{
    // This list has to match the switches overrideScanSettings turns on. A kind added there alone
    // would be forced on without the user being warned.
    const DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
    for (Int32 on : {t.iLinear, t.iShape, t.iText, t.iCells, t.iDim, t.iTags, t.iHatch, t.iLeader, t.iSolid})
        if (!on)
            return true;
    return false;
}

/* The warnings about what certification overrides; false when one was cancelled. */
bool warnAboutOverrides(bool interactive)
{
    // Apart from the "do not show" choice nothing is changed here, so a cancelled warning leaves
    // the user's scan settings as they were.
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // The warning needs both the toggle and a defined fence. A toggle that is on without a fence
    // is still cleared by overrideScanSettings, but without a word, since it limits nothing.
    if (conform.iClipFence && mdlFence_isDefined())
    {
        if (!interactive)
            note(TEXT("Note: Disabling defined scan boundary."));
        else if (!askOKCancel(L"WARNING: The Fence Scan Boundary toggle is turned ON.\n\nThis option is disabled during "
                              L"certification, since unmatched elements are not allowed in any part of a certified "
                              L"design file. Press 'OK' to continue."))
            return false;
    }
    if (gSettings.dialog.report.watermarkOpts.iReplaceWaterMark)
    {
        Int32& disabled = gSettings.dialog.prompts.disabled.iOverwriteWatermarks;
        if (!interactive)
            note(TEXT("Note: updating existing watermarks."));
        else if (!disabled &&
                 !askWithToggle(L"Update Existing Watermarks",
                                L"WARNING: The 'Update Existing Watermarks' toggle is turned ON. This means that "
                                L"existing Watermarks will be replaced.\n\nPress 'Cancel' and then change the 'Certify "
                                L"Options' if you want to turn this feature OFF.",
                                &disabled, MSGBOX_ICON_WARNING))
            return false;
    }
    // Unlike the two cases above, this one has no note for a silent run: the scan types are simply
    // turned on.
    if (interactive && someScanTypeOff() &&
        !askOKCancel(L"WARNING: Some of the Scan Feature Types are turned OFF.\n\nThese options are disabled during "
                     L"certification, since all element types are scanned during certification. Press 'OK' to "
                     L"continue."))
        return false;
    return true;
}

/* Certification scans everything: no fence (given back after the run), no selection set,
   every element type. */
/* The user's switches a certify run overrides, kept for the run's end. */
struct OverriddenSwitches
{
    // True from the override until the restore. The other members hold the user's values only
    // while it is set.
    bool                         held = false;
    DICTIONARY_SETTINGS_SCANTYPE scanType{};
    Int32                        selectionSet = 0, waterMarks = 0;
};
OverriddenSwitches sOverridden;

void overrideScanSettings()
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // The snapshot has to come before the writes below. Without the test on held, a second call
    // would save the forced values as the user's own and the restore would then make them
    // permanent.
    if (!sOverridden.held)   /* a second certify before the first run ended keeps the user's own */
        sOverridden = {true, conform.scanType, conform.iSelectionSet, gSettings.dialog.report.iWaterMarks};
    gSettings.dialog.report.iCertify = 1;
    gSettings.dialog.report.iWaterMarks = 1;
    // The fence toggle is not part of the snapshot. biClipFenceCleared records that it was on, and
    // it is set only in that case, so a fence toggle the user had off is not marked for return.
    if (conform.iClipFence)
    {
        conform.iClipFence = 0;
        conform.biClipFenceCleared = true;
    }
    conform.iSelectionSet = 0;
    DICTIONARY_SETTINGS_SCANTYPE& t = conform.scanType;
    t.iLinear = t.iShape = t.iText = t.iCells = t.iDim = t.iTags = t.iHatch = t.iLeader = t.iSolid = 1;
    t.iToggleAll = 1;
}

/* ---- signing ---- */

/* The stored password of the logged-in user: the users file's profile of the login. */
const UserProfile* storedProfile()
{
    // The lookup may give null. passwordMatches tests for that and refuses whatever was typed.
    return users_getProfileFromLoginName(gSettings.usersList,
                                         wideOfField(gSettings.login.User, sizeof gSettings.login.User).c_str());
}

/* Compares the typed password's hash and length with the stored ones. An empty entry never
   matches, so a profile without a password cannot be signed for by pressing OK. */
bool passwordMatches(const char* typed, const UserProfile* profile)
{
    const size_t length = strnlen(typed, sizeof gSettings.login.Password);
    // The profile is tested before its members are read. The length is compared before the hash,
    // so an entry of the wrong length is refused without being encoded.
    return profile && length > 0 && length == profile->ulPasswordLength &&
           qxMath_encodeAString(typed) == profile->iPasswordHash;
}

/* Asks for the password in the dialog until it is right (true) or the dialog is cancelled.
   The login's password buffers are set aside for the dialog and given back afterwards. */
bool confirmPassword()
{
    // The dialog's items are bound by name to gSettings.login, so what the user types lands in the
    // same buffers that hold the login's own password. Without the copies, signing would destroy
    // the login.
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    char savedPassword[sizeof login.Password], savedDummy[sizeof login.DummyPassword];
    std::memcpy(savedPassword, login.Password, sizeof savedPassword);
    std::memcpy(savedDummy, login.DummyPassword, sizeof savedDummy);
    /* whose password it is stays fixed, whatever the dialog's name item holds */
    char loginName[sizeof login.User];
    std::memcpy(loginName, login.User, sizeof loginName);
    const std::wstring user = wideOfField(loginName, sizeof loginName);
    // Looked up once, before the dialog can touch login.User, so every try is compared with the
    // same profile.
    const UserProfile* profile = storedProfile();
    bool confirmed = false;
    for (;;)
    {
        // Cleared before each showing, so the dialog opens neither with the login's password nor
        // with the previous wrong entry.
        wipe(login.Password, sizeof login.Password);
        wipe(login.DummyPassword, sizeof login.DummyPassword);
        int action = ACTIONBUTTON_CANCEL;
        // A dialog that cannot be opened is treated like Cancel. Trying again would keep the loop
        // running without the user having a way out.
        if (mdlDialog_openModal(&action, 0, SIGNDIALOG_ID) != SUCCESS || action != ACTIONBUTTON_OK)
            break;
        confirmed = passwordMatches(login.Password, profile);
        // The entry is cleared straight after the comparison, so it is no longer in gSettings
        // while the error box below waits for an answer.
        wipe(login.Password, sizeof login.Password);
        if (confirmed)
            break;
        const std::wstring text = L"ERROR: The password for user '" + user + L"' is incorrect.";
        errorMsg_logMessage(tcharOf(text).data(), MSGBOX_OK_119, MSGBOX_ICON_CRITICAL, true);
    }
    wipe(login.DummyPassword, sizeof login.DummyPassword);
    // Both ways out of the loop come through here. The copies cover the whole buffers, so an entry
    // typed before pressing Cancel is overwritten as well.
    std::memcpy(login.User, loginName, sizeof login.User);
    std::memcpy(login.Password, savedPassword, sizeof login.Password);
    std::memcpy(login.DummyPassword, savedDummy, sizeof login.DummyPassword);
    // The local copies held the login's real password, so they are cleared before the stack frame
    // is given up.
    wipe(savedPassword, sizeof savedPassword);
    wipe(savedDummy, sizeof savedDummy);
    return confirmed;
}

/* The placing run of a signature over the active drawing. */
int placeSignature()
{
    const UserProfile& user = gSettings.currentUser;
    const DICTIONARY_SETTINGS_REPORT_WATERMARKOPTS& opts = gSettings.dialog.report.watermarkOpts;
    QXLIB_CHECKSUMOPTIONS     checksum{};
    WATERMARK_CERTIFY_OPTIONS options{};
    // A valid watermark already in the drawing decides what the checksum covers. The current
    // settings are used only when there is none.
    if (const WATERMARK_INFO* newest = newestValidWatermark())
    {
        storedChecksumOptions(&checksum, newest);
        storedCertifyOptions(&options, newest);
    }
    else
    {
        watermark_setCurrentChecksumOptions(&checksum);
        // Only the raster switches come from the settings here, and their sense is turned round:
        // iCertifyRasterRefs of 0 sets both ignore flags. The remaining ignore options stay false
        // from the initialiser.
        options.rasterFramesIgnored = options.rasterAttachmentsIgnored = !opts.iCertifyRasterRefs;
    }
    // storedCertifyOptions does not fill the five options set from here on, so they are set for
    // both branches. Transience and true scale follow from the user's rights, not from a choice in
    // the dialog.
    options.digitalSignature = true;
    options.references = opts.iCertifyRefFiles != 0;
    options.designSettings = opts.iCertifyMetaData != 0;
    options.transient = (user.iRights & USERS_RIGHT_TransientSignature) != 0;
    options.trueScale = (user.iRights & USERS_RIGHT_SignatureCellTrueScale) != 0;

    WChar active[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    qxDgnFile_getActiveDgnName(active, true);
    // certifyCmd_signDialogHook stored this reason when the dialog was closed with OK, so
    // confirmPassword has to have run before.
    const std::vector<TChar> reason = tcharOfField(gSettings.watermarkCommentA, sizeof gSettings.watermarkCommentA);
    const CERTIFY_RUN_SETTINGS run{gSettings.config.cWatermarkCellExclusionsP, gSettings.config.cCheckIgnoredLevelsP,
                                   gSettings.config.cReportIgnoredRefFilesP};
    comLog_beginLog(TEXT("Sign Drawing"), 0);
    // The two flags after the cell exclusions are true, false for this placing run;
    // certify_checkFileModified passes false, true. The expiry is 0 and the scan period null here,
    // where the check passes the stored ones.
    const int status = certify_processFile(active, nullptr, nullptr, nullptr, 0, nullptr, &user, reason.data(), &run,
                                           gSettings.config.cWatermarkCellExclusionsP, true, false,
                                           opts.iReplaceWaterMark != 0, &options, nestingDepthOfSettings(), &checksum,
                                           0, nullptr, nullptr, nullptr, nullptr, nullptr);
    comLog_endLog(TEXT("Sign Drawing"), 0);
    return status;
}

} // namespace certifycmd

int certify_checkFileModified(const WChar* designFile)
{
    using namespace certifycmd;
    if (!designFile || !designFile[0])
        return QX_ERROR;
    // The table must be filled before the newest entry can be chosen. Both early returns lie
    // before the block call below, so neither needs to unblock.
    watermarkRead_findValidWatermarks();
    WATERMARK_INFO* newest = newestValidWatermark();
    if (!newest)
        return QX_ERROR;
    // Paired with certify_unblockWatermarks after the run. A return added in between would leave
    // watermarks blocked.
    certify_blockWatermarks();
    // Fills watermark_activeSettings, from which the references and design settings options are
    // taken below.
    watermarkRead_getActiveWMSettings();

    QXLIB_CHECKSUMOPTIONS checksum{};
    storedChecksumOptions(&checksum, newest);
    WATERMARK_CERTIFY_OPTIONS options{};
    storedCertifyOptions(&options, newest);
    options.references = watermark_activeSettings.references;
    options.designSettings = watermark_activeSettings.designSettings;
    options.digitalSignature = watermark_isDigitalSignature(newest);
    options.transient = watermark_isTransient(newest);
    // Bit 5 of the option word: 0x20 gives 1, 0x1F gives 0.
    options.trueScale = (newest->optionWord >> 5) & 1;
    DICTIONARY_SETTINGS_PERIOD period{};
    watermarkInfo_getScanPeriod(&period, newest);
    /* the record is re-read below, so its lists are copied out of the table first */
    const std::basic_string<TChar> exclusions = newest->excludedCells, ignoredLevels = newest->ignoredLevels,
                                   ignoredRefs = newest->excludedRefFiles, tables = newest->featureTables;
    const int nesting = newest->refNestingDepth;
    const UInt32 expiry = newest->expiryTime;
    // The structure holds pointers into the strings copied above, so those must live until the run
    // has returned.
    const CERTIFY_RUN_SETTINGS run{exclusions.c_str(), ignoredLevels.c_str(), ignoredRefs.c_str()};

    comLog_beginLog(TEXT("Check File Modified"), 0);
    // The stored feature tables go in where placeSignature passes the reason. The run's status is
    // not kept; its effect is seen in the table that is read again below.
    certify_processFile(designFile, nullptr, nullptr, nullptr, 0, nullptr, &gSettings.currentUser, tables.c_str(),
                        &run, exclusions.c_str(), false, true, false, &options, nesting, &checksum, expiry, &period,
                        nullptr, nullptr, nullptr, nullptr);
    comLog_endLog(TEXT("Check File Modified"), 0);
    certify_unblockWatermarks();
    watermarkRead_findValidWatermarks();
    return QX_ERROR;
}

int certify_cmd(bool silent)
{
    using namespace certifycmd;
    if (!holdsRights(kCertifyRights))
    {
        errorMsg_noPrivilege(TEXT("Certify"));
        return QX_ERROR;
    }
    // A silent command in a graphical session counts as non-interactive too, so its remarks go to
    // the log and no question is asked.
    const bool interactive = gSettings.graphicsMode && !silent;
    Int32& suppressed = gSettings.dialog.prompts.disabled.iBatchCommandPrompt;
    if (interactive && !suppressed)
    {
        const std::wstring name = wideOfField(gSettings.currentUser.cFullNameA, sizeof gSettings.currentUser.cFullNameA);
        const std::wstring text =
            name.empty() ? L"This will certify all chosen design files as being approved, where no errors are "
                           L"encountered.\n\nDo you wish to continue?"
                         : L"This will certify all chosen design files as being approved by user: '" + name +
                               L"', where no errors are encountered.\n\nDo you wish to continue?";
        if (!askWithToggle(L"Continue?", text, &suppressed, MSGBOX_ICON_QUESTION))
            return QX_ERROR;
    }
    // Cancelling here leads the user to the scan area, where the settings in question are;
    // cancelling the first question just ends the command.
    if (!warnAboutOverrides(interactive))
    {
        mdlDialog_cmdNumberQueue(false, CERTIFYCMD_CMD_ScanArea, nullptr, nullptr);
        return QX_ERROR;
    }
    // Nothing has been overridden before this point, so each refusal above leaves the switches
    // alone. It has to precede the queued report, which runs with these settings.
    overrideScanSettings();
    mdlDialog_cmdNumberQueue(false, CERTIFYCMD_CMD_ReportGenerate, silent ? L"SILENT" : nullptr, nullptr);
    return QX_SUCCESS;
}

void certify_restoreScanSettings()
{
    using namespace certifycmd;
    // Without a snapshot the members are zero, and writing them back would turn the user's scan
    // types off.
    if (!sOverridden.held)
        return;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.scanType = sOverridden.scanType;
    conform.iSelectionSet = sOverridden.selectionSet;
    gSettings.dialog.report.iWaterMarks = sOverridden.waterMarks;
    // Clears held, so a second call does nothing and the next certify takes a fresh snapshot.
    sOverridden = {};
}

int certify_signDrawing()
{
    using namespace certifycmd;
    // The login comes first because the rights, cells and password checked below belong to the
    // logged-in user.
    if (!loginDialog_loggedIn())
    {
        const int status = server_openConnectDialog();
        if (status != QX_SUCCESS)
            return status;
    }
    if (!holdsRights(kSignRights))
    {
        errorMsg_noPrivilege(TEXT("Sign Drawing"));
        return QX_ERROR;
    }
    const UserProfile& user = gSettings.currentUser;
    const std::vector<TChar> markerCell = tcharOfField(user.cSignatureMarkerCellA, sizeof user.cSignatureMarkerCellA);
    const std::vector<TChar> watermarkCell = tcharOfField(user.cSignatureCellA, sizeof user.cSignatureCellA);
    const std::vector<TChar> library = tcharOfField(user.cSignatureCellLibA, sizeof user.cSignatureCellLibA);
    // Both cells are looked for before the password is asked, so a missing one ends the command
    // without the user having typed anything.
    if (!marker_findLibCells(markerCell.data(), watermarkCell.data(), library.data(), true))
        return QX_ERROR;
    marker_testForMarkerCell(1);
    if (!confirmPassword())
        return QX_ERROR;
    // Read just before placing, because placeSignature takes its options from the newest entry.
    // The second read brings the table up to date with what the run placed.
    watermarkRead_findValidWatermarks();
    const int status = placeSignature();
    watermarkRead_findValidWatermarks();
    return status;
}

/* ---- the password dialog ---- */

/* set by an OK whose reason is too long: the dialog stays open for the user to shorten it */
static bool sKeepSignDialog = false;

void certifyCmd_signDialogHook(DialogMessage* message)
{
    // Set first and taken back in the branches that leave the message to the default handling.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_INIT:
        sKeepSignDialog = false;
        qxDialog_itemSetValueAChar(gSettings.watermarkCommentA, message->db, SIGNDIALOG_ITEM_Comment, RTYPE_Text);
        break;
    case DIALOG_MESSAGE_ACTIONBUTTON:
        if (message->u.actionButton.actionType == ACTIONBUTTON_OK)
        {
            /* one more than the field, to tell a reason that does not fit: a cut one would be signed */
            const size_t field = sizeof gSettings.watermarkCommentA - 1;
            // With a field of 64 bytes, for example, the limit is 63 and up to 64 characters are
            // asked for. A result of 64 shows that the reason does not fit.
            WChar reason[sizeof gSettings.watermarkCommentA + 1] = L"";
            qxDialog_itemGetValueMSWChar(reason, field + 1, message->db, SIGNDIALOG_ITEM_Comment, RTYPE_Text);
            if (std::wcslen(reason) > field)
            {
                // OK already leads to the dialog being closed, so the flag lets the BEFOREDESTROY
                // message stop that. The stored reason is left unchanged in this case.
                sKeepSignDialog = true;
                qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                                         L"The reason is longer than %d characters. Please shorten it.", int(field));
            }
            else
                qxData_wideToCp1252Field(gSettings.watermarkCommentA, sizeof gSettings.watermarkCommentA, reason);
        }
        break;
    case DIALOG_MESSAGE_BEFOREDESTROY:
        if (sKeepSignDialog)
        {
            // Clearing the flag makes the refusal count for one close. Left set, it would keep
            // Cancel from closing the dialog too.
            sKeepSignDialog = false;
            message->u.beforeDestroy.cancel = true;
        }
        else
            message->msgUnderstood = false;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

#define SIGN_LOGIN "gSettings.login."

// User and Password are bound to gSettings.login by their access strings. The reason has none: the
// hook fills it on INIT and reads it on OK, which is what allows the length check.
static const DialogItemRsc signItems[] = {
    {RTYPE_Text, SIGNDIALOG_ITEM_User, {70, 6, 150, 12}, L"User:", SIGN_LOGIN "User", LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_Text, SIGNDIALOG_ITEM_Password, {70, 22, 150, 12}, L"Password:", SIGN_LOGIN "Password",
     LOGINDIALOG_HOOK_Text, TEXT_NOECHO, 0, nullptr, 0},
    {RTYPE_Text, SIGNDIALOG_ITEM_Comment, {70, 38, 150, 12}, L"Reason:", nullptr, LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {50, 58, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK,
     nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {130, 58, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

// The item count is computed from the array, so an item added there needs no change here, but the
// box height has to leave room for it.
static const DialogBoxRsc signBox = {SIGNDIALOG_ID, L"Sign Drawing", SIGNDIALOG_HOOK_Dialog, 0, {0, 0, 230, 78},
                                     signItems, int(sizeof signItems / sizeof signItems[0])};

const MdlResourceEntry certifyCmd_resources[] = {
    {RTYPE_DialogBox, SIGNDIALOG_ID, &signBox, sizeof(DialogBoxRsc)},
};
const int certifyCmd_resourceCount = int(sizeof certifyCmd_resources / sizeof certifyCmd_resources[0]);
