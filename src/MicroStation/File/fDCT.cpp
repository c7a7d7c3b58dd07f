/* The legacy dictionary reader. */
#include "fDCT.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxTextFont.h"
#include "winCrt.h"

namespace {

// Builds the value from bytes, low byte first, so neither the host's byte order nor the alignment
// of p matters: 2C 01 00 00 gives 300. The parts are unsigned so that a shift into the top bit is
// well defined.
Int32 fdct_int32(const UInt8* p)
{
    return Int32(UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24);
}

double fdct_double(const UInt8* p)
{
    std::uint64_t bits = 0;
    // Starts at byte 7, the most significant one, and moves down; memcpy then takes the bits over
    // as a double without an aliasing cast.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void fdct_text(char* out, size_t room, const UInt8* p, size_t bytes)
{
    // A text that fills its field has no terminator in the file, so the search stops at the
    // field's end or at room - 1. The 80-byte name goes into 81 bytes and can keep all 80
    // characters.
    const size_t length = strnlen(reinterpret_cast<const char*>(p), bytes < room ? bytes : room - 1);
    std::memcpy(out, p, length);
    out[length] = 0;
}

void fdct_refreshList(RawItemHdr* listBox)
{
    if (listBox && gSettings.featureForest)
        featureListBox_update(gSettings.featureForest, listBox, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                              FEATURELIST_MASK_ALL, nullptr, 0, true, true, false, true);
}

struct FdctSection
{
    // 64 bits wide although the file holds 32-bit values, so the sums and products in the layout
    // check cannot overflow.
    std::int64_t offset, count;
};

/* The file's own size must match the counts, and every non-empty section must lie inside
   the file: the offsets come from the file and are not to be trusted. */
bool fdct_validLayout(const FdctSection* sections, std::int64_t size)
{
    std::int64_t records = 0;
    for (int i = 0; i < FDCT_SECTIONS; ++i)
    {
        // A negative count must be refused before the sum, where it could cancel out a count that
        // is too large.
        if (sections[i].count < 0)
            return false;
        records += sections[i].count;
    }
    // With counts 2, 0 and 1 the file must be exactly 24 + 168 * 3 = 528 bytes long.
    if (size != FDCT_HEADER_BYTES + FDCT_RECORD_BYTES * records)
        return false;
    // The offset of an empty section is not checked, as the reader skips that section without
    // seeking.
    for (int i = 0; i < FDCT_SECTIONS; ++i)
        if (sections[i].count > 0 &&
            (sections[i].offset < 0 || sections[i].offset + FDCT_RECORD_BYTES * sections[i].count > size))
            return false;
    return true;
}

} // namespace

void fDCT_decodeRecord(FDCT_RECORD* record, const UInt8* bytes)
{
    // The offsets are fixed positions in the 168 bytes. Bytes 152 to 155 and those from 160 on are
    // passed over, so the buffer must hold a complete record but not all of it is used.
    fdct_text(record->cNameA, sizeof record->cNameA, bytes, 80);
    fdct_text(record->cCellNameA, sizeof record->cCellNameA, bytes + 80, 20);
    record->iElementType = fdct_int32(bytes + 100);
    record->iLevelCode = fdct_int32(bytes + 104);
    record->iColour = fdct_int32(bytes + 108);
    record->iWeight = fdct_int32(bytes + 112);
    record->iStyle = fdct_int32(bytes + 116);
    record->iFilled = fdct_int32(bytes + 120);
    record->iFillColour = fdct_int32(bytes + 124);
    record->iFont = fdct_int32(bytes + 128);
    record->iTextJustification = fdct_int32(bytes + 132);
    record->dTextHeight = fdct_double(bytes + 136);
    record->dTextWidth = fdct_double(bytes + 144);
    record->iInUse = fdct_int32(bytes + 156);
}

int fDCT_recordToFeature(QXLIB_SYMBOLOGYDIALOG* settings, const FDCT_RECORD* record)
{
    if (!settings || !record)
        return QX_SUCCESS;
    std::snprintf(settings->cNameA, sizeof settings->cNameA, "%s", record->cNameA);
    QXLIB_ELEMENTSYMBOLOGY& required = settings->required;
    QXLIB_SYMBOLOGYCHECKS&  checks = settings->checks;
    required.iElementType = record->iElementType;
    // The type is worked out first, because the open flag, the mask and the choice between text
    // and cell values below depend on it.
    settings->iType = feature_getFeatureType(record->iElementType, true);
    required.bOpen = settings->iType != QXFEATURE_TYPE_Shape;
    feature_setElmTypeMask(settings);

    checks.iLevel = checks.iColour = checks.iWeight = checks.iStyle = 1;
    required.iColour = UInt32(record->iColour);
    required.iWeight = UInt32(record->iWeight);
    std::snprintf(required.cLineStyleA, sizeof required.cLineStyleA, "%d", int(record->iStyle));
    DgnModelRefP model = mdlModelRef_getActive();
    // The record's code is a number, while the settings hold a name; when the lookup fails the
    // name is emptied explicitly.
    if (qxLevel_getNameFromLevelCodeA(required.cLevelNameA, unsigned(record->iLevelCode), model, true, false) !=
        QX_SUCCESS)
        required.cLevelNameA[0] = 0;

    required.iFilled = record->iFilled != 0;
    // Without fill the colour is stored as -1, whatever number the record carries.
    required.iFillColour = record->iFilled ? record->iFillColour : -1;

    if (settings->iType == QXFEATURE_TYPE_Text)
    {
        checks.iTextFont = checks.iTextWidth = checks.iTextHeight = 1;
        if (qxText_getFontNameFromNumA(required.cFontNameA, record->iFont, model) != QX_SUCCESS)
            required.cFontNameA[0] = 0;
        required.iTextJustification = record->iTextJustification;
        required.dTextHeight = record->dTextHeight;
        required.dTextWidth = record->dTextWidth;
    }
    else if (settings->iType == QXFEATURE_TYPE_Cell)
    {
        checks.iCellName = 1;
        std::snprintf(required.cCellNameA, sizeof required.cCellNameA, "%s", record->cCellNameA);
    }
    // Comes last because the key-in text is built from the settings filled in above.
    featureKeyin_getKeyinFromDialog(settings, settings->cKeyinA);
    return QX_SUCCESS;
}

int fDCT_readOldDictionary(DICTIONARY_SETTINGS* settings, const MSWChar* path)
{
    if (!settings || !path)
        return QX_ERROR;
    RawItemHdr* listBox = fteDialog_getListBoxP();
    // Taken once, before the list is rebuilt for the first time, so all records of the file go
    // under the same parent. It is -1 without a list box.
    const int   selectedId = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) : -1;
    /* the list is back at its first row whatever happens */
    struct ScrollHome
    {
        RawItemHdr* listBox;
        ~ScrollHome()
        {
            if (listBox)
                mdlDialog_listBoxSetTopRow(listBox, 0);
        }
    } scrollHome{listBox};
    FILE* file = _wfopen(path, L"rb");
    if (!file)
    {
        errorMsg_logMessageV(-13, 4, true, TEXT("ERROR: Couldn't open file:\n'%") QX_PRI_W TEXT("'"), path);
        return QX_ERROR;
    }
    UInt8        header[FDCT_HEADER_BYTES];
    FdctSection  sections[FDCT_SECTIONS] = {};
    std::int64_t size = -1;
    if (std::fread(header, 1, sizeof header, file) == sizeof header && std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // Pair i starts at byte 8 * i, so section 1 has its offset at byte 8 and its count at byte 12.
    for (int i = 0; i < FDCT_SECTIONS; ++i)
        sections[i] = {fdct_int32(header + 8 * i), fdct_int32(header + 8 * i + 4)};
    // A size still at -1 means that the header was short or the end could not be reached, and is
    // refused together with a layout that does not add up.
    if (size < 0 || !fdct_validLayout(sections, size))
    {
        errorMsg_logMessage(TEXT("ERROR:\nThis file is not a valid Kestrand Dictionary."), -97, 4, true);
        std::fclose(file);
        return QX_ERROR;
    }

    QXLIB_SYMBOLOGYFEATURE* selected = listBox ? featureListBox_getSelectedFeature(listBox, nullptr) : nullptr;
    // Marked only once the file has passed its checks, so a refused file does not leave the table
    // modified.
    featureTable_setModifiedByFeature(settings->tableList, selected ? selected : settings->featureForest, true);
    /* the settings record is large: one for the whole file */
    auto                   featureRecord = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    QXLIB_SYMBOLOGYDIALOG* feature = featureRecord.get();
    FDCT_RECORD record;
    UInt8       bytes[FDCT_RECORD_BYTES];
    for (const FdctSection& section : sections)
    {
        // Each section is sought by its own offset, so the sections may lie in any order in the
        // file. A failed seek skips that section only.
        if (section.count <= 0 || std::fseek(file, long(section.offset), SEEK_SET) != 0)
            continue;
        // A short read ends the section, and the records already added stay.
        for (std::int64_t n = 0; n < section.count && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes; ++n)
        {
            fDCT_decodeRecord(&record, bytes);
            if (record.iInUse != 1)
                continue;
            // The one settings record is used again for every entry and must be cleared, since
            // fDCT_recordToFeature leaves fields alone that do not apply to the type.
            std::memset(feature, 0, sizeof *feature);
            fDCT_recordToFeature(feature, &record);
            if (settings->featureForest)
                feature_addNew(settings->featureForest, feature, selectedId, 0);
            // The list box is rebuilt after each imported record, so it grows while the file is
            // being read.
            fdct_refreshList(listBox);
        }
    }
    std::fclose(file);
    return QX_SUCCESS;
}
