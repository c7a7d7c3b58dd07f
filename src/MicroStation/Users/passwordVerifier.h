/* Password verifiers kept beside the users file. The users file's own hash (kept for the
   clients that read the same file) lets many passwords through; where a password is set
   (never at a login, where a password the hash lets through would become the user's), a
   salted PBKDF2-HMAC-SHA256 digest of it is kept too, one line a login:
   "login;stored hash;iterations;salt;digest" (the stored hash as "%u", salt and digest in
   lower-case hex). A verifier holds only while the profile's stored hash is the one it was
   made with, so a password changed elsewhere falls back to the stored hash alone. */
#pragma once
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;
struct UserProfile;

/* PBKDF2 iterations of new verifiers (those kept keep their own count). */
#define USERS_VERIFIER_DefaultIterations 200000
void users_setVerifierIterations(int iterations);
int  users_getVerifierIterations();

enum UsersVerifierResult
{
    USERS_VERIFIER_None,       /* no verifier for the login and its stored hash */
    USERS_VERIFIER_Match,
    USERS_VERIFIER_Mismatch,
};
/* Checks the typed password against the verifier kept for the profile's login. */
UsersVerifierResult users_checkVerifier(const UserProfile* profile, const char* typed);
/* Keeps a verifier of the typed password for the profile (replacing its login's). QX_ERROR
   when the verifier file cannot be written (the old one stays whole). */
int users_keepVerifier(const UserProfile* profile, const char* typed);

/* The User Manager: a password typed for a profile is remembered as its verifier until the
   users file is saved (users_writeVerifiers) or the changes are dropped. */
void users_notePasswordTyped(const UserProfile* profile, const char* typed);
void users_forgetTypedPasswords();
/* After the users file was written from list: the verifiers of its profiles whose stored
   hash still holds stay, those typed since are added, all others dropped. QX_ERROR when the
   file cannot be written (the old one stays whole). */
int users_writeVerifiers(QXLIB_LINKEDLISTNODE* list);
