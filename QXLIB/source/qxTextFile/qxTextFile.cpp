/* Text files: a C stream for 8-bit and UTF-8 text, the host's text file for UTF-16 and
   UTF-32. The host's 8-bit code page is UTF-8, so "8-bit" and "UTF-8" lines decode and
   encode alike; the flags still record what the file declared. */
#include <cstdarg>
#include <cstring>
#include <string>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "winCrt.h"
#include "WString.h"
#include "qxTChar.h"
#include "qxTextFile.h"

#define PIECE_BYTES 510      /* the most one line read takes from the stream at a time */
#define FORMAT_LOCAL 2047    /* formatted lines up to this length stay on the stack */

/*----------------------------------------------------------------------------------
  Text of the build's character at the file boundaries
----------------------------------------------------------------------------------*/
#if QX_WIDE_TEXT
static const WChar* widePath(const TChar* path, WString&) { return path; }
#else
static const WChar* widePath(const TChar* path, WString& wide) { return wide.AssignA(path).c_str(); }
#endif

/* A line's bytes as they are in the file. Lines that fit one piece stay in `piece`;
   longer ones are gathered in `spill`. */
struct LineBytes
{
    char        piece[PIECE_BYTES + 1];
    std::string spill;
    const char* data = nullptr;
    size_t      size = 0;
};

/* False when the stream was already at its end. A last line without line feed counts. */
static bool readLineBytes(FILE* stream, LineBytes& line, bool keepLineEnd)
{
    if (!std::fgets(line.piece, sizeof line.piece, stream))
        return false;
    size_t n = std::strlen(line.piece);
    line.data = line.piece;
    line.size = n;
    if (n == 0 || line.piece[n - 1] != '\n')
    {
        line.spill.assign(line.piece, n);
        while (std::fgets(line.piece, sizeof line.piece, stream))
        {
            n = std::strlen(line.piece);
            line.spill.append(line.piece, n);
            if (n && line.piece[n - 1] == '\n')
                break;
        }
        line.data = line.spill.data();
        line.size = line.spill.size();
    }
    if (!keepLineEnd && line.size && line.data[line.size - 1] == '\n')
    {
        --line.size;
        if (line.size && line.data[line.size - 1] == '\r')
            --line.size;
    }
    return true;
}

/* The line's bytes decoded; the whole line at once, so no character is split between
   pieces. */
