/* Line-oriented text files whatever their encoding: 8-bit and UTF-8 text through a C
   stream, UTF-16 and UTF-32 text (known by its byte-order mark) through the host's
   text file. Lines are read and written as text of the build's character, or 8-bit
   text for the A readers. */
#pragma once
#include <cstddef>
#include <cstdio>
#include "BeTextFile.h"
#include "qxTypes.h"

/* Read flags (set by a read or append open) and write flags (set by a write open). */
#define QXTEXTFILE_UTF8  0x1
#define QXTEXTFILE_UTF16 0x2
#define QXTEXTFILE_UTF32 0x4
#define QXTEXTFILE_BOM   0x8

/* Open modes. */
#define QXTEXTFILE_READ   0
#define QXTEXTFILE_WRITE  1   /* created or emptied */
#define QXTEXTFILE_APPEND 2

/* Owned by the caller (a local, or zeroed memory); every open clears it. At most one of
   stream and hostFile is set. writeFailed: a line since the open was not written whole,
   so the file is not what its writer put (the close reports it). */
typedef struct QXTextFile
{
    UInt32        readFlags;
    UInt32        writeFlags;
    FILE*         stream;
    BeTextFilePtr hostFile;
    bool          writeFailed;
} QXTextFile;

/* 0 when the file is open for the mode; a write with utf8 starts with the UTF-8 mark. */
int     qxTextFile_openExt(QXTextFile* file, const TChar* path, int mode, bool utf8);
int     qxTextFile_open(QXTextFile* file, const TChar* path, int mode);
/* QX_SUCCESS; QX_ERROR for a null file, when a line since the open was not written whole
   (writeFailed, or the stream's error) or when closing the stream failed (a write it held
   back could not be made): the file is not whole then. The host's text file says nothing
   of a write its close makes: a writer that must know opens a stream (file->stream set). */
int     qxTextFile_close(QXTextFile* file);

/* The next line, cut to size - 1 characters (bytes for the A form); the line end stays
   when keepLineEnd is 1. 0 when a line was read, else 32768 with the buffer emptied. */
int     qxTextFile_getTString(TChar* buffer, int size, QXTextFile* file, int keepLineEnd);
int     qxTextFile_getAString(char* buffer, int size, QXTextFile* file, int keepLineEnd);
/* The next whole line without its line end as a new growing string (an empty line is an
   empty string); 0 when a line was read, 32768 at the end with *line null. The A form
   gives the file's own bytes. */
int     qxTextFile_getTStringP(QXTextFile* file, TChar** line);
int     qxTextFile_getAStringP(QXTextFile* file, char** line);
int     qxTextFile_freeTString(TChar** line);
int     qxTextFile_freeAString(char** line);

/* Writes the text and, unless noLineEnd is 1, a line end. A failed write of an open file
   also sets writeFailed. */
int     qxTextFile_putString(QXTextFile* file, const TChar* text, int noLineEnd);
int     qxTextFile_putStringV(QXTextFile* file, const TChar* format, ...);
/* 0 for a null file. */
int     qxTextFile_putStringExtV(QXTextFile* file, const TChar* format, int noLineEnd, ...);
/* The byte position of the next read. */
UInt64  qxTextFile_getPosition(QXTextFile* file);
