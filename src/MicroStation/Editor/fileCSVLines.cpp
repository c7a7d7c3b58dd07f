/* The lines and records of a text file for the CSV import and its preview. */
#include "fileCSVLines.h"
#include <cstring>
#include "qxData.h"
#include "qxFile.h"
#include "winLocale.h"

namespace {

void csvAddLine(std::vector<FileCSVLine>& lines, const std::wstring& wide, bool nul)
{
    FileCSVLine line;
    line.nul = nul;
    if (!nul && !wide.empty())
    {
        line.text.assign(wide.size() * 2 + 1, '\0');
        line.text.resize(qxData_wideToCp1252Field(line.text.data(), line.text.size(), wide.c_str()));
    }
    lines.push_back(std::move(line));
}

/* Whether the bytes are UTF-8: well-formed sequences, no overlong forms, surrogates or
   code points above U+10FFFF. */
bool csvIsUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned c = *p++;
        if (c < 0x80)
            continue;
        int      more = 0;
        unsigned low = 0x80, high = 0xBF;   /* the second byte's range */
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        if (end - p < more || *p < low || *p > high)
            return false;
        for (++p, --more; more > 0; --more, ++p)
            if (*p < 0x80 || *p > 0xBF)
                return false;
    }
    return true;
}

/* Splits decoded or 8-bit text at line feeds (a carriage return before one goes); a last
   line without a line feed counts, an empty rest after the last one does not. */
template <class C, class Add> void csvSplitLines(const std::basic_string<C>& text, Add add)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(C('\n'), start);
        const size_t next = end == std::basic_string<C>::npos ? text.size() : end + 1;
        if (end == std::basic_string<C>::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == C('\r'))
            --stop;
        add(text.substr(start, stop - start));
        start = next;
    }
}

} // namespace

bool fileCSV_readLines(const MSWChar* path, bool utf8, std::vector<FileCSVLine>& lines)
{
    FILE* stream = qxFile_wfopen(path, L"rb");
    if (!stream)
        return false;
    std::string bytes;
    char        chunk[16384];
    for (size_t n; (n = qxFile_fread(chunk, 1, sizeof chunk, stream)) > 0;)
        bytes.append(chunk, n);
    qxFile_fclose(stream);

    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t      at = 0;
    int         utf16 = 0;   /* 1 little-endian, 2 big-endian */
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        utf8 = true, at = 3;
    else if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        utf16 = 1, at = 2;
    else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        utf16 = 2, at = 2;

    if (utf16)
    {
        std::wstring wide;
        wide.reserve((bytes.size() - at) / 2);
        for (; at + 1 < bytes.size(); at += 2)
        {
            unsigned unit = utf16 == 1 ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1];
            if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < bytes.size())
            {
                const unsigned low = utf16 == 1 ? b[at + 2] | b[at + 3] << 8 : b[at + 2] << 8 | b[at + 3];
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    /* outside Windows-1252 whatever it is: one "?" */
                    at += 2;
                    unit = 0xFFFD;
                }
            }
            wide += wchar_t(unit);
        }
        csvSplitLines(wide, [&lines](const std::wstring& line) {
            csvAddLine(lines, line, line.find(L'\0') != std::wstring::npos);
        });
        return true;
    }
    bytes.erase(0, at);
    std::wstring wide;
    csvSplitLines(bytes, [&lines, &wide, utf8](const std::string& line) {
        const bool nul = line.find('\0') != std::string::npos;
        if (!utf8 || nul || !csvIsUtf8(line))
        {
            lines.push_back(FileCSVLine{nul ? std::string() : line, nul});
            return;
        }
        const int n = int(line.size()), needed = n ? MultiByteToWideChar(CP_UTF8, 0, line.data(), n, nullptr, 0) : 0;
        wide.assign(size_t(needed > 0 ? needed : 0), L'\0');
        if (needed > 0)
            MultiByteToWideChar(CP_UTF8, 0, line.data(), n, wide.data(), needed);
        csvAddLine(lines, wide, false);
    });
    return true;
}

namespace {

/* Whether a record's text leaves a quoted cell open, followed as the reader reads cells
   (csvQuotedCell): after the blanks and tabs that start a cell, a qualifier opens a quoted
   cell; inside, a doubled one stands for itself and a single one closes the cell;
   separators end cells only outside quotes. strayAfterClose: some closed quote was followed by more than blanks
   before its separator, which a cell carried over line breaks never is. */
struct CsvQuoteScan
{
    bool open = false, started = false, closed = false, strayAfterClose = false;

    void scan(const std::string& text, size_t from, char q, const char* separator, const char* skipChars)
    {
        for (size_t i = from; i < text.size(); ++i)
            scanOne(text, i, q, separator, skipChars);
    }

    /* the character at i (and the second of a doubled quote, moving i past it) */
    void scanOne(const std::string& text, size_t& i, char q, const char* separator, const char* skipChars)
    {
        auto in = [](char c, const char* set) { return c && set && std::strchr(set, c); };
        const char c = text[i];
        if (c == q)
        {
            if (!started)
                open = started = true;
            else if (open && i + 1 < text.size() && text[i + 1] == q)
                ++i;
            else if (open)
                open = false, closed = true;
            else
                strayAfterClose = strayAfterClose || closed;
            return;
        }
        if (open)
            return;
        if (in(c, separator))
        {
            started = closed = false;
            return;
        }
        if (c == ' ' || c == '\t' || in(c, skipChars))
            return;
        started = true;
        strayAfterClose = strayAfterClose || closed;
    }
};

} // namespace

void FileCSVRecords::cutComment(std::string& text) const
{
    const size_t n = std::strlen(comment_);
    if (!n)
        return;
    if (!q_ || !separator_[0])
    {
        const size_t at = text.find(comment_);
        if (at != std::string::npos)
            text.resize(at);
        return;
    }
    /* quotes followed as the record scan follows them, one character at a time */
    CsvQuoteScan scan;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (!scan.open && text.compare(i, n, comment_) == 0)
        {
            text.resize(i);
            return;
        }
        scan.scanOne(text, i, q_, separator_, skipChars_);
    }
}

bool FileCSVRecords::next(std::string& text, int& lineNumber, const char*& refused)
{
    if (next_ >= lines_.size())
        return false;
    const size_t first = next_++;
    lineNumber = int(first + 1);
    refused = nullptr;
    text = lines_[first].text;
    if (lines_[first].nul)
    {
        refused = "NUL character";
        return true;
    }
    cutComment(text);
    if (!q_ || !separator_[0])
        return true;
    CsvQuoteScan scan;
    scan.scan(text, 0, q_, separator_, skipChars_);
    size_t last = first;
    while (scan.open && last + 1 < lines_.size() && text.size() < FILECSV_RECORD_MAX)
    {
        /* the line inside the quote is the cell's own text: no comment cut there */
        const FileCSVLine& line = lines_[++last];
        if (line.nul)
            break;
        const size_t from = text.size() + 1;
        text.append("\n").append(line.text);
        scan.scan(text, from, q_, separator_, skipChars_);
    }
    if (scan.open || (last != first && scan.strayAfterClose))
    {
        text = lines_[first].text;
        refused = "unclosed quote";
        return true;
    }
    next_ = last + 1;
    return true;
}

