/* Wildcard matching at six levels, the pattern helpers, the help texts shown beside
   pattern fields, and search-and-replace built on the matcher. */
#pragma once
#include "qxTypes.h"

/* The pattern language of a wildcard level. */
enum QXSTRING_WILDCARD_Level
{
    QXSTRING_WILDCARD_None     = 0,   /* the text must equal the pattern */
    QXSTRING_WILDCARD_Simple   = 1,   /* ? one character, * any run */
    QXSTRING_WILDCARD_Sets     = 2,   /* level 1 plus [ABC], [A-Z], [^A-Z] */
    QXSTRING_WILDCARD_Extended = 3,   /* level 2 plus | (zero or one character) and [ABC,DEF] */
    QXSTRING_WILDCARD_Perl     = 4,   /* Perl-compatible regular expression */
    QXSTRING_WILDCARD_Posix    = 5,   /* POSIX extended regular expression */
};

/* 0 (or at level 5 the POSIX compile code) with *matched telling whether the whole text
   matches the pattern; 32768 for a null argument or a level-4 pattern that does not
   compile. */
int  qxStringMatch_withWildcards(bool* matched, const TChar* pattern, const TChar* text, int level, bool caseSensitive);
int  qxStringMatch_withWildcardsA(bool* matched, const char* pattern, const char* text, int level, bool caseSensitive);

bool         qxStringMatch_charIsWildcard(TChar c, int level);
const TChar* qxStringMatch_findFirstWildCard(const TChar* text, int level);
bool         qxStringMatch_isRegEx(const TChar* pattern, int level);
bool         qxStringMatch_isRegExA(const char* pattern, int level);
/* The "]" closing the first bracket pair that holds at least one character. */
const TChar* qxStringMatch_findFirstRange(const TChar* text);
/* Appends the help text of the level to a growing string. */
int          qxStringMatch_buildWildcardHints(TChar** handle, int level);
const TChar* qxStringMatch_findSubStringWithWildcards(const TChar* text, const TChar* pattern, int level, bool caseSensitive);
int          qxStringMatch_expandFirstWildcard(TChar* out, const TChar* pattern, const TChar* text, const TChar** rest,
                                               int level, bool caseSensitive);
/* out holds 512 characters. A result longer than 511 characters is refused whole: 32768,
   out empty. */
int          qxStringMatch_replaceWithWildcards(const TChar* text, TChar* out, const TChar* pattern,
                                                const TChar* replacement, int level, bool caseSensitive);
