/* Messages between the users of a discipline. */
#pragma once

/* The number of messages of that status (0 New) in the user's Inbox; 0 for a null name or
   an Inbox that cannot be read. */
int toolsMessages_getNumMsgsByStatus(const wchar_t* user, int status);
