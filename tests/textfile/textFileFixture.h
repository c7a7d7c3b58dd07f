// The drive-Q folder of the stream tests, and readers that collect a text file's lines
// as wide text.
#pragma once
#include <string>
#include <vector>
#include "streams/streamFixture.h"
#include "WString.h"
#include "qxTextFile.h"

typedef std::basic_string<TChar> TString;

inline std::wstring wide(const wchar_t* text) { return text ? text : L""; }
inline std::wstring wide(const char* text) { return WString().AssignA(text); }

struct TextFileTest : DriveQTest
{
    /* "Q:\name" in the build's characters */
    static TString path(const std::string& name)
    {
        TString p = TEXT("Q:\\");
        for (char c : name)
            p += static_cast<TChar>(c);
        return p;
    }
};

enum class Reader { BufferT, BufferA, GrowingT, GrowingA };
const Reader kReaders[] = {Reader::BufferT, Reader::BufferA, Reader::GrowingT, Reader::GrowingA};

inline const char* readerName(Reader r)
{
    switch (r)
    {
    case Reader::BufferT: return "getTString";
    case Reader::BufferA: return "getAString";
    case Reader::GrowingT: return "getTStringP";
    default: return "getAStringP";
    }
}

/* One line as wide text, the status in `status`; the buffer readers take `size`. */
inline std::wstring readLine(QXTextFile* file, Reader reader, int& status, int size = 4096, int keepLineEnd = 0)
{
    std::wstring line;
    switch (reader)
    {
    case Reader::BufferT:
    {
        std::vector<TChar> buffer(static_cast<size_t>(size), TChar('?'));
        status = qxTextFile_getTString(buffer.data(), size, file, keepLineEnd);
        line = wide(buffer.data());
        break;
    }
    case Reader::BufferA:
    {
        std::vector<char> buffer(static_cast<size_t>(size), '?');
        status = qxTextFile_getAString(buffer.data(), size, file, keepLineEnd);
        line = wide(buffer.data());
        break;
    }
    case Reader::GrowingT:
    {
        TChar* text = reinterpret_cast<TChar*>(1);
        status = qxTextFile_getTStringP(file, &text);
        EXPECT_EQ(status == 0, text != nullptr);
        line = wide(text);
        qxTextFile_freeTString(&text);
        break;
    }
    case Reader::GrowingA:
    {
        char* text = reinterpret_cast<char*>(1);
        status = qxTextFile_getAStringP(file, &text);
        EXPECT_EQ(status == 0, text != nullptr);
        line = wide(text);
        qxTextFile_freeAString(&text);
        break;
    }
    }
    return line;
}

/* Every line up to the end; the end is checked to read as 32768 and an empty line. */
inline std::vector<std::wstring> readAll(QXTextFile* file, Reader reader, int size = 4096)
{
    std::vector<std::wstring> lines;
    for (int guard = 0; guard < 100; ++guard)
    {
        int status;
        std::wstring line = readLine(file, reader, status, size);
        if (status != 0)
        {
            EXPECT_EQ(QX_ERROR, status);
            EXPECT_EQ(L"", line);
            readLine(file, reader, status, size);
            EXPECT_EQ(QX_ERROR, status);   // and stays at the end
            break;
        }
        lines.push_back(line);
    }
    return lines;
}
