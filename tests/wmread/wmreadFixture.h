// Fixture of the watermark reading tests: an active drawing, the settings record restored
// after each test, and watermark linkages built byte by byte.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "elm/elmFixture.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdl.h"
#include "mdlCell.h"
#include "watermarkUserData.h"

namespace wmtest {

/* a record's T text for comparison (the tests use ASCII only) */
inline std::wstring W(const TChar* text)
{
    std::wstring out;
    for (; *text; ++text)
        out += wchar_t(*text);
    return out;
}

/* one linkage: head, payload, padding to the stored length */
struct Linkage
{
    std::vector<UInt8> b;

    Linkage(UInt16 id, UInt16 subType, UInt16 version)
    {
        u16(0);
        u16(id);
        u16(subType);
        u16(version);
    }
    /* the legacy id: no sub-type */
    static Linkage legacy(UInt16 version)
    {
        Linkage l(WATERMARK_LEGACY_LINKAGE_ID, version, 0);
        l.b.resize(6);
        return l;
    }
    Linkage& u8(UInt8 v) { b.push_back(v); return *this; }
    Linkage& u16(UInt16 v) { b.push_back(UInt8(v)); b.push_back(UInt8(v >> 8)); return *this; }
    Linkage& u32(UInt32 v) { u16(UInt16(v)); return u16(UInt16(v >> 16)); }
    Linkage& str(const char* s) { b.insert(b.end(), s, s + std::strlen(s) + 1); return *this; }
    Linkage& wstr(const char16_t* s) { for (; *s; ++s) u16(*s); return u16(0); }
    /* the bytes as the builder stores them: header word and padding */
    std::vector<UInt8> done() const
    {
        std::vector<UInt8> out = b;
        UInt32 words = UInt32(out.size() + 1) / 2;
        UInt16 header = UInt16((words - 1) | 0x1003);
        out.resize((size_t(header & 0xFF) + 1) * 2, 0);
        out[0] = UInt8(header);
        out[1] = UInt8(header >> 8);
        return out;
    }
};

class Watermarks : public dgntest::DgnFixture
{
protected:
    DICTIONARY_SETTINGS saved;

    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        saved = gSettings;
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        gSettings = saved;
        dgntest::DgnFixture::TearDown();
    }

    /* a named cell header carrying the linkages, added to the active model */
    UInt32 addCell(const std::vector<std::vector<UInt8>>& linkages, const wchar_t* name = L"WMARK")
    {
        auto header = std::make_unique<MSElement>();
        mdlCell_create(header.get(), name, nullptr, false);
        for (const auto& l : linkages)
            EXPECT_EQ(SUCCESS, mdlElement_appendAttributes(header.get(), int(l.size()), l.data()));
        UInt32 pos = mdlElement_add(header.get());
        EXPECT_NE(0u, pos);
        return pos;
    }

    bool boxShown(const std::wstring& part) const
    {
        for (const auto& box : hostTesting::messageBoxes())
            if (box.text.find(part) != std::wstring::npos)
                return true;
        return false;
    }
};

/* a sub-type 13 record of the version with the given fields */
inline Linkage infoLinkage(UInt16 version, UInt32 checksum = 0x1234, const char* user = "Ann")
{
    Linkage l(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_INFO, version);
    l.u32(7).u32(checksum).u32(1700000000).str(user).str("Roads").u16(1).u16(0x0681).u16(2).u32(40);
    l.str("PC1").u32(0).u32(99);
    if (version == 421)
        l.str("NORTH");
    return l;
}

} // namespace wmtest
