/* Shortening texts for display or fixed-size columns: at a separator (whole list items),
   in the middle with an ellipsis, or at the right. Sizes count the terminator; maximum
   lengths do not. */
#pragma once
#include "qxTypes.h"

/* Where a shortened text loses its characters. */
enum QXSTRING_TRUNCATE_Align
{
    QXSTRING_TRUNCATE_Start  = 0,   /* the ellipsis first, the end of the text kept */
    QXSTRING_TRUNCATE_Middle = 1,   /* start and end kept, the ellipsis between */
    QXSTRING_TRUNCATE_End    = 2,   /* the start kept, the ellipsis last */
};

/* The output's length; 0 when the text fitted unchanged; -1 for a null output or text or
   an ellipsis not shorter than size. */
int qxStringTruncate_simple(TChar* out, const TChar* text, const TChar* ellipsis, int size, int align);
int qxStringTruncate_simpleA(char* out, const char* text, const char* ellipsis, int size, int align);
/* Keeps the head or the tail of a text holding the separator once; -1 as above. */
int qxStringTruncate_atSeparator(TChar* out, const TChar* text, const TChar* ellipsis, TChar separator, int size,
                                 const TChar* unusedText, int unusedCount, int align);
int qxStringTruncate_atSeparatorA(char* out, const char* text, const char* ellipsis, char separator, int size,
                                  const char* unusedText, int unusedCount, int align);
/* At most maxLength characters, the last ones overwritten by the ellipsis (null: "...")
   when the text was longer; 0 for a null argument or a maximum below 4. */
int qxStringTruncate_right(TChar* out, const TChar* text, const TChar* ellipsis, int maxLength);
int qxStringTruncate_rightA(char* out, const char* text, const char* ellipsis, int maxLength);
/* Drops trailing list items in place until the text and the ellipsis fit in maxLength;
   a quoted item (quote characters may be null) goes whole. 0 when done; 32768 for a null
   text or a maximum below 4; a text that already fits gives 0 here and 32768 from the
   8-bit form. */
int qxStringTruncate_atRightSeparatorExt(WChar* text, const WChar* ellipsis, WChar separator, int maxLength,
                                         const WChar* quotes);
int qxStringTruncate_atRightSeparatorAExt(char* text, const char* ellipsis, char separator, int maxLength,
                                          const char* quotes);
int qxStringTruncate_atRightSeparator(WChar* text, WChar separator, int maxLength);
/* The 8-bit form shortens by whole characters and keeps within maxLength bytes; 0 when
   the text fits (changed or not), 32768 for a null text or when no cut fits. */
int qxStringTruncate_atRightSeparatorA(char* text, char separator, int maxLength);
