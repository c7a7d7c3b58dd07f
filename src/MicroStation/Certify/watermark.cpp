#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include "certify.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "qxData.h"
#include "watermark.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlTMatrix.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxLevel.h"
#include "qxMathElmChecksum.h"
#include "qxTChar.h"
#include "qxTextFont.h"
#include "watermarkUserData.h"
#include "watermarkWrite.h"

TransDescrP watermark_transient = nullptr;

void watermark_destroyTransientElmDescr(TransDescrP* transient)
{
    if (!transient || !*transient)
        return;
    mdlTransient_free(transient, true);
}

QXLIB_ELEMENTSYMBOLOGY watermark_crossSymbology;

int watermark_setCrossSymbology(const TChar* keyin, bool shapesAsLinear)
{
    /* a workspace without the variable must not keep the previous one's cross */
    std::memset(&watermark_crossSymbology, 0, sizeof watermark_crossSymbology);
    if (!keyin || !keyin[0])
        return QX_ERROR;
    std::vector<char> stored(FEATUREKEYIN_MAX + 1);
    qxData_textToCp1252Field(stored.data(), stored.size(), keyin);
    return featureDefine_symbologyFromKeyin(&watermark_crossSymbology, stored.data(), QXFEATURE_TYPE_Linear,
                                            shapesAsLinear);
}

static bool s_updateAllBlocked;

void watermark_blockWatermarkUpdateAll()
{
    s_updateAllBlocked = true;
}

void watermark_unblockWatermarkUpdateAll()
{
    s_updateAllBlocked = false;
}

bool watermark_checkWatermarkUpdateAllBlocked()
{
    return s_updateAllBlocked;
}

/* ---- invalidation ---- */

#define WATERMARK_TEXT_JUSTIFICATION 7

/* the cell's placement: local points map to rotation x point + origin */
struct Placement
{
    DPoint3d  origin;
    RotMatrix rotation;
};

static DPoint3d toWorld(const Placement& p, const DPoint3d& local)
{
    DPoint3d out = p.origin;
    for (int i = 0; i < 3; ++i)
        (&out.x)[i] += p.rotation.form3d[i][0] * local.x + p.rotation.form3d[i][1] * local.y +
                       p.rotation.form3d[i][2] * local.z;
    return out;
}

/* the range of the cell's components in its own (unrotated) coordinates */
static bool localRange(DRange3d* range, const MSElementDescr* cell, const Placement& p)
{
    RotMatrix inverse;
    if (!mdlRMatrix_getInverse(&inverse, &p.rotation))
        return false;
    Transform t{};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            t.form3d[i][j] = inverse.form3d[i][j];
        t.form3d[i][3] = -(inverse.form3d[i][0] * p.origin.x + inverse.form3d[i][1] * p.origin.y +
                           inverse.form3d[i][2] * p.origin.z);
    }
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_duplicate(&copy, cell) != SUCCESS || !copy)
        return false;
    bool ok = mdlElmdscr_transform(&copy, &t) == SUCCESS && mdlElmdscr_validate(copy, nullptr) == SUCCESS &&
              mdlElement_extractRange(range, &copy->el) == SUCCESS;
    mdlElmdscr_freeAll(&copy);
    return ok;
}

static LevelId crossLevel(DgnModelRefP model)
{
    wchar_t name[1024];
    qxData_wideFromCp1252Field(name, 1024, watermark_crossSymbology.cLevelNameA,
                               std::strlen(watermark_crossSymbology.cLevelNameA));
    unsigned id = 0;
    if (!name[0] || qxLevel_getIdFromName(&id, name, model, true, false) != QX_SUCCESS)
        return LEVEL_DEFAULT_LEVEL_ID;
    return id;
}

