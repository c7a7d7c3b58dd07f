#include "mainUtility.h"
#include "toolsMessages.h"

int toolsMessages_getNumMsgsByStatus(const wchar_t* user, int)
{
    if (!user)
        return 0;
    /* the mailboxes come with a later version; nothing can be counted before */
    mainUtility_logNotAvailable(TEXT("toolsMessages_getNumMsgsByStatus"));
    return 0;
}
