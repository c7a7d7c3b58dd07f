/* The users list and the users file, and the user manager's process-wide state that other
   subsystems consult. */
#pragma once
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

/* Rereads the users file into the users list of the settings record (a DICTIONARY_SETTINGS):
   _QUILLMARSH_USERS_FILE, else "Users/Quillmarsh.pwl" in the server folder. QX_ERROR with the
   list null when there is no such file; else users_readPasswordFile's status. */
int users_readConfigDefinedPasswordFile(void* settings);
/* Appends every line of the users file that passes its checks to the list (UserProfile
   members) and sorts the list by login. A line that fails them is skipped with a warning.
   0 after a read; QX_ERROR for a null argument or when the file cannot be opened. */
int users_readPasswordFile(QXLIB_LINKEDLISTNODE* list, const WChar* path);
/* Writes every profile of the list to the file, one line each, replacing it; a file that
   cannot be opened asks to retry. 0, or QX_ERROR for a null argument or when not retried. */
int users_writePasswordFile(const WChar* path, QXLIB_LINKEDLISTNODE* list);
/* Writes the users list to the users file (the file the reader reads); its status. */
int users_profile_applyChanges();
/* The first profile whose login equals login ignoring case, else null (also for null
   arguments). */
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
