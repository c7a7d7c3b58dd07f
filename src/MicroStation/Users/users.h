/* The users list and the users file, and the user manager's process-wide state that other
   subsystems consult. */
#pragma once
#include <cstddef>
#include <string>
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;
struct UserProfile;

/* The rights word of a UserProfile: one bit a right; bits 30 and 31 carry no meaning. */
enum UsersRight : UInt32
{
    USERS_RIGHT_Administrator            = 0x1,
    USERS_RIGHT_EditStandard             = 0x2,
    USERS_RIGHT_SuggestFeature           = 0x4,
    USERS_RIGHT_Conform                  = 0x8,
    USERS_RIGHT_Report                   = 0x10,
    USERS_RIGHT_LockDisciplines          = 0x20,
    USERS_RIGHT_LockReportDatabase       = 0x40,
    USERS_RIGHT_PlaceCertifyMarkers      = 0x80,
    USERS_RIGHT_Drafting                 = 0x100,
    USERS_RIGHT_StorePassword            = 0x200,
    USERS_RIGHT_Configure                = 0x400,
    USERS_RIGHT_Certify                  = 0x800,
    USERS_RIGHT_ViewStandard             = 0x1000,
    USERS_RIGHT_LockFeatureTables        = 0x2000,
    USERS_RIGHT_AutoStartDrafting        = 0x4000,
    USERS_RIGHT_AddOtherTables           = 0x8000,
    USERS_RIGHT_PlaceSignatureMarkers    = 0x10000,
    USERS_RIGHT_Sign                     = 0x20000,
    USERS_RIGHT_NativeDiscipline         = 0x40000,   /* not a privilege: cDisciplinesA is a folder */
    USERS_RIGHT_TransientWatermark       = 0x80000,
    USERS_RIGHT_TransientSignature       = 0x100000,
    USERS_RIGHT_SignatureMarkerTrueScale = 0x200000,
    USERS_RIGHT_SignatureCellTrueScale   = 0x400000,
    USERS_RIGHT_CertifyMarkerTrueScale   = 0x800000,
    USERS_RIGHT_WatermarkCellTrueScale   = 0x1000000,
    USERS_RIGHT_UserManager              = 0x2000000,
    USERS_RIGHT_Brand                    = 0x4000000,
    USERS_RIGHT_ModifyBranding           = 0x8000000,
    USERS_RIGHT_Group                    = 0x10000000,
    USERS_RIGHT_LockStandard             = 0x20000000,
};
/* what an administrator always holds */
#define USERS_RIGHTS_AdministratorImplied \
    (USERS_RIGHT_UserManager | USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding)
/* the tool privileges; a user profile holds at least one of them */
#define USERS_RIGHTS_ToolPrivileges                                                                          \
    (USERS_RIGHT_Administrator | USERS_RIGHT_EditStandard | USERS_RIGHT_Conform | USERS_RIGHT_Report |      \
     USERS_RIGHT_Drafting | USERS_RIGHT_ViewStandard | USERS_RIGHT_UserManager | USERS_RIGHT_Brand |        \
     USERS_RIGHT_ModifyBranding)

/* The context of usersFunc_countNumLoginMatches. */
struct LoginCount
{
    const char* login;
    UInt32      count;
};

/* The context of usersFunc_writeCSVLine: the open file and the layout (USERS_CSV_*). */
struct QXTextFile;
struct CsvWriteCtx
{
    QXTextFile* file;
    int         layout;
};
/* CSV layouts of users: login and password; login and full name; all three */
#define USERS_CSV_LoginPassword         0
#define USERS_CSV_LoginFullName         1
#define USERS_CSV_LoginFullNamePassword 2

struct ListModel;

/* What the last read of the configured users file found: no file, a file that could not
   be read, or a file read with its lines kept (the profiles of the list) and dropped. The
   start-up and the login decide on it whether this is an installation without users. */
enum UsersFileKind
{
    USERS_FILE_Absent,
    USERS_FILE_Unreadable,
    USERS_FILE_Read,
};
struct UsersFileState
{
    UsersFileKind kind;
    int           kept, dropped;
};
/* The state users_readConfigDefinedPasswordFile left (absent before the first read). */
const UsersFileState* users_getFileState();

/* Rereads the users file into the users list of the settings record (a DICTIONARY_SETTINGS):
   _QUILLMARSH_USERS_FILE, else "Users/Quillmarsh.pwl" in the server folder. QX_ERROR with the
   list null when there is no such file; else users_readPasswordFile's status. Sets the
   state users_getFileState gives. */
int users_readConfigDefinedPasswordFile(void* settings);
/* Appends every line of the users file that passes its checks to the list (UserProfile
   members) and sorts the list by login. A line that fails them is skipped with a warning.
   0 after a read; QX_ERROR for a null argument or when the file cannot be opened. */
int users_readPasswordFile(QXLIB_LINKEDLISTNODE* list, const WChar* path);
/* Writes every profile of the list to the file, one line each: a new file in the same
   folder, renamed over the old one, whose permissions it keeps, so a failed write leaves
   the old file whole. A file that cannot be written or replaced asks to retry. 0, or
   QX_ERROR for a null argument, when not retried, or for a profile with a ';' or a control
   character in a field (shown, naming the field; nothing written). */
int users_writePasswordFile(const WChar* path, QXLIB_LINKEDLISTNODE* list);
/* The name of the first field of the profile holding a character the users file cannot
   hold (';' or a control character: "login", "full name", "disciplines", ...), with that
   character in *found (null: not wanted); null when there is none. */
