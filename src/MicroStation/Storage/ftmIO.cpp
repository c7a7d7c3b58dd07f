/* The feature row codec. */
#include "ftmIO.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureRecord.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxTypes.h"
#include "winCrt.h"

namespace ftmio_ {

int gMode = 2;

// Special_Flags bits
enum : UInt32
{
    SF_Open = 0x1, SF_PointCell = 0x2, SF_LineSpacing = 0x4, SF_StyleNone = 0x8, SF_ThreeState = 0x10,
    SF_CellType = 0x80, SF_SecondZero = 0x100, SF_ScaleByDrawing = 0x200, SF_LibChecksum = 0x400,
    SF_LevelChecksum = 0x800, SF_SecondTwo = 0x1000, SF_InLibrary = 0x2000, SF_FirstZero = 0x4000,
    SF_FirstTwo = 0x8000, SF_CellTags = 0x10000, SF_TagsRequired = 0x20000, SF_Kind40 = 0x40000,
    SF_Kind80 = 0x80000, SF_DataFieldCount = 0x100000, SF_DataFields = 0x200000, SF_AnnotCheck = 0x400000,
    SF_AnnotScale = 0x800000, SF_AnnotCellCheck = 0x1000000, SF_AnnotCell = 0x2000000, SF_IgnoreItems = 0x4000000
};
constexpr UInt32 kDefaultSpecialFlags = 0x15;

std::string decimal(long value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return buffer;
}

std::string field(const char* text, size_t maxChars)
{
    return std::string(text, strnlen(text, maxChars));
}

// the value of a column, or null when it is absent or empty
const wchar_t* column(const MS_sqlda* row, const wchar_t* name, bool* present = nullptr)
{
    for (int i = 0; i < row->numColumns; ++i)
        if (row->name[i] && _wcsicmp(row->name[i], name) == 0)
        {
            if (present)
                *present = true;
            return row->value[i] && row->value[i][0] ? row->value[i] : nullptr;
        }
    if (present)
        *present = false;
    return nullptr;
}

long number(const MS_sqlda* row, const wchar_t* name, long missing)
{
    const wchar_t* v = column(row, name);
    return v ? std::wcstol(v, nullptr, 10) : missing;
}

wchar_t* copyText(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, text, n);
    return copy;
}

void applySpecialFlags(QXLIB_SYMBOLOGYDIALOG& d, UInt32 f)
{
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    r.bOpen = (f & SF_Open) ? 1 : 0;
    r.iGraphicCell = (f & SF_PointCell) ? 0 : 1;
    if (f & SF_StyleNone)
    {
        c.iTextStyle = 1;
        qxData_wideToCp1252Field(r.cTextStyleA, sizeof r.cTextStyleA, L"" QXSYMB_STYLE_NONE);
    }
    c.iCellType = (f & SF_CellType) ? 1 : 0;
    r.iLineStyleScaleByDrawingScale = (f & SF_ScaleByDrawing) ? 1 : 0;
    c.iCellLibraryChecksum = (f & SF_LibChecksum) ? 1 : 0;
    c.iCellLevelChecksum = (f & SF_LevelChecksum) ? 1 : 0;
    c.iCellLibrary = (f & SF_InLibrary) ? 1 : 0;
    c.iCellTags = (f & SF_CellTags) ? 1 : 0;
    d.biCellTagsRequired = (f & SF_TagsRequired) ? 1 : 0;
    c.iDataFieldCount = (f & SF_DataFieldCount) ? 1 : 0;
    c.iDataFields = (f & SF_DataFields) ? 1 : 0;
    c.iAnnotationScale = (f & SF_AnnotCheck) ? 1 : 0;
    r.iAnnotationScaleOn = (f & SF_AnnotScale) ? 1 : 0;
    c.iAnnotationCell = (f & SF_AnnotCellCheck) ? 1 : 0;
    c.iIgnoreItemTypes = (f & SF_IgnoreItems) ? 1 : 0;
    auto kind = [&](UInt32 bit, Int32 flag) {
        if (f & bit)
            r.iCellFlags |= flag;
        else
            r.iCellFlags &= ~flag;
    };
    kind(SF_Kind40, 0x40);
    kind(SF_Kind80, 0x80);
    kind(SF_AnnotCell, QXSYMB_CELL_ANNOTATION);
    if (f & SF_ThreeState)
    {
        r.iCellScaleMode = (f & SF_SecondTwo) ? 2 : (f & SF_SecondZero) ? 0 : 1;
        r.iDraftScaleMode = (f & SF_FirstTwo) ? 2 : (f & SF_FirstZero) ? 0 : 1;
    }
    else
        r.iCellScaleMode = r.iDraftScaleMode = (f & SF_SecondZero) ? 0 : 1;
}

