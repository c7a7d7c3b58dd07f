/* The fonts of a design file. */
#pragma once
#include "DgnPlatform.h"

/* The kind of a font: the first byte of its font-table entry's data (1 to 3), None when
   the entry keeps no other. */
enum class DgnFontType : int
{
    None = 0,
    Rsc = 1,
    TrueType = 2,
    Shx = 3,
};

/* A font of a design file's font table. Present means installed on this system
   (hostTesting::setFontMissing takes a name away). */
class DgnFont
{
public:
    DgnFont(UInt32 number, const MSWChar* name) : m_number(number), m_name(name ? name : L"") {}
    DgnFont(UInt32 number, const MSWChar* name, DgnFontType type) : DgnFont(number, name) { m_type = type; }
    UInt32         GetNumber() const { return m_number; }
    const MSWChar* GetName() const { return m_name.c_str(); }
    DgnFontType    GetType() const { return m_type; }
    bool           IsPresent() const;
private:
    friend class DgnFontManager;
    friend class DgnFontNumMap;
    void    SetName(const MSWChar* name) { m_name = name ? name : L""; }
    UInt32  m_number;
    WString m_name;
    DgnFontType m_type = DgnFontType::None;
};
typedef const DgnFont* DgnFontCP;

typedef const DgnFont& DgnFontCR;

/* Font filters: a font passes when the filter holds its kind's bit: resource fonts (and
   fonts of no recorded kind) 1, SHX fonts 2 or 4, TrueType fonts 8; 127 passes every font. */
#define DGNFONT_FILTER_Rsc      1
#define DGNFONT_FILTER_Shx      6
#define DGNFONT_FILTER_TrueType 8
#define DGNFONT_FILTER_All      127

class DgnFontManager
{
public:
    /* the font of that number in the file's font table; null when none. Valid while the
       file is open. */
    static DgnFontCP GetFontByNumber(UInt32 number, DgnFileP file);
    /* a font installed on this system (hostTesting::addSystemFont) of that name, ignoring
       case, that passes the filter; null when none. Its number is 0: a file numbers it. */
    static DgnFontCP FindSystemFont(const MSWChar* name, int filter);
    /* the font numbers of a design file (kept by the host while it runs); null without a file */
    static class DgnFontNumMap* GetDgnFontMapP(DgnFileP file);
    /* the TrueType font a file falls back on: "Arial" */
    static DgnFontCR GetDefaultTrueTypeFont();
};

/* The numbers a design file gives fonts: its font table. */
class DgnFontNumMap
{
public:
    explicit DgnFontNumMap(DgnFileP file) : m_file(file) {}
    /* the file's font of that name (ignoring case) that passes the filter; null when none */
    DgnFontCP FindFontByName(const MSWChar* name, int filter) const;
    /* the file's number of a font of the same name and kind; when the file has none and
       add is set, a new table entry (the highest number + 1, at least 1) is made for it.
       MDLERR_NOTFOUND (number untouched) when missing and not added, MDLERR_BADARG
       without a file. */
    StatusInt GetFontNumber(UInt32& number, DgnFontCR font, bool add);
    /* the file's font of that number; null when none */
    DgnFontCP GetFontP(UInt32 number) const { return DgnFontManager::GetFontByNumber(number, m_file); }
private:
    DgnFileP m_file;
};
