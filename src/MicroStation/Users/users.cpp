#include "users.h"

/* one switch for the whole process; the host's thread alone reads and writes it */
static bool sSaveSettingsBlocked = false;

void users_blockSaveSettings(bool block)
{
    sSaveSettingsBlocked = block;
}

bool users_isSaveSettingsBlocked()
{
    return sSaveSettingsBlocked;
}