// the Type column: negative feature type for the kinds without a host element type
int typeColumn(const QXLIB_SYMBOLOGYDIALOG& d)
{
    switch (d.iType)
    {
    case QXFEATURE_TYPE_Command:
    case QXFEATURE_TYPE_Separator:
    case QXFEATURE_TYPE_Note:
    case QXFEATURE_TYPE_Hatch:
    case QXFEATURE_TYPE_3DObject:
    case QXFEATURE_TYPE_AnyElement:
        return -d.iType;
    default:
        return d.required.iElementType;
    }
}

void setType(QXLIB_SYMBOLOGYDIALOG& d, long type)
{
    if (type >= 0)
    {
        d.required.iElementType = Int32(type);
        feature_setElmTypeMask(&d);
        d.iType = feature_getFeatureType(int(type), d.required.bOpen != 0);
        return;
    }
    switch (type)
    {
    case -QXFEATURE_TYPE_Command:
    case -QXFEATURE_TYPE_Separator:
    case -QXFEATURE_TYPE_Note:
    case -QXFEATURE_TYPE_Hatch:
    case -QXFEATURE_TYPE_3DObject:
    case -QXFEATURE_TYPE_AnyElement:
        d.iType = Int32(-type);
        break;
    default:
        break;
    }
    d.required.iElementType = 0;
}

} // namespace ftmio_

int ftmIO_isDBWrite(int mode)
{
    if (mode == 1 || mode == 2)
        ftmio_::gMode = mode;
    return ftmio_::gMode;
}

UInt32 ftmIO_buildSpecialFlags(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = dialog->required;
    const QXLIB_SYMBOLOGYCHECKS&  c = dialog->checks;
    UInt32 f = ftmio_::SF_ThreeState;
    auto on = [&](bool set, UInt32 bit) {
        if (set)
            f |= bit;
    };
    on(r.bOpen, ftmio_::SF_Open);
    on(!r.iGraphicCell, ftmio_::SF_PointCell);
    on(r.iLineSpacingType & 1, ftmio_::SF_LineSpacing);
    on(c.iTextStyle && std::strcmp(r.cTextStyleA, QXSYMB_STYLE_NONE) == 0, ftmio_::SF_StyleNone);
    on(c.iCellType, ftmio_::SF_CellType);
    on(r.iCellScaleMode == 0, ftmio_::SF_SecondZero);
    on(r.iCellScaleMode == 2, ftmio_::SF_SecondTwo);
    on(r.iDraftScaleMode == 0, ftmio_::SF_FirstZero);
    on(r.iDraftScaleMode == 2, ftmio_::SF_FirstTwo);
    on(r.iLineStyleScaleByDrawingScale, ftmio_::SF_ScaleByDrawing);
    on(c.iCellLibraryChecksum, ftmio_::SF_LibChecksum);
    on(c.iCellLevelChecksum, ftmio_::SF_LevelChecksum);
    on(c.iCellLibrary, ftmio_::SF_InLibrary);
    on(c.iCellTags, ftmio_::SF_CellTags);
    on(dialog->biCellTagsRequired, ftmio_::SF_TagsRequired);
    on(r.iCellFlags & 0x40, ftmio_::SF_Kind40);
    on(r.iCellFlags & 0x80, ftmio_::SF_Kind80);
    on(c.iDataFieldCount, ftmio_::SF_DataFieldCount);
    on(c.iDataFields, ftmio_::SF_DataFields);
    on(c.iAnnotationScale, ftmio_::SF_AnnotCheck);
    on(r.iAnnotationScaleOn, ftmio_::SF_AnnotScale);
    on(c.iAnnotationCell, ftmio_::SF_AnnotCellCheck);
    on(r.iCellFlags & QXSYMB_CELL_ANNOTATION, ftmio_::SF_AnnotCell);
    on(c.iIgnoreItemTypes, ftmio_::SF_IgnoreItems);
    return f;
}