const char* users_fieldWithInvalidCharacter(const UserProfile* profile, char* found);
/* How a message shows such a character: "';'", or a control character's code ("0x0A"). */
std::wstring users_describeInvalidCharacter(char c);
/* Writes the users list to the users file (the file the reader reads), with the lines its
   last read dropped written back as they were, then the password
   verifiers beside it (a failure there is shown, not returned); the users file's status. */
int users_profile_applyChanges();
/* The users file the reader reads (size characters with the terminator); empty when the
   path does not fit there or the server folder is too long to hold it. */
void users_getConfiguredFilePath(WChar* out, size_t size);
/* The bytes into a new file beside path, renamed over it as the users file is written
   (a file replaced keeps its permissions; a first one only its owner may read and write);
   false, with the old file whole and nothing left beside it, when any step fails. */
bool users_replaceFileWhole(const WChar* path, const char* bytes, size_t size);
/* The first profile whose login equals login ignoring case (Windows-1252), else null (also
   for null arguments and an empty login). */
UserProfile* users_getProfileFromLoginName(QXLIB_LINKEDLISTNODE* list, const wchar_t* login);
/* The list sort's callback: *swap when b's login sorts before a's, by unsigned byte value. */
int usersFunc_sortUsersList(bool* swap, QXLIB_LINKEDLISTNODE* a, QXLIB_LINKEDLISTNODE* b, void* unused);

/* Sets or clears the block on saving the settings file; clearing the settings sets it so
   the cleared values are not written back at unload. */
void users_blockSaveSettings(bool block);
/* True while saving the settings file is blocked. */
bool users_isSaveSettingsBlocked();
/* "name (extra)", or the name alone for an empty extra; out holds size characters. QX_ERROR
   for a null out, and with neither name nor extra (out then empty). */
int users_buildDisplayName(wchar_t* out, const wchar_t* name, const wchar_t* extra, size_t size);

/* The rights word with the dependencies between its bits applied in their order (edit
   standard implies view standard; suggest needs conform; locked tables need locked
   disciplines; auto-start needs drafting; without locked tables other tables may be added;
   certify needs report and certification markers; a transient watermark needs certify;
   sign needs signature markers; a transient signature needs sign; an administrator holds
   USERS_RIGHTS_AdministratorImplied; modify branding needs brand). */
UInt32 users_applyRightsDependencies(UInt32 rights);

/* The first profile whose full name equals fullName ignoring case (Windows-1252), else
   null (also for null arguments). */
UserProfile* users_getProfileFromFullName(QXLIB_LINKEDLISTNODE* list, const wchar_t* fullName);
/* List-search callbacks of the two lookups: 1 when the profile's login (full name) equals
   the text converted to Windows-1252, ignoring case; else 0 (also for null arguments). */
int usersFunc_matchLoginName(UserProfile* profile, const wchar_t* login);
int usersFunc_matchFullName(UserProfile* profile, const wchar_t* fullName);
/* List-walk callback: adds 1 to ctx->count when the profile's login equals ctx->login
   exactly (case-sensitive). Returns 0. */
int usersFunc_countNumLoginMatches(UserProfile* profile, LoginCount* ctx);
/* "Group" for a group profile, else "User", written into one static buffer that is
   returned (its old text for a null profile). */
const wchar_t* users_getUserTypeName(UserProfile* profile);
/* List-walk callback: appends a group profile's login to the growing string *list (host
   heap, qxStringDynamic_freeW), ";" between logins; others are skipped. Returns 0. */
int users_buildGroupStringAsList(UserProfile* profile, wchar_t** list);
/* The inverse of users_buildDisplayName on 8-bit text: name = the text before the first
   '(' and extra = the text between it and the next ')', trailing blanks removed from both.
   Each output (null: not wanted) holds strlen(text) + 1 bytes. QX_ERROR for a null text
   or when both outputs are null. */
int users_splitDisplayName(char* name, char* extra, const char* text);
/* The first blank-separated word of the full name (at most 64 characters; out holds 65)
   with its first letter upper-cased. Returns 0 (out empty for a null name). */
int usersFunc_getFirstName(wchar_t* out, const wchar_t* fullName);
/* The initials: the first character upper-cased, then the character after the first blank
   as it is; one character when there is no blank. out holds 3. Returns 0. */
int usersFunc_getInitials(wchar_t* out, const wchar_t* fullName);

/* Asks for the layout ("Export Users CSV File") and writes one line a profile. QX_ERROR
   for a null argument, when the box is not left with OK, or when the file cannot be
   written (box -97). */
int users_exportCSVFile(const wchar_t* path, QXLIB_LINKEDLISTNODE* list);
/* List-walk callback of the export: the profile's line in ctx's layout ("%s, %d, %d",
   "%s, %s" or "%s, %s, %d, %d"), a login or full name holding ',' or '"' or an end blank
   in double quotes (inner quotes doubled). Returns 0 (QX_ERROR for a null argument). */
int usersFunc_writeCSVLine(UserProfile* profile, CsvWriteCtx* ctx);
/* Asks for the layout ("Import Users CSV File", with the toggle that copies the selected
   user's other settings) and the password option, then appends one profile a non-empty
   line of the CSV file to the list and a row (login, full name, type) to the model (null:
   none); a field in double quotes is read up to its closing quote. A password read in
   plain text is remembered as typed (see users_notePasswordTyped). QX_ERROR for a null path or list, a box not left with OK, the toggle on without
   a selected profile (box -97), or a file that cannot be opened. */
int users_importCSVFile(const wchar_t* path, QXLIB_LINKEDLISTNODE* list, const UserProfile* selected,
                        ListModel* model);