static bool addDiagonal(MSElementDescr* cell, const Placement& p, const DPoint3d& from, const DPoint3d& to,
                        LevelId level)
{
    DPoint3d points[2] = {toWorld(p, from), toWorld(p, to)};
    MSElement line;
    if (mdlLine_create(&line, nullptr, points) != SUCCESS)
        return false;
    UInt32 colour = watermark_crossSymbology.iColour, weight = watermark_crossSymbology.iWeight;
    mdlElement_setProperties(&line, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setSymbology(&line, &colour, &weight, nullptr);
    return mdlElmdscr_appendElement(cell, &line) == SUCCESS;
}

/* the invalidation text below the top of the cell's range */
static bool addText(MSElementDescr* cell, const DRange3d& worldRange, const DPoint3d& at, double scale,
                    const TChar* text, LevelId level, DgnModelRefP model)
{
    double size = watermark_crossSymbology.dTextHeight > 0 ? watermark_crossSymbology.dTextHeight : 1.0;
    size *= scale * qxDgnFile_getUorsByModel(model);
    DPoint3d origin = {at.x, worldRange.high.y - size, at.z};
    TextSizeParam textSize{};
    textSize.width = textSize.height = size;
    TextParamWide params{};
    params.just = WATERMARK_TEXT_JUSTIFICATION;
    wchar_t font[256];
    qxData_wideFromCp1252Field(font, 256, watermark_crossSymbology.cFontNameA,
                               std::strlen(watermark_crossSymbology.cFontNameA));
    int number = 0;
    if (font[0] && qxText_getFontNumFromNameAndModel(&number, font, -1, model, true, true) == QX_SUCCESS)
        params.font = UInt32(number);
    wchar_t wide[256];
    qxTChar_towcs(wide, text, 255);
    wide[255] = 0;
    MSElement el;
    if (mdlText_create(&el, nullptr, wide, &origin, nullptr, &textSize, &params, nullptr, model) != SUCCESS)
        return false;
    UInt32 colour = watermark_crossSymbology.iColour;
    mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
    return mdlElmdscr_appendElement(cell, &el) == SUCCESS;
}

/* every linkage of the record, in the placing order (the digest only when it has one) */
static bool appendLinkages(MSElementDescr** cell, const WATERMARK_INFO* info, const std::vector<UInt8>& selfHash)
{
    typedef int (*Builder)(UInt8**, int*, const WATERMARK_INFO*);
    const Builder builders[] = {watermarkUserData_build,
                                nullptr,   /* dictionary versions */
                                watermarkUserData_buildEncryption,
                                watermarkUserData_buildExtra,
                                watermarkUserData_buildExclusionLevels,
                                watermarkUserData_buildIgnoredLevels,
                                watermarkUserData_buildIgnoredRefFiles,
                                watermarkUserData_buildClearModifyAttribs};
    for (Builder build : builders)
    {
        UInt8* data = nullptr;
        int bytes = 0;
        int status = build ? build(&data, &bytes, info)
                           : watermarkUserData_buildDictVersion(&data, &bytes, info->dictVersions);
        if (status != QX_SUCCESS)
        {
            if (build == watermarkUserData_buildEncryption && !info->digest)
                continue;
            return false;
        }
        StatusInt added = mdlElmdscr_appendAttributes(cell, bytes, data);
        dlmSystem_mdlFree(data);
        if (added != SUCCESS)
            return false;
    }
    return selfHash.empty() ||
           mdlElmdscr_appendAttributes(cell, int(selfHash.size()), selfHash.data()) == SUCCESS;
}

/* The state, the time and a new digest. The record is rewritten in the one version the
   builder writes, so the digest is that version's. */
static void markInvalidated(WATERMARK_INFO* info, int newState)
{
    info->state = Int16(newState);
    info->invalidationTime = UInt32(std::time(nullptr));
    info->version = WATERMARK_VERSION_INFO;
    waterMarkInfo_buildDigest(info);
}

/* In a graphical run that is not a report, offer to show the cross level in the active view. */
static void offerCrossLevel(LevelId level, DgnModelRefP model)
{
    if (!gSettings.graphicsMode || gSettings.dialog.report.bGenerating)
        return;
    int view = tcb ? tcb->lstvw : 0;
    bool on = true;
    if (mdlView_getLevelDisplay(&on, model, view, level, 0) != SUCCESS || on)
        return;
    wchar_t name[1024];
    qxData_wideFromCp1252Field(name, 1024, watermark_crossSymbology.cLevelNameA,
                               std::strlen(watermark_crossSymbology.cLevelNameA));
    std::wstring text = std::wstring(L"The watermark cross level:\n '") + name +
                        L"'\nis not currently displayed in the active view. Do you wish to turn this level ON?";
    if (mdlDialog_openMessageBox(MSGBOX_YESNO_121, text.c_str(), MSGBOX_ICON_QUESTION) != ACTIONBUTTON_YES)
        return;
    mdlView_setLevelDisplay(model, view, level, true);
    mdlView_updateSingle(view);
}

static int reject(UInt32* filePos, const DPoint3d* textPosition, double scale, const TChar* text, int newState)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr* cell = nullptr;
    if (!filePos || !*filePos || mdlElmdscr_read(&cell, *filePos, model, 0, nullptr) == 0 || !cell)
        return QX_ERROR;
    auto info = std::make_unique<WATERMARK_INFO>();
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    if (watermarkUserData_readLinkages(*filePos, info.get(), nullptr, &markerStatus, model, &hashStatus) != QX_SUCCESS)
    {
        /* not a watermark: nothing to invalidate */
        watermarkUserData_free(info.get());
        mdlElmdscr_freeAll(&cell);
        return QX_SUCCESS;
    }

    Placement p{};
    qxCell_extract(&p.origin, nullptr, &p.rotation, nullptr, nullptr, 0, &cell->el);
    DRange3d local{}, world{};
    mdlElement_extractRange(&world, &cell->el);
    if (!localRange(&local, cell, p))
    {
        /* components the host cannot transform: the cross follows the cell's range as placed */
        p = Placement{};
        mdlRMatrix_getIdentity(&p.rotation);
        local = world;
    }
    MSElementDescr* edited = nullptr;
    int status = QX_ERROR;
    LevelId level = crossLevel(model);
    if (mdlElmdscr_duplicate(&edited, cell) == SUCCESS && edited)
    {
        bool drawn = addDiagonal(edited, p, local.low, local.high, level);
        if (drawn && newState == 4)
        {
            DPoint3d a = {local.low.x, local.high.y, local.low.z}, b = {local.high.x, local.low.y, local.high.z};
            drawn = addDiagonal(edited, p, a, b, level);
        }
        if (drawn && text && text[0] && textPosition)
            drawn = addText(edited, world, *textPosition, scale, text, level, model);
        mdlElmdscr_validate(edited, model);
        watermarkUserData_removeAll(&edited);
        markInvalidated(info.get(), newState);
        UInt32 pos = drawn ? mdlElmdscr_rewrite(edited, cell, *filePos) : 0;
        if (pos)
            pos = watermarkWrite_replaceTextAndRewrite(info.get(), pos);
        mdlElmdscr_freeAll(&edited);

        /* the self-hash of the unlocked cell without its linkages, then the linkages */
        MSElementDescr* placed = nullptr;
        if (pos && mdlElmdscr_read(&placed, pos, model, 0, nullptr) != 0 && placed &&
            mdlElmdscr_duplicate(&edited, placed) == SUCCESS && edited)
        {
            int unlocked = 0;
            mdlElmdscr_setProperties(edited, nullptr, nullptr, nullptr, &unlocked, nullptr, nullptr, nullptr, nullptr);
            QXLIB_CHECKSUMOPTIONS options{};
            watermarkInfo_getChecksumOptions(&options, info.get());
            UInt8* hash = nullptr;
            int hashBytes = 0;
            std::vector<UInt8> selfHash;
            if (watermarkUserData_buildWMElmDHash(&hash, &hashBytes, edited, model, 0, &options) == QX_SUCCESS)
                selfHash.assign(hash, hash + hashBytes);
            dlmSystem_mdlFree(hash);
            UInt32 rewritten = appendLinkages(&edited, info.get(), selfHash) ? mdlElmdscr_rewrite(edited, placed, pos) : 0;
            if (rewritten)
            {
                mdlElmdscr_display(edited, model, 0);
                *filePos = rewritten;
                status = QX_SUCCESS;
            }
            mdlElmdscr_freeAll(&edited);
        }
        mdlElmdscr_freeAll(&placed);
    }
    mdlElmdscr_freeAll(&edited);
    mdlElmdscr_freeAll(&cell);
    watermarkUserData_free(info.get());
    if (status == QX_SUCCESS)
        offerCrossLevel(level, model);
    return status;
}

