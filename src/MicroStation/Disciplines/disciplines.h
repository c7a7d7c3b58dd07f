/* Loading a discipline of the active standard. */
#pragma once

struct UserProfile;

/* Makes the named discipline the loaded one for the user. Not available in this version:
   logs so and gives QX_ERROR. */
int disciplines_load(const wchar_t* name, UserProfile* user);
