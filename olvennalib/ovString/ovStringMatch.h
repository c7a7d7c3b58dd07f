/* The maker library's wildcard matcher. Levels: 0 exact; 1 '?' (one ASCII letter or
   digit) and '*'; 2 adds sets "[A-C]", "[^AB]"; 3 and above add '|' (at most one
   character) and alternatives "[AB,CD]". A '[' that is never closed is an ordinary
   character. Matching results are 1 or 0 (0 for a null pattern or text). */
#pragma once
#include <wchar.h>

extern "C" {

int ovString_matchWithWildcards(const char* pattern, const char* text, int level, bool caseSensitive);
int ovString_matchWithWildcardsExtA(const char* pattern, const char* text, int level, bool caseSensitive);
int ovString_matchWithWildcardsExtW(const wchar_t* pattern, const wchar_t* text, int level, bool caseSensitive);
/* In sets, '*', '?' and '|' stand for any character, up to the pattern's first '*' or '|'. */
int ovString_matchWithWildcardsPlus(const char* pattern, const char* text, int level, bool caseSensitive);

/* The number of text characters a set body (or sub-pattern) stands for: brackets do not
   count, one letter-or-digit range counts as one. A '^' at *start is passed over and
   *start advanced. */
int ovString_matchWithWildcardsSubStringLen(const char* body, int* start);

int ovString_matchChar(char a, char b, bool caseSensitive);
int ovString_charIsWildCard(char c, int level);
const char* ovString_findFirstWildCard(const char* text, int level);
/* Where the pattern occurs in text: text itself when it matches whole, else (level 1
   only) the first occurrence of the part before the first wildcard that the literal
   segment behind that wildcard fits; null when none. */
const char* ovString_findSubStringWithWildcards(const char* text, const char* pattern, int level);
/* Copies what the pattern's first wildcard stands for in text to output; *rest (when
   given) receives the position behind those characters. */
int ovString_expandFirstWildcard(char* output, const char* pattern, const char* text, const char** rest, int level);
/* Copies the template to output (at most 511 characters), each '?' or '*' in it replaced
   by what the pattern's next wildcard stands for in text. Level 1 only; level 0 copies
   the template; above level 1 the output is empty and the result 32768. A result longer
   than 511 characters is never cut: the output is empty and the result 32768. */
int ovString_replaceWithWildcards(const char* text, char* output, const char* pattern, const char* templ, int level);

}
