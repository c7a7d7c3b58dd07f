#include <cstring>
#include <cwchar>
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
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlOutput.h"
#include "mdlScan.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "mdlView.h"
#include "comLog.h"
#include "qxConfig.h"
#include "watermarkRead.h"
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
#define WATERMARK_OPTION_TRANSIENT   0x0010
#define WATERMARK_OPTION_TRUESCALE   0x0020
#define WATERMARK_OPTION_SIGNATURE   0x0008
#define WATERMARK_STATE_CROSSED      2
#define WATERMARK_VIEW_COUNT         8
#define CMD_WATERMARK_UPDATEALL      0x031E080000000000ULL
/* the host's own follow-up command after an update, while its state bit 0x400000 is set */
#define CMD_HOST_AFTER_UPDATE        0x0643020000000000ULL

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
                    const TChar* text, LevelId level, DgnModelRefP model, bool trueScale)
{
    double size = watermark_crossSymbology.dTextHeight > 0 ? watermark_crossSymbology.dTextHeight : 1.0;
    size *= scale * qxDgnFile_getUorsByModelRef(model);
    /* a watermark placed at true scale carries its text at the drawing's scale too */
    const double activeScale = gSettings.dialog.tools.drawingScale.ActiveScale;
    if (trueScale && activeScale > 0)
        size *= activeScale;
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
            drawn = addText(edited, world, *textPosition, scale, text, level, model,
                            (info->optionWord & WATERMARK_OPTION_TRUESCALE) != 0);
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

/* ---- placing ---- */

/* a profile's 8-bit field as T text */
static void watermarkProfileText(TChar* out, size_t chars, const char* field, size_t bytes)
{
    qxData_textFromCp1252Field(out, chars, field, bytes);
}

/* the current user's certification (or signature) cell library, expanded and attached when
   set; the cell from it or from the cell lists */
static int findWatermarkCell(DgnFileP* library, const WChar* cellName, bool signature)
{
    const UserProfile& user = gSettings.currentUser;
    TChar configured[256], expanded[MAXFILELENGTH];
    if (signature)
        watermarkProfileText(configured, 256, user.cSignatureCellLibA, sizeof user.cSignatureCellLibA);
    else
        watermarkProfileText(configured, 256, user.cWatermarkCellLibA, sizeof user.cWatermarkCellLibA);
    if (configured[0])
    {
        qxConfig_expandN(expanded, configured, MAXFILELENGTH);
        WChar wide[MAXFILELENGTH];
        qxTChar_towcs(wide, expanded, MAXFILELENGTH - 1);
        wide[MAXFILELENGTH - 1] = 0;
        qxCell_attachLibrary(nullptr, wide, nullptr, false, false);
    }
    return qxCell_findCell(cellName, library, CELL_SEARCH_LISTS);
}

/* Every linkage of the record in the placing order, built before anything is placed: a
   record the builders refuse places nothing. */
static bool buildLinkages(std::vector<std::vector<UInt8>>* out, const WATERMARK_INFO* info)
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
    out->clear();
    for (Builder build : builders)
    {
        UInt8* data = nullptr;
        int bytes = 0;
        int status = build ? build(&data, &bytes, info)
                           : watermarkUserData_buildDictVersion(&data, &bytes, info->dictVersions);
        if (status == QX_SUCCESS && data)
            out->emplace_back(data, data + bytes);
        dlmSystem_mdlFree(data);
        if (status != QX_SUCCESS)
            return false;
    }
    return true;
}

/* The placed cell at pos: its self-hash taken unlocked and without linkages, then the
   linkages and the lock. The new position, 0 when it could not be read or rewritten. */