static WString decode(const LineBytes& line)
{
    WString wide;
    wide.resize(line.size + 1);
    int n = mdlCnv_convertMultibyteToUnicode(line.data, static_cast<int>(line.size), wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

static char* heapCopyA(const char* bytes, size_t size)
{
    char* copy = static_cast<char*>(dlmSystem_mdlMalloc(size + 1));
    if (copy)
    {
        std::memcpy(copy, bytes, size);
        copy[size] = 0;
    }
    return copy;
}

/* At most size - 1 bytes of 8-bit text, never a split character. */
static void deliverA(char* buffer, int size, const WString& line)
{
    mdlCnv_convertUnicodeToMultibyte(line.c_str(), static_cast<int>(line.size()), buffer, size);
}

#if QX_WIDE_TEXT
/* At most size - 1 characters of a wide line in the caller's buffer. */
static void deliverT(TChar* buffer, int size, const WString& line)
{
    size_t n = line.size() < static_cast<size_t>(size - 1) ? line.size() : static_cast<size_t>(size - 1);
    line.copy(buffer, n);
    buffer[n] = 0;
}

static TChar* heapCopyT(const WString& line) { return dlmSystem_wcsdup(line.c_str()); }
#else
static void deliverT(TChar* buffer, int size, const WString& line) { deliverA(buffer, size, line); }
static TChar* heapCopyT(const WString& line)
{
    AString bytes(line.c_str());
    return heapCopyA(bytes.c_str(), bytes.size());
}
#endif

/*----------------------------------------------------------------------------------
  Open and close
----------------------------------------------------------------------------------*/
/* Reads the first bytes of a read or append stream, sets the read flags and leaves the
   stream after the mark. */
static void detectMark(QXTextFile* file, bool utf8)
{
    unsigned char b[4];
    size_t n = std::fread(b, 1, sizeof b, file->stream);
    long skip = 0;
    if (n < 2)
        ;   /* too short to hold a mark */
    else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        file->readFlags = QXTEXTFILE_UTF8 | QXTEXTFILE_BOM, skip = 3;
    else if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))
        file->readFlags = QXTEXTFILE_UTF16 | QXTEXTFILE_BOM, skip = 2;   /* FF FE 00 00 too: the host tells them apart */
    else if (n == 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        file->readFlags = QXTEXTFILE_UTF32 | QXTEXTFILE_BOM, skip = 4;
    else if (n >= 3 && b[0] == 0x2B && b[1] == 0x2F && b[2] == 0x76)
        file->readFlags = QXTEXTFILE_BOM, skip = 3;
    else
        file->readFlags = utf8 ? QXTEXTFILE_UTF8 : 0;
    std::fseek(file->stream, skip, SEEK_SET);
}

int qxTextFile_openExt(QXTextFile* file, const TChar* path, int mode, bool utf8)
{
    if (!file || !path)
        return QX_ERROR;
    *file = QXTextFile();
    WString wideBuffer;
    const WChar* wpath = widePath(path, wideBuffer);
    if (mode == QXTEXTFILE_READ || mode == QXTEXTFILE_APPEND)
    {
        file->stream = _wfopen(wpath, mode == QXTEXTFILE_READ ? L"rt" : utf8 ? L"a+b, ccs=UTF-8" : L"a+b");
        if (file->stream)
        {
            detectMark(file, utf8);
            if (file->readFlags & (QXTEXTFILE_UTF16 | QXTEXTFILE_UTF32))
            {
                std::fclose(file->stream);
                file->stream = nullptr;
            }
        }
    }
    else if (mode == QXTEXTFILE_WRITE)
    {
        file->stream = _wfopen(wpath, utf8 ? L"w, ccs=UTF-8" : L"w");
        if (file->stream && utf8)
        {
            /* the runtime here writes no mark of its own */
            file->writeFlags = QXTEXTFILE_UTF8 | QXTEXTFILE_BOM;
            std::fwrite("\xEF\xBB\xBF", 1, 3, file->stream);
        }
    }
    if (file->stream)
        return QX_SUCCESS;

    TextFileOpenType type = mode == QXTEXTFILE_WRITE ? TextFileOpenType::Write
                          : mode == QXTEXTFILE_APPEND ? TextFileOpenType::Append
                                                      : TextFileOpenType::Read;
    TextFileEncoding encoding = mode == QXTEXTFILE_WRITE && utf8 ? TextFileEncoding::Utf8 : TextFileEncoding::CurrentLocale;
    BeFileStatus status;
    file->hostFile = BeTextFile::Open(status, wpath, type, TextFileOptions::None, encoding);
    /* a Unicode file the host refuses is not open, whatever the stream said */
    return file->hostFile.IsValid() ? QX_SUCCESS : QX_ERROR;
}

int qxTextFile_open(QXTextFile* file, const TChar* path, int mode)
{
    return qxTextFile_openExt(file, path, mode, false);
}

int qxTextFile_close(QXTextFile* file)
{
    if (!file)
        return QX_ERROR;
    /* a write the stream held back fails here, and the file is then not whole; so is one
       whose line was lost on the way, though later lines went in */
    int status = file->writeFailed ? QX_ERROR : QX_SUCCESS;
    if (file->stream && std::ferror(file->stream))
        status = QX_ERROR;
    if (file->stream && std::fclose(file->stream) != 0)
        status = QX_ERROR;
    file->writeFailed = false;
    file->stream = nullptr;
    if (file->hostFile.IsValid())
        file->hostFile->Close();
    file->hostFile = nullptr;
    return status;
}

/*----------------------------------------------------------------------------------
  Reading
----------------------------------------------------------------------------------*/
/* The next line from the host's text file; false at its end or on a read error. */
static bool hostLine(QXTextFile* file, WString& line)
{
    return file->hostFile.IsValid() && file->hostFile->GetLine(line) == TextFileReadStatus::Success;
}

template <class C>
static int readIntoBuffer(C* buffer, int size, QXTextFile* file, int keepLineEnd,
                          void (*deliver)(C*, int, const WString&))
{
    if (!buffer || !file || size < 1)
        return QX_ERROR;
    buffer[0] = 0;
    WString wide;
    if (file->stream)
    {
        LineBytes line;
        if (!readLineBytes(file->stream, line, keepLineEnd == 1))
            return QX_ERROR;
        wide = decode(line);
    }
    else if (!hostLine(file, wide))
        return QX_ERROR;
    deliver(buffer, size, wide);
    return QX_SUCCESS;
}

int qxTextFile_getTString(TChar* buffer, int size, QXTextFile* file, int keepLineEnd)
{
    return readIntoBuffer(buffer, size, file, keepLineEnd, deliverT);
}

int qxTextFile_getAString(char* buffer, int size, QXTextFile* file, int keepLineEnd)
{
    return readIntoBuffer(buffer, size, file, keepLineEnd, deliverA);
}

int qxTextFile_getTStringP(QXTextFile* file, TChar** line)
{
    if (!line)
        return QX_ERROR;
    *line = nullptr;
    if (!file)
        return QX_ERROR;
    WString wide;
    if (file->stream)
    {
        LineBytes bytes;
        if (!readLineBytes(file->stream, bytes, false))
            return QX_ERROR;
        wide = decode(bytes);
    }
    else if (!hostLine(file, wide))
        return QX_ERROR;
    *line = heapCopyT(wide);
    return *line ? QX_SUCCESS : QX_ERROR;
}

int qxTextFile_getAStringP(QXTextFile* file, char** line)
{
    if (!line)
        return QX_ERROR;
    *line = nullptr;
    if (!file)
        return QX_ERROR;
    if (file->stream)
    {
        LineBytes bytes;
        if (!readLineBytes(file->stream, bytes, false))
            return QX_ERROR;
        *line = heapCopyA(bytes.data, bytes.size);   /* an empty line is a line too */
    }
    else
    {
        WString wide;
        if (!hostLine(file, wide))
            return QX_ERROR;
        std::string bytes = file->readFlags & QXTEXTFILE_UTF8 ? std::string(Utf8String(wide.c_str()))
                                                              : std::string(AString(wide.c_str()));
        *line = heapCopyA(bytes.c_str(), bytes.size());
    }
    return *line ? QX_SUCCESS : QX_ERROR;
}

int qxTextFile_freeTString(TChar** line)
{
    if (!line || !*line)
        return QX_ERROR;
    dlmSystem_mdlFree(*line);
    *line = nullptr;
    return QX_SUCCESS;
}

int qxTextFile_freeAString(char** line)
{
    if (!line || !*line)
        return QX_ERROR;
    dlmSystem_mdlFree(*line);
    *line = nullptr;
    return QX_SUCCESS;
}

UInt64 qxTextFile_getPosition(QXTextFile* file)
{
    if (!file)
        return 0;
    if (file->hostFile.IsValid())
    {
        uint64_t position = 0;
        return file->hostFile->GetPointer(position) == BeFileStatus::Success ? position : 0;
    }
    long at = file->stream ? std::ftell(file->stream) : -1;
    return at > 0 ? static_cast<UInt64>(at) : 0;
}

/*----------------------------------------------------------------------------------
  Writing
----------------------------------------------------------------------------------*/
int qxTextFile_putString(QXTextFile* file, const TChar* text, int noLineEnd)
{
    if (!file || !text)
        return QX_ERROR;
#if QX_WIDE_TEXT
    const WChar* wide = text;
#else
    WString converted;
    const WChar* wide = converted.AssignA(text).c_str();
#endif
    if (file->stream)
    {
        std::string bytes = (file->readFlags | file->writeFlags) & QXTEXTFILE_UTF8 ? std::string(Utf8String(wide))
                                                                                   : std::string(AString(wide));
        if (noLineEnd != 1)
            bytes += '\n';
        if (std::fwrite(bytes.data(), 1, bytes.size(), file->stream) == bytes.size())
            return QX_SUCCESS;
        file->writeFailed = true;
        return QX_ERROR;
    }
    if (!file->hostFile.IsValid())
        return QX_ERROR;
    if (file->hostFile->PutLine(wide, noLineEnd != 1) == TextFileWriteStatus::Success)
        return QX_SUCCESS;
    file->writeFailed = true;
    return QX_ERROR;
}

static int putFormatted(QXTextFile* file, int noLineEnd, const TChar* format, va_list args)
{
    if (!file || !format)
        return QX_ERROR;
    TChar local[FORMAT_LOCAL + 1];
    va_list again;
    va_copy(again, args);
    int status = QX_ERROR;
    int length = qxTChar_vsnprintf(local, FORMAT_LOCAL, format, args);
    if (length >= 0 && length <= FORMAT_LOCAL)
        status = qxTextFile_putString(file, local, noLineEnd);
    else if (length > FORMAT_LOCAL)
    {
        auto* text = static_cast<TChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(length) + 1) * sizeof(TChar)));
        if (text && qxTChar_vsnprintf(text, static_cast<size_t>(length), format, again) == length)
            status = qxTextFile_putString(file, text, noLineEnd);
        dlmSystem_mdlFree(text);
    }
    va_end(again);
    return status;
}

int qxTextFile_putStringV(QXTextFile* file, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int status = putFormatted(file, 0, format, args);
    va_end(args);
    return status;
}

int qxTextFile_putStringExtV(QXTextFile* file, const TChar* format, int noLineEnd, ...)
{
    if (!file)
        return QX_SUCCESS;
    va_list args;
    va_start(args, noLineEnd);
    int status = putFormatted(file, noLineEnd, format, args);
    va_end(args);
    return status;
}
