/* The lines and records of a text file that the CSV import and its preview read: the
   file decoded to 8-bit Windows-1252 text, and records that join the lines a quoted cell
   holding line breaks runs over. */
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "qxTypes.h"

/* One line of the file as 8-bit Windows-1252 text; nul: the line held a NUL character,
   which no text of a table holds (a binary file, or UTF-16 without its mark). */
struct FileCSVLine
{
    std::string text;
    bool        nul = false;
};

/* The whole file as lines. A byte-order mark tells UTF-8 or UTF-16 (either byte order);
   without one, utf8 reads UTF-8 and otherwise the bytes are 8-bit text as they stand. A
   line read as UTF-8 that is not UTF-8 is 8-bit text (a file written in Windows-1252).
   Decoded text is converted to Windows-1252, a character outside it becoming "?". False
   when the file cannot be read. */
bool fileCSV_readLines(const MSWChar* path, bool utf8, std::vector<FileCSVLine>& lines);

/* the most text a record gathers over line breaks before its quote counts as unclosed */
#define FILECSV_RECORD_MAX 65536

/* The records of the file: a line, or with a qualifier and a separator character, the
   lines a quoted cell holding line breaks runs over, joined by "\n". A record whose quote
   does not close (by the end of the file, within FILECSV_RECORD_MAX characters, or
   cleanly before its separator) is refused at its first line, and reading goes on with
   the line after it, which the quote would otherwise have swallowed. comment (cut from a
   record's first line outside quoted cells; a line inside a quote is the cell's own
   text), separator and
   skipChars are the characters of the settings; an empty separator (fixed width) or
   qualifier joins nothing. The lines and texts given must outlive the reader. */
class FileCSVRecords
{
public:
    FileCSVRecords(const std::vector<FileCSVLine>& lines, size_t first, const char* comment, char qualifier,
                   const char* separator, const char* skipChars)
        : lines_(lines), next_(first), comment_(comment), q_(qualifier), separator_(separator),
          skipChars_(skipChars)
    {
    }

    /* The next record into text; lineNumber: its first line (from 1). refused: why the
       record is not to be read, or null. False at the end of the file. */
    bool next(std::string& text, int& lineNumber, const char*& refused);

private:
    /* the record ends at the first comment symbol outside a quoted cell */
    void cutComment(std::string& text) const;

    const std::vector<FileCSVLine>& lines_;
    size_t                          next_;
    const char*                     comment_;
    char                            q_;
    const char*                     separator_;
    const char*                     skipChars_;
};