static UInt32 finishPlacedCell(UInt32 pos, const WATERMARK_INFO* info, const std::vector<std::vector<UInt8>>& linkages)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr *placed = nullptr, *edited = nullptr;
    UInt32 rewritten = 0;
    if (mdlElmdscr_read(&placed, pos, model, 0, nullptr) != 0 && placed &&
        mdlElmdscr_duplicate(&edited, placed) == SUCCESS && edited)
    {
        QXLIB_CHECKSUMOPTIONS options{};
        watermarkInfo_getChecksumOptions(&options, info);
        UInt8* hash = nullptr;
        int hashBytes = 0;
        std::vector<UInt8> selfHash;
        if (watermarkUserData_buildWMElmDHash(&hash, &hashBytes, edited, model, 0, &options) == QX_SUCCESS && hash)
            selfHash.assign(hash, hash + hashBytes);
        dlmSystem_mdlFree(hash);
        bool appended = true;
        for (const std::vector<UInt8>& l : linkages)
            appended = appended && mdlElmdscr_appendAttributes(&edited, int(l.size()), l.data()) == SUCCESS;
        if (appended && !selfHash.empty())
            appended = mdlElmdscr_appendAttributes(&edited, int(selfHash.size()), selfHash.data()) == SUCCESS;
        int locked = 1;
        mdlElmdscr_setProperties(edited, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
        if (appended)
            rewritten = mdlElmdscr_rewrite(edited, placed, pos);
    }
    mdlElmdscr_freeAll(&edited);
    mdlElmdscr_freeAll(&placed);
    return rewritten;
}

static void deletePlacedWatermark(UInt32 pos)
{
    MSElementDescr* cell = nullptr;
    if (pos && mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr) != 0 && cell)
        mdlElmdscr_undoableDelete(cell, pos, true);
    mdlElmdscr_freeAll(&cell);
}

static int placeWatermarkCell(WChar* designFile, const TChar* cellName, const TChar* transientCellName,
                              const DPoint3d* origin, double scale, WATERMARK_INFO* info, bool trueScale,
                              const RotMatrix* rotation)
{
    std::vector<std::vector<UInt8>> linkages;
    if (!buildLinkages(&linkages, info))
        return QX_ERROR;

    const TChar* chosen = (info->optionWord & WATERMARK_OPTION_TRANSIENT) ? transientCellName : cellName;
    if (!chosen || !chosen[0])
        return QX_ERROR;
    WChar name[QXCELL_NAME_SIZE];
    qxTChar_towcs(name, chosen, QXCELL_NAME_SIZE - 1);
    name[QXCELL_NAME_SIZE - 1] = 0;
    DgnFileP library = nullptr;
    if (findWatermarkCell(&library, name, (info->optionWord & WATERMARK_OPTION_SIGNATURE) != 0) != QX_SUCCESS)
        return QX_ERROR;
    const double factor = scale != 0 ? scale : 1.0;
    const DPoint3d scales = {factor, factor, factor};
    int placed = mdlCell_placeCell(origin, &scales, trueScale, rotation, nullptr, 0, false, 0, 0, name, library);
    if (placed <= 0)
        return QX_ERROR;

    /* placeholders first: the self-hash covers the texts as they stay */
    UInt32 pos = watermarkWrite_replaceTextAndRewrite(info, UInt32(placed));
    UInt32 finished = pos ? finishPlacedCell(pos, info, linkages) : 0;
    if (!finished)
    {
        deletePlacedWatermark(pos ? pos : UInt32(placed));
        return QX_ERROR;
    }
    if (designFile)
    {
        WChar placedIn[QXDGNFILE_FILENAME_SIZE] = L"";
        qxDgnFile_getFileNameFromModel(placedIn, mdlModelRef_getActive());
        std::wcsncpy(designFile, placedIn, QXDGNFILE_FILENAME_SIZE - 1);
        designFile[QXDGNFILE_FILENAME_SIZE - 1] = 0;
    }
    return QX_SUCCESS;
}

int watermark_placeWaterMark(WChar* designFile, const TChar* cellName, const TChar* transientCellName,
                             const DPoint3d* origin, double scale, WATERMARK_INFO* info, bool trueScale,
                             const RotMatrix* rotation)
{
    if (designFile)
        designFile[0] = 0;
    if (!info)
        return QX_ERROR;
    bool blockedHere = !certify_isWatermarkBlocked();
    if (blockedHere)
        certify_blockWatermarks();
    int status = placeWatermarkCell(designFile, cellName, transientCellName, origin, scale, info, trueScale, rotation);
    if (blockedHere)
        certify_unblockWatermarks();
    return status;
}

/* ---- transient watermarks ---- */