int ftmIO_buildUserKeyinColumns(const char* keyin, std::string pieces[4])
{
    if (!keyin || !pieces)
        return QX_ERROR;
    std::string text;
    for (const char* p = keyin; *p && p - keyin < FEATUREKEYIN_MAX; ++p)
        if (*p != '\r' && *p != '\n')
            text += *p;
    for (size_t i = 0; i < 4; ++i)
        pieces[i] = text.size() > i * FTMIO_KEYIN_PIECE ? text.substr(i * FTMIO_KEYIN_PIECE, FTMIO_KEYIN_PIECE) : "";
    return QX_SUCCESS;
}

void ftmIO_buildRowLines(const QXLIB_SYMBOLOGYFEATURE* feature, std::vector<std::string>& lines)
{
    lines.clear();
    if (!feature || (feature->iFlags & QXFEATURE_FLAG_Flagged))
        return;
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    const bool group = feature_isGroup(feature);
    if (!group && (d.iType < QXFEATURE_TYPE_Cell || d.iType > QXFEATURE_TYPE_AnyElement))
        return;
    const std::string id = ftmio_::decimal(feature->iId);
    const std::string parentId = ftmio_::decimal(feature->pParent ? feature->pParent->iId : 0);
    const std::string name = ftmio_::field(d.cNameA, sizeof d.cNameA);
    const std::string descr = ftmio_::field(d.cDescrA, sizeof d.cDescrA);
    if (group)
    {
        lines = {name, descr, ftmio_::decimal(long(feature->iFlags)), "0", id, parentId};
        lines.resize(FTMIO_COLUMNS);
        return;
    }
    if (d.iType == QXFEATURE_TYPE_Separator)
    {
        lines = {"", "", "", "-5", id, parentId};
        lines.resize(FTMIO_COLUMNS);
        return;
    }
    wchar_t matchTypes[1024] = L"";
    comSymb_buildMatchTypesString(matchTypes, &d);
    char matchTypesA[1024];
    qxData_wideToCp1252Field(matchTypesA, sizeof matchTypesA, matchTypes);
    std::string pieces[4];
    ftmIO_buildUserKeyinColumns(d.cKeyinA, pieces);
    lines = {name,
             descr,
             ftmio_::decimal(long(feature->iFlags)),
             ftmio_::decimal(ftmio_::typeColumn(d)),
             id,
             parentId,
             matchTypesA,
             ftmio_::decimal(long(ftmIO_buildSpecialFlags(&d))),
             "",
             "",
             pieces[0],
             pieces[1],
             pieces[2],
             pieces[3]};
}

int ftmIO_joinUserKeyinColumns(const MS_sqlda* row, std::wstring& text)
{
    text.clear();
    if (!row)
        return QX_ERROR;
    std::vector<const wchar_t*> pieces;
    if (const wchar_t* whole = ftmio_::column(row, L"UserKeyin"))
        pieces.push_back(whole);
    else
        for (const wchar_t* name : {L"UserKeyin1", L"UserKeyin2", L"UserKeyin3", L"UserKeyin4"})
        {
            const wchar_t* piece = ftmio_::column(row, name);
            if (!piece)
                break;
            pieces.push_back(piece);
        }
    size_t previousLength = 0;
    for (const wchar_t* piece : pieces)
    {
        // older writers cut a piece at 253 characters and lost the space at the cut
        if (previousLength == 253 && text.back() != L' ')
            text += L' ';
        std::wstring part(piece, wcsnlen(piece, FTMIO_KEYIN_PIECE));
        previousLength = part.size();
        for (size_t at; (at = part.find(L"\\\"")) != std::wstring::npos;)
            part.erase(at, 1);
        text += part;
    }
    return QX_SUCCESS;
}

