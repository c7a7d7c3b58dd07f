/* Difference texts of the symbology matchers: one item appended to a caller's growing wide
   list. For the matchers' own sources only. */
#pragma once
#include <cwchar>
#include "qxStringDynamic.h"
#include "qxTypes.h"

/* Difference texts start with a capital, so only the separator rule of the list remains.
   A null list is not written. */
static inline void appendDifference(wchar_t** list, const wchar_t* item)
{
    if (!list)
        return;
#if QX_WIDE_TEXT
    qxStringDynamic_listAppendV(list, TEXT("%s"), item);
#else
    size_t n = *list ? std::wcslen(*list) : 0;
    if (n && (*list)[n - 1] != L'\n')
        qxStringDynamic_addW(list, L", ");
    qxStringDynamic_addW(list, item);
#endif
}

/* ---- the bookkeeping every matcher shares ---- */
#include <cstdarg>
#include "qxFeature.h"
#include "qxSymbology.h"

#define SYMB_DIFFERENCE_MAX 1100   /* one difference text: a label and a 512-character name fit */
#define SYMB_NO_PARTIAL     (-1)   /* a mismatch that adds nothing to the score */

/* The running outcome of one matcher call; a null list, flag block or score is not written. */
struct SymbOutcome
{
    wchar_t**              differences;
    QXLIB_SYMBOLOGYCHECKS* flags;
    bool                   stopAtFirst;
    QXLIB_MATCHSCORE*      score;
    bool                   match = true;
};

/* A match of weighting w worth points (100 exact, 99 near). */
static inline void symbCountMatch(SymbOutcome& o, int w, int points)
{
    if (!o.score)
        return;
    o.score->iMatches += w + 1;
    o.score->iScore += points * (w + 1);
}

static inline void symbCountMismatch(SymbOutcome& o, int w, int partial)
{
    if (!o.score)
        return;
    o.score->iMismatches += w + 1;
    if (partial != SYMB_NO_PARTIAL)
        o.score->iScore += partial * (w + 1);
}

static inline void appendDifferenceV(wchar_t** list, const wchar_t* format, va_list args)
{
    if (!list)
        return;
    wchar_t item[SYMB_DIFFERENCE_MAX];
    if (std::vswprintf(item, SYMB_DIFFERENCE_MAX, format, args) < 0)
        item[SYMB_DIFFERENCE_MAX - 1] = 0;   /* cut: keep what was written */
    appendDifference(list, item);
}

static inline void appendDifferenceF(wchar_t** list, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    appendDifferenceV(list, format, args);
    va_end(args);
}

/* A difference's flag and text; true when the caller must stop at once. */
template <class Flag>
static inline bool symbNoteDifference(SymbOutcome& o, Flag QXLIB_SYMBOLOGYCHECKS::*flag, const wchar_t* format,
                                      va_list args)
{
    o.match = false;
    if (o.flags && flag)
        o.flags->*flag = 1;
    appendDifferenceV(o.differences, format, args);
    return o.stopAtFirst;
}

/* A difference: flag, text, then true when the caller must stop at once; otherwise it is
   counted with its partial score. The text is formatted only for a list: scores ask for
   differences of many candidates and show none. */
template <class Flag, class... Args>
static inline bool symbDiffers(SymbOutcome& o, Flag QXLIB_SYMBOLOGYCHECKS::*flag, int w, int partial,
                               const wchar_t* format, Args... args)
{
    o.match = false;
    if (o.flags && flag)
        o.flags->*flag = 1;
    if (o.differences)
        appendDifferenceF(o.differences, format, args...);
    if (o.stopAtFirst)
        return true;
    symbCountMismatch(o, w, partial);
    return false;
}
