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
    UInt32         GetNumber() const { return m_number; }
    const MSWChar* GetName() const { return m_name.c_str(); }
    DgnFontType    GetType() const { return m_type; }
    bool           IsPresent() const;
private:
    friend class DgnFontManager;
    void    SetName(const MSWChar* name) { m_name = name ? name : L""; }
    UInt32  m_number;
    WString m_name;
    DgnFontType m_type = DgnFontType::None;
};
typedef const DgnFont* DgnFontCP;

class DgnFontManager
{
public:
    /* the font of that number in the file's font table; null when none. Valid while the
       file is open. */
    static DgnFontCP GetFontByNumber(UInt32 number, DgnFileP file);
};