int watermark_createTransientElmDescr(TransDescrP* transient, const WATERMARK_INFO* info, const MSElement* placedCell,
                                      const TChar* library, const TChar* cellName)
{
    if (!transient || !info || !placedCell || placedCell->ehdr.type != CELL_HEADER_ELM || !library || !library[0] ||
        !cellName || !cellName[0])
        return QX_ERROR;
    TChar expanded[MAXFILELENGTH];
    qxConfig_expandN(expanded, library, MAXFILELENGTH);
    WChar wideLibrary[MAXFILELENGTH], name[QXCELL_NAME_SIZE];
    qxTChar_towcs(wideLibrary, expanded, MAXFILELENGTH - 1);
    wideLibrary[MAXFILELENGTH - 1] = 0;
    qxTChar_towcs(name, cellName, QXCELL_NAME_SIZE - 1);
    name[QXCELL_NAME_SIZE - 1] = 0;
    if (qxCell_attachLibrary(nullptr, wideLibrary, nullptr, false, false) != QX_SUCCESS)
        return QX_ERROR;

    DPoint3d origin{}, scale{1, 1, 1};
    RotMatrix rotation{};
    if (qxCell_extract(&origin, nullptr, &rotation, &scale, nullptr, 0, placedCell) != QX_SUCCESS)
        return QX_ERROR;
    MSElementDescr* cell = nullptr;
    if (qxCell_getElmDscr(&cell, name, &origin, &scale, &rotation, 0, false, false,
                          (info->optionWord & WATERMARK_OPTION_TRUESCALE) != 0) != QX_SUCCESS ||
        !cell)
        return QX_ERROR;
    TransDescrP set = mdlTransient_addElemDescr(*transient, cell, 0, TRANSIENT_ALL_VIEWS, 0, true, true, false);
    mdlElmdscr_freeAll(&cell);
    if (!set)
        return QX_ERROR;
    *transient = set;
    return QX_SUCCESS;
}

/* ---- reading one ---- */

int watermark_readAtFilePos(WATERMARK_INFO* info, UInt32 filePos, DgnModelRefP model, char* dialogBuffer)
{
    if (!info || !filePos)
        return QX_ERROR;
    MSElement el;
    if (mdlElement_read(&el, model, filePos) != SUCCESS || el.ehdr.type != CELL_HEADER_ELM)
        return QX_ERROR;
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    if (watermarkUserData_readLinkages(filePos, info, nullptr, &markerStatus, model, &hashStatus) != QX_SUCCESS)
    {
        watermarkUserData_free(info);
        return QX_ERROR;
    }
    if (dialogBuffer)
        qxData_textToCp1252Field(dialogBuffer, 256, info->cellName);
    return QX_SUCCESS;
}

/* ---- updating all ---- */

void watermark_updateAllViews()
{
    for (int view = 0; view < WATERMARK_VIEW_COUNT; ++view)
        mdlView_updateSingle(view);
}

#define UPDATE_LOG_SECTION TEXT("Watermark update")

void watermark_updateAll()
{
    comLog_beginLog(UPDATE_LOG_SECTION, 0);
    WChar wideName[MAXFILELENGTH] = L"";
    qxDgnFile_getFileNameFromModel(wideName, mdlModelRef_getActive());
    TChar name[MAXFILELENGTH];
    qxTChar_fromwcs(name, wideName, MAXFILELENGTH - 1);
    name[MAXFILELENGTH - 1] = 0;
    if (certify_isWatermarkBlocked() || !gSettings.config.bWatermarksInstantInvalidate)
    {
        comLog_message(true, 1, TEXT("*** Finding valid watermark in '%s'..."), name);
        watermarkRead_findValidWatermarks();
        comLog_message(true, 1, TEXT("*** ...Found %d valid watermarks in '%s'"), watermark_numActive, name);
    }
    else
    {
        comLog_message(true, 1, TEXT("*** Starting Check file modified for '%s'..."), name);
        certify_checkFileModified(wideName);
        comLog_message(true, 1, TEXT("*** ...Check file modified complete for '%s'"), name);
    }
    watermark_unblockWatermarkUpdateAll();
    if (watermark_numActive > 0 && tcb && (tcb->flags & TCB_FLAGS_HOSTSTATE))
        mdlDialog_cmdNumberQueue(false, CMD_HOST_AFTER_UPDATE, nullptr, nullptr);
    comLog_endLog(UPDATE_LOG_SECTION, 0);
}

/* ---- removing ---- */

/* the file positions of the active model's cells that carry a readable watermark record,
   with the record's state; taken before any is changed */
struct FoundWatermark
{
    UInt32 filePos;
    int    state;
};

