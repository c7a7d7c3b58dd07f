/* Creating a level that a feature needs and the active model lacks. */
#include <cwchar>
#include <string>
#include "comConfig.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxLevel.h"

// Makes sure a named level exists in the active model, creating it when it does not. The check for
// the name comes first, then the host's capability for creating levels, then the user's consent in
// interactive use, and a later step is reached once the earlier ones have passed. A new level is
// followed by a rewrite of the level table, and a failure in either step reaches the caller as the
// host's own status.
#define LEVEL_NAME_MAXCHARS   511
#define LEVEL_MESSAGE_MAXCHARS 1024

static const wchar_t kCreateQuestion[] =
    L"The level '%ls' does not exist in this model and is not defined in your active DGNLIB files for the current "
    L"workspace.\n\nDo you wish to create it now?";

static std::wstring formatWithName(const wchar_t* format, const wchar_t* name)
{
    // The format's own length already covers the %ls it loses, so the buffer fits as long as the
    // format holds that single conversion; a failed conversion yields an empty text.
    std::wstring text(std::wcslen(format) + std::wcslen(name) + 1, L'\0');
    int n = std::swprintf(text.data(), text.size(), format, name);
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

/* true when the user agrees to create the level */
static bool askToCreate(const wchar_t* name, char* promptState)
{
    std::wstring question = formatWithName(kCreateQuestion, name);
    // The prompt with the check box needs promptState to store the choice. Without it, or once its
    // first byte is set, the plain box asks instead, and there Yes rather than OK means consent.
    if (!promptState || promptState[0])
        return qxDialog_openMessageBox(-121, question.c_str(), MSGBOX_ICON_QUESTION) == ACTIONBUTTON_YES;
    Int32 dontShow = 0;
    if (qxDialogMsgBox_promptOKCancel(&dontShow, L"Create New Level?", question.c_str(), L"Do not show me again.",
                                      nullptr, nullptr, 0) != ACTIONBUTTON_OK)
        return false;
    promptState[0] = dontShow ? 1 : 0;
    return true;
}

int comConfig_createMissingLevel(const wchar_t* levelName, bool interactive, char* promptState)
{
    if (!levelName || !*levelName)
        return QX_ERROR;
    DgnModelRefP model = mdlModelRef_getActive();
    if (qxLevel_nameExists(levelName, model, nullptr))
        return QX_SUCCESS;
    if (!mdlSystem_capabilityIsEnabled(CAPABILITY_LEVEL_CREATE))
    {
        if (interactive)
        {
            std::wstring note = formatWithName(
                L"Note: The level '%ls' does not exist.\n\nLevel creation has been disabled.", levelName);
            qxDialog_openMessageBox(-119, note.c_str(), MSGBOX_ICON_INFORMATION);
        }
        return QX_ERROR;
    }
    if (interactive && !askToCreate(levelName, promptState))
        return QX_ERROR;
    wchar_t name[LEVEL_NAME_MAXCHARS + 1];
    std::wcsncpy(name, levelName, LEVEL_NAME_MAXCHARS);
    // wcsncpy adds no terminator when the name fills all 511 characters.
    name[LEVEL_NAME_MAXCHARS] = 0;
    LevelId id = 0;
    StatusInt status = mdlLevel_create(model, name, LEVEL_NULL_CODE, &id);
    if (status == SUCCESS)
        status = mdlLevelTable_rewrite(model);
    if (status == SUCCESS)
        return QX_SUCCESS;
    if (interactive)
    {
        wchar_t message[LEVEL_MESSAGE_MAXCHARS];
        int n = std::swprintf(message, LEVEL_MESSAGE_MAXCHARS,
                              L"WARNING: Couldn't rewrite level table, error code %d. MicroStation reports the "
                              L"problem as follows:\n\n",
                              int(status));
        // The host's text goes behind the prefix, with the remaining room as its limit.
        if (n > 0 && n < LEVEL_MESSAGE_MAXCHARS - 1)
            mdlLevel_getErrorMessage(message + n, LEVEL_MESSAGE_MAXCHARS - n, status);
        qxDialog_openMessageBox(-119, message, MSGBOX_ICON_INFORMATION);
    }
    return status;
}
