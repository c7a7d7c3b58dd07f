// Certified watermarks made the way certification makes them: a filled record, its
// linkages from the builders and a placed cell carrying them with its self-hash.
#pragma once
#include <memory>
#include <vector>
#include "elm/elmFixture.h"
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "qxMathElmChecksum.h"
#include "watermarkUserData.h"
#include "wmread/wmreadFixture.h"

namespace wmtest {

/* one built linkage as a byte vector (empty when the builder failed) */
inline std::vector<UInt8> take(int status, UInt8* data, int bytes)
{
    std::vector<UInt8> out;
    if (status == 0 && data)
        out.assign(data, data + bytes);
    dlmSystem_mdlFree(data);
    return out;
}

template <class Build, class... Args> std::vector<UInt8> built(Build build, Args... args)
{
    UInt8* data = nullptr;
    int bytes = 0;
    int status = build(&data, &bytes, args...);
    return take(status, data, bytes);
}

struct Record
{
    std::unique_ptr<WATERMARK_INFO> info = std::make_unique<WATERMARK_INFO>();
    ~Record() { watermarkUserData_free(info.get()); }
    WATERMARK_INFO* operator->() { return info.get(); }
    WATERMARK_INFO* get() { return info.get(); }
};

/* a certification as the engine fills it: master and two references, references and
   design settings checked */
inline void fillCertification(WATERMARK_INFO* info)
{
    const Int32 counts[3] = {12, 5, 7};
    const UInt32 checksums[3] = {0x80000001u, 0xF0000000u, 0x20000001u};
    ASSERT_EQ(0, waterMarkInfo_build1(info, counts, checksums, TEXT("Ann Smith"), TEXT("Roads;Kerbs"),
                                      TEXT("NORTH,\"TITLE BLOCK\""), TEXT("Roads 3.2"), 3, 1));
    DICTIONARY_SETTINGS_PERIOD period{};
    period.bActiveDate1 = true;
    period.iSegment2 = 1;
    period.iMode2 = 1;
    period.date1 = {0, 30, 10, 2, 3, 2024};
    period.date2 = {0, 0, 12, 4, 5, 2024};
    ASSERT_EQ(0, waterMarkInfo_buildExtraInfo(info, 0, 1900000000u, &period, 2));
    WATERMARK_CERTIFY_OPTIONS o{};
    o.references = o.designSettings = o.countOrphanCellComps = o.ignoreHidden = true;
    o.checkUndisplayedRefs = true;
    ASSERT_EQ(0, waterMarkInfo_build2(info, &o, biMatchLevel | biMatchFontNum | biClearSolidHole));
    ASSERT_EQ(0, waterMarkInfo_buildLevelExceptions(info, TEXT("Notes")));
    ASSERT_EQ(0, waterMarkInfo_buildIgnoredLevels(info, TEXT("Temp*")));
    ASSERT_EQ(0, waterMarkInfo_buildIgnoredRefFiles(info, TEXT("survey.dgn")));
    const UInt32 ids[2] = {22224, 7};
    ASSERT_EQ(0, waterMarkInfo_buildClearModifyAttribs(info, ids, 2));
}

/* every linkage of the record in the placing order */
inline std::vector<std::vector<UInt8>> linkagesOf(const WATERMARK_INFO* info)
{
    return {built(watermarkUserData_build, info),
            built(watermarkUserData_buildDictVersion, static_cast<const TChar*>(info->dictVersions)),
            built(watermarkUserData_buildEncryption, info),
            built(watermarkUserData_buildExtra, info),
            built(watermarkUserData_buildExclusionLevels, info),
            built(watermarkUserData_buildIgnoredLevels, info),
            built(watermarkUserData_buildIgnoredRefFiles, info),
            built(watermarkUserData_buildClearModifyAttribs, info)};
}

inline int readBack(UInt32 pos, WATERMARK_INFO* info, int* hashStatus = nullptr)
{
    int markerStatus = 0, hash = 0;
    int status = watermarkUserData_readLinkages(pos, info, nullptr, &markerStatus, mdlModelRef_getActive(), &hash);
    if (hashStatus)
        *hashStatus = hash;
    return status;
}

/* A certified watermark cell "WMARK" over the line (5,0,0)-(6,2,0) in the active model,
   turned by the transform when one is given: hashed unlocked and without its linkages,
   then the linkages, then locked. Its position. */
inline UInt32 placeCertified(const Transform* turn = nullptr)
{
    MSElement header;
    mdlCell_create(&header, L"WMARK", nullptr, false);
    MSElementDescr* cell = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
    MSElement line;
    DPoint3d points[2] = {{5, 0, 0}, {6, 2, 0}};
    EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
    EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
    mdlElmdscr_validate(cell, nullptr);
    if (turn)
    {
        EXPECT_EQ(SUCCESS, mdlElmdscr_transform(&cell, turn));
    }
    Record w;
    fillCertification(w.get());
    QXLIB_CHECKSUMOPTIONS options{};
    watermarkInfo_getChecksumOptions(&options, w.get());
    std::vector<UInt8> hash = built(watermarkUserData_buildWMElmDHash, static_cast<const MSElementDescr*>(cell),
                                    mdlModelRef_getActive(), 0, static_cast<const QXLIB_CHECKSUMOPTIONS*>(&options));
    std::vector<std::vector<UInt8>> linkages = linkagesOf(w.get());
    linkages.push_back(hash);
    for (const auto& l : linkages)
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(l.size()), l.data()));
    int locked = 1;
    mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
    UInt32 pos = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
    EXPECT_NE(0u, pos);
    return pos;
}

} // namespace wmtest
