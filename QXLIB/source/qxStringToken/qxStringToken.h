/* Tokenisers, the CSV field reader and the CSV and spreadsheet field writers. Each
   reader returns the number of input characters it used (0: nothing left); the caller
   adds it to its position. A null set is empty. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* Simple tokeniser: skip, then read to a separator (used), a stop character (not used) or
   the end; remove-set characters are dropped; the trim set is cut from the token's end.
   count 0 reads the whole input, else only its first count characters. */
int qxStringToken_getTTokenN(TChar* out, const TChar* in, const TChar* skip, const TChar* trim, const TChar* remove,
                             const TChar* separators, const TChar* stop, int count);
int qxStringToken_getWTokenN(WChar* out, const WChar* in, const WChar* skip, const WChar* trim, const WChar* remove,
                             const WChar* separators, const WChar* stop, int count);
int qxStringToken_getATokenN(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                             const char* separators, const char* stop, int count);
int qxStringToken_getTToken(TChar* out, const TChar* in, const TChar* skip, const TChar* trim, const TChar* remove,
                            const TChar* separators, const TChar* stop);
int qxStringToken_getWToken(WChar* out, const WChar* in, const WChar* skip, const WChar* trim, const WChar* remove,
                            const WChar* separators, const WChar* stop);
int qxStringToken_getAToken(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                            const char* separators, const char* stop);

/* CSV field reader: quote is a text whose first character is the quote (null: none); the
   output may be the input itself; count bounds the output (0: the input's length). A
   field enclosed in quotes with nothing but trimmed characters after its closing quote
   reads as standard CSV (a doubled quote is one); other fields as the older writers
   wrote them. */
int qxStringToken_getTTokenExtN(TChar* out, const TChar* in, const TChar* skip, const TChar* trim, const TChar* remove,
                                const TChar* separators, const TChar* stop, const TChar* quote, int count);
int qxStringToken_getTTokenExt(TChar* out, const TChar* in, const TChar* skip, const TChar* trim, const TChar* remove,
                               const TChar* separators, const TChar* stop, const TChar* quote);
int qxStringToken_getCSV(WChar* out, const WChar* in, const WChar* skip, const WChar* trim, const WChar* remove,
                         const WChar* separators, const WChar* stop, const WChar* quote, int count);

/* The next member of a separated list (double quotes group a member) into out, cut to max
   characters; *p moves past it. false at the end of the list. */
static inline bool qxStringToken_nextListMember(const WChar** p, WChar* out, int max, const WChar* separator)
{
    int used = qxStringToken_getCSV(out, *p, nullptr, nullptr, nullptr, separator, nullptr, L"\"", max);
    if (used <= 0)
        return false;
    *p += used;
    return true;
}
int qxStringToken_getATokenExtN(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                                const char* separators, const char* stop, const char* quote, int count);
int qxStringToken_getATokenExt(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                               const char* separators, const char* stop, const char* quote);
int qxStringToken_getCSVA(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                          const char* separators, const char* stop, const char* quote, int count);
/* The same into a new host-heap text that the caller frees; 0 for a null output or input. */
int qxStringToken_getCSVP(WChar** out, const WChar* in, const WChar* skip, const WChar* trim, const WChar* remove,
                          const WChar* separators, const WChar* stop, const WChar* quote, int count);

/* 0 and at most count characters after the prefix when text begins with it; else 32768. */
int qxStringToken_getAfterPrefixN(TChar* out, const TChar* text, const TChar* prefix, bool caseSensitive, int count);

/* Writes text as one CSV field of at most count characters (quote null: '"'), enclosed
   when asked or when it holds a separator, the quote or a line break; every quote is
   doubled and a cut never splits a doubled one. */
int qxStringToken_formatCSV(TChar* out, const TChar* text, const TChar* separator, const TChar* separator2,
                            const TChar* quote, bool alwaysQuote, int count);
/* Appends text as one CSV field to a growing string, enclosed as above (quote null: the
   text as it is). */
int qxStringToken_formatCSVExt(TChar** handle, const TChar* text, const TChar* separator, const TChar* separator2,
                               const TChar* quote, bool alwaysQuote);
/* Writes text as one spreadsheet text field of at most count characters. */
int qxStringToken_formatForXLS(TChar* out, const TChar* text, const TChar* quote, const TChar* separator,
                               bool alwaysQuote, int count);
