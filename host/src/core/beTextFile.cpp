/* The host's text file over a C stream. Wide characters are whole code points here, so
   UTF-16 surrogate pairs are joined on reading and split on writing. */
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include "BeTextFile.h"
#include "fault.h"
#include "hostUtil.h"

namespace {

// A missing folder in the path counts as file not found; a folder in the file's place or a
// read-only volume counts as an access violation.
BeFileStatus statusOf(int error)
{
    switch (error)
    {
    case ENOENT: case ENOTDIR: return BeFileStatus::FileNotFoundError;
    case EACCES: case EPERM: case EISDIR: case EROFS: return BeFileStatus::AccessViolationError;
    default: return BeFileStatus::UnknownError;
    }
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

} // namespace

// Opens the stream, then works out the encoding from the byte order mark and leaves the position
// just after it. On failure the result is null and status holds the reason. The options and
// encoding arguments have no effect.
BeTextFilePtr BeTextFile::Open(BeFileStatus& status, const wchar_t* path, TextFileOpenType openType,
                               TextFileOptions /*options*/, TextFileEncoding /*encoding*/)
{
    status = BeFileStatus::Success;
    if (!path || !*path)
    {
        status = BeFileStatus::FileNotFoundError;
        return nullptr;
    }
    std::string native = hostUtil::nativePath(path);
    bool writing = openType != TextFileOpenType::Read;
    // Append uses "a+b" and not "ab" because the mark of an existing file has to be read before
    // lines are added in the same form. Writes still go to the end wherever the position is.
    const char* mode = openType == TextFileOpenType::Write ? "wb" : openType == TextFileOpenType::Append ? "a+b" : "rb";
    // Folders are tested for by name because fopen in read mode can succeed on one.
    struct stat st;
    /* a file another program holds open is refused as _wfopen refuses it */
    if ((::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || hostUtil::heldByAnotherProgram(native))
    {
        status = BeFileStatus::AccessViolationError;
        return nullptr;
    }
    FILE* f = writing ? hostFault::openWriting(native, mode) : std::fopen(native.c_str(), mode);
    if (!f)
    {
        status = statusOf(errno);
        return nullptr;
    }
    /* both encodings the caller may name are UTF-8 here */
    Form form = Form::Utf8;
    // A file opened for Write has just been emptied, so there is no mark to read: it stays UTF-8
    // and gets no mark.
    if (openType != TextFileOpenType::Write)
    {
        unsigned char b[4];
        size_t n = std::fread(b, 1, sizeof b, f);
        long skip = 0, unit = 1;
        // The four-byte marks are tested before the two-byte ones: the UTF-32LE mark FF FE 00 00
        // begins with the UTF-16LE mark FF FE and would be taken for it. With no mark, skip stays
        // 0 and the text is read as UTF-8.
        if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            skip = 3;
        else if (n == 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
            form = Form::Utf32LE, skip = unit = 4;
        else if (n == 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
            form = Form::Utf32BE, skip = unit = 4;
        else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
            form = Form::Utf16LE, skip = unit = 2;
        else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
            form = Form::Utf16BE, skip = unit = 2;
        /* by name: a stream wrapped for injected faults has no descriptor */
        bool whole = ::stat(native.c_str(), &st) == 0 && (st.st_size - skip) % unit == 0;
        // What follows the mark must be whole units: a UTF-16 file of 7 bytes leaves 5, and 5 % 2
        // is 1, so it is refused. The seek also clears the end-of-file state that reading a very
        // short file sets, and C requires it between reading and writing on an append stream.
        if (!whole || std::ferror(f) || std::fseek(f, skip, SEEK_SET) != 0)
        {
            std::fclose(f);
            status = BeFileStatus::ReadError;
            return nullptr;
        }
    }
    // The new object owns the stream from here on, and Close releases it.
    return BeTextFilePtr(new BeTextFile(f, form, writing));
}

BeTextFile::~BeTextFile()
{
    Close();
}

void BeTextFile::Close()
{
    // Clearing the pointer lets Close be called again, as the destructor does; later reads and
    // writes then return an error.
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

/* One unit of a UTF-16 or UTF-32 file; `end` at the end of the file. */
bool BeTextFile::readUnit(char32_t& unit, bool& end)
{
    unsigned char b[4];
    size_t size = m_form == Form::Utf16LE || m_form == Form::Utf16BE ? 2 : 4;
    size_t n = std::fread(b, 1, size, m_file);
    end = n == 0 && !std::ferror(m_file);
    // At a clean end this returns true with end set and unit untouched, so callers must test end
    // before they use unit. A read error or a cut-off unit returns false.
    if (n != size)
        return end;
    switch (m_form)
    {
    case Form::Utf16LE: unit = b[0] | b[1] << 8; break;
    case Form::Utf16BE: unit = b[0] << 8 | b[1]; break;
    // The top byte is widened before the shift because 0x80 or more shifted by 24 does not fit a
    // signed int.
    case Form::Utf32LE: unit = b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24; break;
    default:            unit = static_cast<char32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]; break;
    }
    return true;
}

// Reads up to the next line feed and drops it, with a carriage return just before it. An empty
// line is a Success with empty text, and so is a last line that has no line feed; Eof means that
// nothing at all was left to read.
TextFileReadStatus BeTextFile::GetLine(WString& line)
{
    line.clear();
    // A file opened for append is refused too, although its stream could be read.
    if (!m_file || m_writing)
        return TextFileReadStatus::ReadError;
    bool any = false, lineEnd = false;
    if (m_form == Form::Utf8)
    {
        std::string bytes;
        // An int keeps EOF apart from the byte 0xFF.
        int c;
        while (!lineEnd && (c = std::getc(m_file)) != EOF)
        {
            any = true;
            lineEnd = c == '\n';
            if (!lineEnd)
                bytes += static_cast<char>(c);
        }
        // getc returns EOF for a failure as well as for the end, so the two are told apart here.
        if (std::ferror(m_file))
            return TextFileReadStatus::ReadError;
        if (lineEnd && !bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        // Bytes are decoded only once the line is complete, since one character may take several
        // of them.
        line.assign(hostUtil::fromUtf8(bytes));
    }
    else
    {
        bool utf16 = m_form == Form::Utf16LE || m_form == Form::Utf16BE;
        char32_t c;
        bool end;
        while (!lineEnd)
        {
            if (!readUnit(c, end))
                return TextFileReadStatus::ReadError;
            if (end)
                break;
            any = true;
            // A high surrogate must be followed by a low one. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. A half without its partner is a ReadError.
            if (utf16 && c >= 0xD800 && c <= 0xDBFF)
            {
                char32_t low;
                if (!readUnit(low, end) || end || low < 0xDC00 || low > 0xDFFF)
                    return TextFileReadStatus::ReadError;
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
            else if (isSurrogate(c) || c > 0x10FFFF)
                return TextFileReadStatus::ReadError;
            lineEnd = c == L'\n';
            if (!lineEnd)
                line += static_cast<wchar_t>(c);
        }
        if (lineEnd && !line.empty() && line.back() == L'\r')
            line.pop_back();
    }
    return any ? TextFileReadStatus::Success : TextFileReadStatus::Eof;
}

// Writes the text in the form that Open settled on. The line end is a bare line feed even in a
// file whose other lines end in CR LF. Success means the C stream took the bytes, which may stay
// in its buffer until it is flushed or closed.
TextFileWriteStatus BeTextFile::PutLine(const wchar_t* text, bool addLineEnd)
{
    if (!m_file || !m_writing || !text)
        return TextFileWriteStatus::Error;
    std::wstring chars = text;
    if (addLineEnd)
        chars += L'\n';
    if (m_form == Form::Utf8)
    {
        std::string bytes = hostUtil::toUtf8(chars);
        return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size() ? TextFileWriteStatus::Success
                                                                                   : TextFileWriteStatus::Error;
    }
    std::string out;
    out.reserve(chars.size() * 4);
    for (wchar_t w : chars)
    {
        char32_t c = static_cast<char32_t>(w);
        // A value that is no valid code point is written as the replacement character, so GetLine
        // can read the result back.
        if (c > 0x10FFFF || isSurrogate(c))
            c = 0xFFFD;
        auto put16 = [&](char32_t u) {
            char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            out += m_form == Form::Utf16LE ? lo : hi;
            out += m_form == Form::Utf16LE ? hi : lo;
        };
        switch (m_form)
        {
        case Form::Utf8: break;
        case Form::Utf16LE:
        case Form::Utf16BE:
            if (c >= 0x10000)
            {
                // The reverse of the joining in GetLine: 0x1F600 - 0x10000 is 0xF600, whose upper
                // bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
                put16(0xD800 + ((c - 0x10000) >> 10));
                put16(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            else
                put16(c);
            break;
        case Form::Utf32LE:
            for (int shift = 0; shift < 32; shift += 8)
                out += static_cast<char>((c >> shift) & 0xFF);
            break;
        case Form::Utf32BE:
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>((c >> shift) & 0xFF);
            break;
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), m_file) != out.size())
        return TextFileWriteStatus::Error;
    return TextFileWriteStatus::Success;
}

// The position is a byte offset that counts the mark, so a UTF-16 file just opened for reading
// stands at 2. On failure the caller's variable is left alone.
BeFileStatus BeTextFile::GetPointer(uint64_t& position)
{
    off_t at = m_file ? ftello(m_file) : -1;
    if (at < 0)
        return BeFileStatus::UnknownError;
    position = static_cast<uint64_t>(at);
    return BeFileStatus::Success;
}
