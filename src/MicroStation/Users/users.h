/* The user manager's process-wide state that other subsystems consult. */
#pragma once

/* Sets or clears the block on saving the settings file; clearing the settings sets it so
   the cleared values are not written back at unload. */
void users_blockSaveSettings(bool block);
/* True while saving the settings file is blocked. */
bool users_isSaveSettingsBlocked();