static std::vector<FoundWatermark> watermarksOfActiveModel()
{
    std::vector<FoundWatermark> found;
    DgnModelRefP model = mdlModelRef_getActive();
    ScanCriteriaP criteria = mdlScanCriteria_create();
    if (!criteria)
        return found;
    std::vector<UInt32> cells;
    if (mdlScanCriteria_setModel(criteria, model) == SUCCESS)
    {
        mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        for (;;)
        {
            UInt32 pos = 0, at = 0;
            int got = 1;
            int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
            if (got > 0)
                cells.push_back(pos);
            if (st != BUFF_FULL)
                break;
        }
    }
    mdlScanCriteria_free(criteria);
    auto info = std::make_unique<WATERMARK_INFO>();
    for (UInt32 pos : cells)
    {
        int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
        if (watermarkUserData_readLinkages(pos, info.get(), nullptr, &markerStatus, model, &hashStatus) == QX_SUCCESS)
            found.push_back({pos, info->state});
        watermarkUserData_free(info.get());
    }
    return found;
}

static bool removeWatermarkCell(UInt32 pos, DgnModelRefP model)
{
    MSElementDescr *cell = nullptr, *unlocked = nullptr;
    bool removed = false;
    if (mdlElmdscr_readToMaster(&cell, pos, model, 0, nullptr) != 0 && cell &&
        mdlElmdscr_duplicate(&unlocked, cell) == SUCCESS && unlocked)
    {
        int locked = 0;
        mdlElmdscr_setProperties(unlocked, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
        UInt32 at = mdlElmdscr_rewrite(unlocked, cell, pos);
        removed = at && mdlElmdscr_undoableDelete(unlocked, at, true) == SUCCESS;
    }
    mdlElmdscr_freeAll(&unlocked);
    mdlElmdscr_freeAll(&cell);
    return removed;
}

int watermark_removeAllWatermarks()
{
    bool blockedHere = !certify_isWatermarkBlocked();
    if (blockedHere)
        certify_blockWatermarks();
    DgnModelRefP model = mdlModelRef_getActive();
    int removed = 0;
    /* one undo brings them all back */
    mdlUndo_startGroup();
    for (const FoundWatermark& w : watermarksOfActiveModel())
        removed += removeWatermarkCell(w.filePos, model) ? 1 : 0;
    mdlUndo_endGroup();
    if (blockedHere)
        certify_unblockWatermarks();
    wchar_t text[128];
    std::swprintf(text, 128, L"Removed %d watermark cells from the active model", removed);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, text, nullptr, OUTPUTMESSAGE_ALERT_None);
    mdlDialog_cmdNumberQueue(false, CMD_WATERMARK_UPDATEALL, nullptr, nullptr);
    return removed;
}

/* the cell without its last component when that is a line: true when it was rewritten */
static bool removeWatermarkCross(UInt32 pos, DgnModelRefP model)
{
    MSElementDescr *cell = nullptr, *edited = nullptr;
    bool done = false;
    if (mdlElmdscr_read(&cell, pos, model, 0, nullptr) != 0 && cell &&
        mdlElmdscr_duplicate(&edited, cell) == SUCCESS && edited)
    {
        MSElementDescr* last = edited->h.firstElem;
        while (last && last->h.next)
            last = last->h.next;
        if (last && last->el.ehdr.type == LINE_ELM)
        {
            mdlElmdscr_display(last, model, 1);   /* erase */
            if (last->h.previous)
                last->h.previous->h.next = nullptr;
            else
                edited->h.firstElem = nullptr;
            last->h.previous = last->h.myHeader = nullptr;
            mdlElmdscr_freeAll(&last);
            mdlElmdscr_validate(edited, model);
            done = mdlElmdscr_rewrite(edited, cell, pos) != 0;
        }
    }
    mdlElmdscr_freeAll(&edited);
    mdlElmdscr_freeAll(&cell);
    return done;
}

int watermark_removeInvalidationCrosses()
{
    bool blockedHere = !certify_isWatermarkBlocked();
    if (blockedHere)
        certify_blockWatermarks();
    DgnModelRefP model = mdlModelRef_getActive();
    int changed = 0;
    for (const FoundWatermark& w : watermarksOfActiveModel())
        if (w.state == WATERMARK_STATE_CROSSED)
            changed += removeWatermarkCross(w.filePos, model) ? 1 : 0;
    if (blockedHere)
        certify_unblockWatermarks();
    return changed;
}
