/* Users of a Windows domain (8-bit texts). User lists are arrays of texts from the C
   runtime's heap, released only by ovDomain_freeAllUsers. */
#pragma once

/* The normal accounts of the server (null: this computer): login and full names, either
   list optional. Always 0; *count tells how many were taken. */
int  ovDomain_getAllUsers(const char* server, char*** loginNames, char*** fullNames, int* count);
void ovDomain_freeAllUsers(char** loginNames, char** fullNames, int count);
/* The user's display name or, for an account in no directory, the bare user name. */
int  ovDomain_getCurrentLoginName(char* output, int size);
/* The full name of the user (null: the logged-on user, whose login name is written first). */
int  ovDomain_getUserFullName(const char* server, char* output, const char* user);