int watermark_rejectWaterMark(UInt32* filePos, const DPoint3d* textPosition, double scale, const TChar* text,
                              int newState)
{
    bool blockedHere = !certify_isWatermarkBlocked();
    if (blockedHere)
        certify_blockWatermarks();
    int status = reject(filePos, textPosition, scale, text, newState);
    if (blockedHere)
        certify_unblockWatermarks();
    return status;
}

/* ---- checksum options of a certify run ---- */

void watermark_setChecksumFlags(QXLIB_CHECKSUMOPTIONS* options, int matchLevel, int matchUnique, int matchModifyDate,
                                int matchDependencies, int dontChecksumArchive, int fullTextLength, int matchLocked,
                                int matchBSplineLevel, int ignoreTags, int matchEDFCount, int matchFontNum,
                                int matchFontName, int clearSymbology, int clearCoords, int clearCustomLineStyle,
                                int clearCustomLineStyleName, int clearSolidHole, int dimHdrOnly,
                                int clearModTimeOnAllDepLinks)
{
    if (!options)
        return;
    const struct
    {
        int    value;
        UInt32 bit;
    } flags[] = {{matchLevel, biMatchLevel},
                 {matchUnique, biMatchUnique},
                 {matchModifyDate, biMatchModifyDate},
                 {matchDependencies, biMatchDependencies},
                 {dontChecksumArchive, biDontChecksumArchive},
                 {fullTextLength, biFullTextLength},
                 {matchLocked, biMatchLocked},
                 {matchBSplineLevel, biMatchBSplineLevel},
                 {ignoreTags, biIgnoreTags},
                 {matchEDFCount, biMatchEDFCount},
                 {matchFontNum, biMatchFontNum},
                 {matchFontName, biMatchFontName},
                 {clearSymbology, biClearSymbology},
                 {clearCoords, biClearCoords},
                 {clearCustomLineStyle, biClearCustomLineStyle},
                 {clearCustomLineStyleName, biClearCustomLineStyleName},
                 {clearSolidHole, biClearSolidHole},
                 {dimHdrOnly, biDimHdrOnly},
                 {clearModTimeOnAllDepLinks, biClearModTimeOnAllDepLinks}};
    options->flags = 0;
    for (const auto& flag : flags)
        if (flag.value & 1)
            options->flags |= flag.bit;
}

