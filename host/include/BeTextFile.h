/* The host's text file: lines of text in UTF-8 (the 8-bit code page here), UTF-16 or
   UTF-32, the encoding of an existing file taken from its byte-order mark. */
#pragma once
#include <cstdint>
#include <cstdio>
#include <utility>
#include "WString.h"

/* An object that lives as long as a RefCountedPtr holds it. */
class RefCountedBase
{
public:
    void AddRef() const { ++m_refCount; }
    void Release() const
    {
        if (--m_refCount == 0)
            delete this;
    }

protected:
    RefCountedBase() = default;
    RefCountedBase(const RefCountedBase&) = delete;
    RefCountedBase& operator=(const RefCountedBase&) = delete;
    virtual ~RefCountedBase() = default;

private:
    mutable unsigned m_refCount = 0;
};

template <class T> class RefCountedPtr
{
public:
    RefCountedPtr() = default;
    RefCountedPtr(std::nullptr_t) {}
    RefCountedPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    RefCountedPtr(const RefCountedPtr& o) : RefCountedPtr(o.m_p) {}
    RefCountedPtr(RefCountedPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefCountedPtr() { if (m_p) m_p->Release(); }
    RefCountedPtr& operator=(RefCountedPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    bool IsValid() const { return m_p != nullptr; }
    bool IsNull() const { return m_p == nullptr; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

enum class BeFileStatus
{
    Success = 0,
    FileNotFoundError,
    AccessViolationError,
    ReadError,          /* the file is not text this object can read */
    UnknownError,
};

enum class TextFileOpenType { Read = 0, Write = 1, Append = 2 };
enum class TextFileOptions { None = 0 };
/* For files without a byte-order mark; the locale's 8-bit code page is UTF-8 here. */
enum class TextFileEncoding { CurrentLocale = 0, Utf8 = 1 };
enum class TextFileReadStatus { Success = 0, Eof, ReadError };
enum class TextFileWriteStatus { Success = 0, Error };

class BeTextFile;
typedef RefCountedPtr<BeTextFile> BeTextFilePtr;

class BeTextFile : public RefCountedBase
{
public:
    /* Read: the encoding comes from the mark (EF BB BF UTF-8, FF FE UTF-16LE, FE FF
       UTF-16BE, FF FE 00 00 UTF-32LE, 00 00 FE FF UTF-32BE), else from `encoding`; a file
       whose length after the mark is not a whole number of its units is refused with
       ReadError. Write: the file is created or emptied and written without a mark.
       Append: lines go after the end, in the encoding of the file's mark, else
       `encoding`. Null when the file cannot be opened; `status` says why. */
    static BeTextFilePtr Open(BeFileStatus& status, const wchar_t* path, TextFileOpenType openType,
                              TextFileOptions options, TextFileEncoding encoding = TextFileEncoding::CurrentLocale);
    /* The next line without its line end (LF, or CR LF). ReadError for a unit that is no
       character (a lone surrogate, a value above U+10FFFF) or a file opened for writing. */
    TextFileReadStatus GetLine(WString& line);
    /* The text in the file's encoding, then a line feed when addLineEnd is set. */
    TextFileWriteStatus PutLine(const wchar_t* text, bool addLineEnd);
    /* The byte position of the next read or write. */
    BeFileStatus GetPointer(uint64_t& position);
    void Close();
    ~BeTextFile() override;

private:
    enum class Form { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
    BeTextFile(FILE* file, Form form, bool writing) : m_file(file), m_form(form), m_writing(writing) {}
    bool readUnit(char32_t& unit, bool& end);

    FILE* m_file;
    Form  m_form;
    bool  m_writing;
};