int ftmIO_copyFeatureFromDB(QXLIB_SYMBOLOGYFEATURE* feature, const MS_sqlda* row, int* parentId,
                            const wchar_t* decimalOfFile, const wchar_t* decimalNow)
{
    if (!feature || !row)
        return QX_ERROR;
    std::memset(feature, 0, sizeof *feature);
    QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    d.required.iElementType = 3;
    d.iType = QXFEATURE_TYPE_Linear;
    d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
    if (const wchar_t* v = ftmio_::column(row, L"Feature"))
        qxData_wideToCp1252Field(d.cNameA, sizeof d.cNameA, v);
    if (const wchar_t* v = ftmio_::column(row, L"Description"))
        qxData_wideToCp1252Field(d.cDescrA, sizeof d.cDescrA, v);
    ftmio_::applySpecialFlags(d, UInt32(ftmio_::number(row, L"Special_Flags", long(ftmio_::kDefaultSpecialFlags))));
    feature->iFlags = UInt32(ftmio_::number(row, L"Flags", 0));
    if (ftmio_::column(row, L"Type"))
        ftmio_::setType(d, ftmio_::number(row, L"Type", 0));
    else
        d.required.iElementType = 3;
    feature_setDefaultOptions(feature, false, true, false, false, false, false);
    feature->iId = Int32(ftmio_::number(row, L"Id", 0));
    if (parentId)
        *parentId = int(ftmio_::number(row, L"ParentId", 0));
    if (feature_isGroup(feature))
        return QX_SUCCESS;

    if (const wchar_t* matchTypes = ftmio_::column(row, L"Match_Types"))
        comSymb_buildMatchTypesFromString(matchTypes, &d);

    std::wstring keyin;
    ftmIO_joinUserKeyinColumns(row, keyin);
    if (!keyin.empty())
    {
        qxData_wideToCp1252Field(d.cKeyinA, sizeof d.cKeyinA, keyin.c_str());
        const bool convert = decimalOfFile && decimalNow && std::wcscmp(decimalOfFile, decimalNow) != 0;
        featureKeyin_getDialogFromKeyin(&d, keyin.c_str(), gSettings.config.bCheckShapesAsLinear != 0, false, false,
                                        convert ? decimalOfFile : nullptr, convert ? decimalNow : nullptr);
    }
    featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
    return QX_SUCCESS;
}

int fDict_allocSqlData(MS_sqlda* row, int count)
{
    if (!row || count <= 0)
        return QX_ERROR;
    *row = MS_sqlda{};
    row->numColumns = Int16(count);
    row->name = static_cast<MSWChar**>(std::calloc(size_t(count), sizeof(MSWChar*)));
    row->value = static_cast<MSWChar**>(std::calloc(size_t(count), sizeof(MSWChar*)));
    Int16** arrays[] = {&row->type, &row->length, &row->scale, &row->precision, &row->isNullable};
    bool ok = row->name && row->value;
    for (Int16** a : arrays)
        ok = (*a = static_cast<Int16*>(std::calloc(size_t(count), sizeof(Int16)))) && ok;
    if (ok)
        return QX_SUCCESS;
    fDict_freeSqlData(row, false);
    return QX_ERROR;
}

int fDict_setSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index)
{
    if (!row || index < 0 || index >= row->numColumns)
        return QX_ERROR;
    row->name[index] = const_cast<MSWChar*>(name);
    row->value[index] = const_cast<MSWChar*>(value);
    row->type[index] = 1;
    row->length[index] = Int16(value ? wcslen(value) : 0);
    return QX_SUCCESS;
}

int fDict_allocSqlString(MS_sqlda* row, const wchar_t* name, const wchar_t* value, int index)
{
    if (!row || index < 0 || index >= row->numColumns)
        return QX_ERROR;
    return fDict_setSqlString(row, ftmio_::copyText(name), ftmio_::copyText(value), index);
}

void fDict_freeSqlData(MS_sqlda* row, bool freeStrings)
{
    if (!row)
        return;
    for (int i = 0; freeStrings && i < row->numColumns; ++i)
    {
        if (row->name)
            std::free(row->name[i]);
        if (row->value)
            std::free(row->value[i]);
    }
    std::free(row->name);
    std::free(row->value);
    for (Int16* a : {row->type, row->length, row->scale, row->precision, row->isNullable})
        std::free(a);
    *row = MS_sqlda{};
}