int watermark_setChecksumOptions(QXLIB_CHECKSUMOPTIONS* options, const UInt32* ids, int count, int matchLevel,
                                 int matchUnique, int matchModifyDate, int matchDependencies, int dontChecksumArchive,
                                 int fullTextLength, int matchLocked, int matchBSplineLevel, int ignoreTags,
                                 int matchEDFCount, int matchFontNum, int matchFontName, int clearSymbology,
                                 int clearCoords, int clearCustomLineStyle, int clearCustomLineStyleName,
                                 int clearSolidHole, int dimHdrOnly, int clearModTimeOnAllDepLinks)
{
    if (!options)
        return QX_ERROR;
    *options = QXLIB_CHECKSUMOPTIONS{};
    if (ids && count > 0)
    {
        const int n = count < QXLIB_CHECKSUM_MAX_IDS ? count : QXLIB_CHECKSUM_MAX_IDS;
        std::memcpy(options->attributeIds, ids, sizeof(UInt32) * size_t(n));
        options->idCount = UInt32(n);
    }
    watermark_setChecksumFlags(options, matchLevel, matchUnique, matchModifyDate, matchDependencies,
                               dontChecksumArchive, fullTextLength, matchLocked, matchBSplineLevel, ignoreTags,
                               matchEDFCount, matchFontNum, matchFontName, clearSymbology, clearCoords,
                               clearCustomLineStyle, clearCustomLineStyleName, clearSolidHole, dimHdrOnly,
                               clearModTimeOnAllDepLinks);
    return QX_SUCCESS;
}
