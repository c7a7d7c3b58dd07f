/* What the Drafting menu's draft-by-ranges dialog and the conform run's by-ranges prompt
   share: reaching items by id, texts of the ranges, and the sizes and cell scales of a
   by-ranges record (both records have the same size fields). */
#pragma once
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "featureElmTypes.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxStringAsList.h"

namespace byranges {

/* f(index) for every item of the dialog with the id */
template <typename F> void forItem(MSDialog* db, Int32 id, F f)
{
    for (int i = 0, n = db ? mdlDialog_itemGetCount(db) : 0; i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            f(i);
}

inline void enable(MSDialog* db, Int32 id, bool on)
{
    forItem(db, id, [&](int i) { mdlDialog_itemSetEnabledState(db, i, on, false); });
}

inline void show(MSDialog* db, Int32 id, bool on)
{
    forItem(db, id, [&](int i) { on ? mdlDialog_itemShow(db, i, false) : mdlDialog_itemHide(db, i, false); });
}

inline std::wstring wide(const char* field, size_t bytes)
{
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

/* the range times the scale, in canonical form */
inline std::string scaledRange(const char* range, size_t bytes, double scale, bool distance)
{
    std::string text(range, strnlen(range, bytes));
    text.resize(bytes + 1, '\0');
    qxStringAsList_fixedScaleDoubleRangeA(text.data(), int(text.size()), scale, distance);
    text.resize(std::strlen(text.c_str()));
    return text;
}

/* ", " between members read as " or\n " */
inline std::wstring orList(const std::wstring& list)
{
    std::wstring out;
    for (size_t at = 0;;)
    {
        size_t next = list.find(L", ", at);
        out += list.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at);
        if (next == std::wstring::npos)
            return out;
        out += L" or\n ";
        at = next + 2;
    }
}

inline double uorsPerMaster()
{
    double uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    return uors > 0 ? uors : 1.0;
}

/* the drawing's multi-scale list, or null */
inline const wchar_t* multiScales()
{
    const wchar_t* multi = nullptr;
    comSymb_getActiveScale(nullptr, &multi);
    return multi && *multi ? multi : nullptr;
}

/* text sizes and cell scales of a by-ranges record times factor */
template <typename Record> void scaleSizes(Record& r, double factor)
{
    r.dTextHeight *= factor;
    r.dTextWidth *= factor;
    r.cellScalePtS.x *= factor;
    r.cellScalePtS.y *= factor;
    r.cellScalePtS.z *= factor;
}

inline double& cellScale(DPoint3d& scales, int axis)
{
    return axis == 0 ? scales.x : axis == 1 ? scales.y : scales.z;
}

/* the cell scales have no access strings: the items show the record */
inline void showCellScales(MSDialog* db, DPoint3d& scales, const Int32 (&items)[3])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        wchar_t text[64];
        std::swprintf(text, 64, L"%lf", cellScale(scales, axis));
        forItem(db, items[axis], [&](int i) { mdlDialog_itemSetStringValue(db, i, text); });
    }
}

/* the typed cell scale of an axis into the record; false when none was read */
inline bool readCellScale(MSDialog* db, DPoint3d& scales, const Int32 (&items)[3], int axis)
{
    bool read = false;
    forItem(db, items[axis], [&](int i) {
        wchar_t  text[64] = {};
        wchar_t* end = nullptr;
        if (mdlDialog_itemGetValue(nullptr, nullptr, text, db, i, 64) != SUCCESS)
            return;
        const double value = std::wcstod(text, &end);
        if (end != text)
        {
            cellScale(scales, axis) = value;
            read = true;
        }
    });
    return read;
}

} // namespace byranges
