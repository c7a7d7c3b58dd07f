/* The cell codec of the line-based list files (the list-box text file, the substitutions
   file, stored selections): one row a line, cells between separators or blanks. A cell that
   would not read back as it stands is written between quotes with its inner quotes doubled;
   the reader undoes exactly that and reads unquoted cells as files always held them. */
#pragma once
#include <string>
#include "qxTypes.h"

/* True when the cell must be quoted to come back whole: it holds a character of the
   separator, of special or of quote, or starts or ends with a blank; an empty cell when the
   row is separated by blanks (separator null). An empty separator stands for padded columns
   written for people: blanks inside a cell and an empty cell need no quotes there. False
   when quote is null or empty (nothing to quote with). */
bool qxTextCells_needsQuotes(const TChar* text, const TChar* separator, const TChar* special, const TChar* quote);

/* True when the text holds a line end, which no line can carry. */
bool qxTextCells_holdsLineEnd(const TChar* text);

/* Appends the cell to line, between two copies of quote[0] with inner ones doubled when it
   needs quotes. QX_SUCCESS; QX_ERROR (nothing appended) for a null line or text, or a text
   holding a line end. */
int qxTextCells_append(std::basic_string<TChar>* line, const TChar* text, const TChar* separator,
                       const TChar* special, const TChar* quote);

/* Reads the next cell from *at into cell and moves *at past it and one separator: blanks
   around an unquoted cell are dropped, a cell opening with a character of quotes runs to its
   closing one with doubled ones read as one, a comment character outside quotes ends the line.
   Separators null or empty means blanks. True when a cell was read (it may be empty); false at
   the line's end or a comment, or for a null argument. */
bool qxTextCells_read(const TChar** at, std::basic_string<TChar>* cell, const TChar* separators,
                      const TChar* comments, const TChar* quotes);
