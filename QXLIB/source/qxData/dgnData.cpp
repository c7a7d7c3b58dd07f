/* The drawing-scale, multi-scale and brand records: building and walking their items. */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>
#include "dgnData.h"
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "qxData.h"

#define DGNDATA_ITEM_HEAD   3        /* tag byte and 16-bit length */
#define DGNDATA_NUMBER_SIZE 8
#define DGNDATA_TEXT_MAX    65535    /* the length field's width */
#define DGNDATA_BRAND_ITEMS 7        /* tags 3 to 9 */

/*----------------------------------------------------------------------------------
  Building
----------------------------------------------------------------------------------*/
/* An empty block of the host's heap, so that a failed append (which drops the blob) can be
   told from a buffer never started. */
static void dgnData_startBuffer(UInt8** data, UInt64* size)
{
    *data = static_cast<UInt8*>(dlmSystem_mdlMalloc(0));
    *size = 0;
}

static int dgnData_insertTextItem(UInt8** data, UInt64* size, int tag, const WChar* text)
{
    if (!data || !*data || !size || !text)
        return QX_ERROR;
    size_t chars = wcslen(text);
    if (chars > DGNDATA_TEXT_MAX)
        return QX_ERROR;
    /* a failed append drops the blob; appending again would start a new one */
    qxData_insertByte(data, size, tag);
    if (!*data)
        return QX_ERROR;
    UInt64 lengthAt = *size;
    UInt16 length = UInt16(chars);
    qxData_insertUnsignedShort(data, size, &length);
    if (!*data)
        return QX_ERROR;
    UInt64 valueAt = *size;
#if QX_WIDE_TEXT
    qxData_insertString(data, size, text);
#else
    /* the codec takes the host's multibyte text (UTF-8: at most 4 bytes a character) */
    char* mb = static_cast<char*>(dlmSystem_mdlMalloc(chars * 4 + 1));
    if (!mb)
    {
        dlmSystem_mdlFree(*data);
        *data = nullptr;
        return QX_ERROR;
    }
    mdlCnv_convertUnicodeToMultibyte(text, -1, mb, int(chars * 4 + 1));
    qxData_insertString(data, size, mb);
    dlmSystem_mdlFree(mb);
#endif
    if (!*data)
        return QX_ERROR;
    /* one byte a character; the count written keeps length + 1 = value size whatever the
       conversion made of an odd character */
    UInt64 written = *size - valueAt - 1;
    (*data)[lengthAt] = UInt8(written);
    (*data)[lengthAt + 1] = UInt8(written >> 8);
    return QX_SUCCESS;
}

static int dgnData_buildScaleData(const double* scale, const WChar* text, UInt8** data, UInt64* size)
{
    dgnData_startBuffer(data, size);
    if (!*data)
        return QX_ERROR;
    int status = QX_SUCCESS;
    if (scale)
    {
        UInt16 length = DGNDATA_NUMBER_SIZE;
        qxData_insertByte(data, size, DGNDATA_TAG_SCALE);
        if (*data)
            qxData_insertUnsignedShort(data, size, &length);
        if (*data)
            qxData_insertDouble(data, size, scale);
        status = *data ? QX_SUCCESS : QX_ERROR;
    }
    if (text)
        status = dgnData_insertTextItem(data, size, DGNDATA_TAG_MULTISCALE, text);
    return status;
}

/* values[i] is the text of tag 3 + i */
static int dgnData_buildDisciplineData(const WChar* const values[DGNDATA_BRAND_ITEMS], UInt8** data, UInt64* size)
{
    dgnData_startBuffer(data, size);
    int status = QX_ERROR;
    for (int i = 0; i < DGNDATA_BRAND_ITEMS; ++i)
        if (values[i])
        {
            status = dgnData_insertTextItem(data, size, DGNDATA_TAG_DISCIPLINE + i, values[i]);
            if (status != QX_SUCCESS)
                return status;   // the whole brand or none: a value left out would read as empty
        }
    return status;
}

static int dgnData_storeBuilt(int recordId, UInt8* data, UInt64 size)
{
    int status = data ? qxData_StoreDataInDesignFile(recordId, data, size) : QX_ERROR;
    dlmSystem_mdlFree(data);
    return status;
}

void dgnData_storeDrawingScaleInDGN(double scale)
{
    UInt8* data = nullptr;
    UInt64 size = 0;
    dgnData_buildScaleData(&scale, nullptr, &data, &size);
    dgnData_storeBuilt(DGNDATA_RECORD_SCALE, data, size);
}

void dgnData_storeMultiScaleInDGN(const WChar* text)
{
    UInt8* data = nullptr;
    UInt64 size = 0;
    dgnData_buildScaleData(nullptr, text, &data, &size);
    dgnData_storeBuilt(DGNDATA_RECORD_MULTISCALE, data, size);
}

int dgnData_storeDisciplineInDGN(const WChar* standard, const WChar* discipline, const WChar* database,
                                 const WChar* tableNames, const WChar* versions, const WChar* dates,
                                 const WChar* checksums)
{
    const WChar* values[DGNDATA_BRAND_ITEMS] = {discipline, database, tableNames, versions, dates, checksums, standard};
    UInt8* data = nullptr;
    UInt64 size = 0;
    int status = dgnData_buildDisciplineData(values, &data, &size);
    if (status == QX_SUCCESS)
        status = dgnData_storeBuilt(DGNDATA_RECORD_BRAND, data, size);
    else
        dlmSystem_mdlFree(data);
    return status;
}

/*----------------------------------------------------------------------------------
  Reading
----------------------------------------------------------------------------------*/
/* A text value of length characters at `at` lies within the byte string with its zero
   byte; a shorter text (an earlier zero) is taken as it stands. */
static bool dgnData_textFits(const UInt8* data, UInt64 size, UInt64 at, UInt16 length)
{
    return at + length + 1 <= size && std::memchr(data + at, 0, size_t(length) + 1) != nullptr;
}

/* Decodes a text value that fits into dest (room for length + 1 characters). */
static bool dgnData_decodeText(WChar* dest, const UInt8* data, UInt64 at, [[maybe_unused]] UInt16 length)
{
#if QX_WIDE_TEXT
    qxData_decodeString(dest, data, &at);
    return true;
#else
    /* a Windows-1252 character is at most 3 bytes of the host's UTF-8 */
    char* mb = static_cast<char*>(dlmSystem_mdlMalloc(size_t(length) * 3 + 1));
    if (!mb)
        return false;
    qxData_decodeString(mb, data, &at);
    mdlCnv_convertMultibyteToUnicode(mb, -1, dest, int(length) + 1);
    dlmSystem_mdlFree(mb);
    return true;
#endif
}

/* One text value at *cursor into a new wide string in *out, or skipped when out is null;
   the cursor moves past the value. QX_ERROR (and *out null) without memory. */
static int dgnData_decodeTextItem(WChar** out, const UInt8* data, UInt64* cursor, UInt16 length)
{
    UInt64 at = *cursor;
    *cursor += UInt64(length) + 1;
    if (!out)
        return QX_SUCCESS;
    WChar* text = static_cast<WChar*>(dlmSystem_mdlMalloc((size_t(length) + 1) * sizeof(WChar)));
    if (text && !dgnData_decodeText(text, data, at, length))
    {
        dlmSystem_mdlFree(text);
        text = nullptr;
    }
    *out = text;
    return text ? QX_SUCCESS : QX_ERROR;
}

/* Records 10 and 12 hold one item: only the first is read. */
static int dgnData_parseScaleData(int recordId, DgnModelRefP model, double* scale, WChar* text)
{
    UInt64 size = 0;
    UInt8* data = qxData_ConstructRawDataFromFile(&size, recordId, model);
    if (!data)
        return QX_ERROR;
    int status = QX_ERROR;
    if (size >= DGNDATA_ITEM_HEAD)
    {
        int tag = data[0];
        UInt64 cursor = 1;
        UInt16 length = 0;
        qxData_decodeUnsignedShort(&length, data, &cursor);
        if (tag == DGNDATA_TAG_SCALE && scale && length == DGNDATA_NUMBER_SIZE && cursor + length <= size)
        {
            qxData_decodeDouble(scale, data, &cursor);
            status = QX_SUCCESS;
        }
        else if (tag == DGNDATA_TAG_MULTISCALE && text && dgnData_textFits(data, size, cursor, length))
        {
            /* the file decides the length, the caller's buffer is fixed */
            std::vector<WChar> whole(size_t(length) + 1);
            if (dgnData_decodeText(whole.data(), data, cursor, length))
            {
                size_t n = std::min(std::wcslen(whole.data()), size_t(DGNDATA_MULTISCALE_MAX));
                std::wmemcpy(text, whole.data(), n);
                text[n] = 0;
                status = QX_SUCCESS;
            }
        }
    }
    dlmSystem_mdlFree(data);
    return status;
}

/* Walks the brand items into outs[tag - 3] (null: skipped). An item running past the end
   ends the walk with QX_ERROR; an unknown tag ends it as it stands (its value's size is
   not known). */
static int dgnData_parseDisciplineData(const UInt8* data, UInt64 size, WChar** outs[DGNDATA_BRAND_ITEMS])
{
    bool filled[DGNDATA_BRAND_ITEMS] = {};
    int status = QX_SUCCESS;
    UInt64 cursor = 0;
    while (cursor < size)
    {
        if (size - cursor < DGNDATA_ITEM_HEAD)
            return QX_ERROR;
        int tag = data[cursor++];
        UInt16 length = 0;
        qxData_decodeUnsignedShort(&length, data, &cursor);
        if (tag < DGNDATA_TAG_DISCIPLINE || tag > DGNDATA_TAG_STANDARD)
            break;
        if (!dgnData_textFits(data, size, cursor, length))
            return QX_ERROR;
        int i = tag - DGNDATA_TAG_DISCIPLINE;
        /* a repeated tag replaces what this read handed out for it */
        if (outs[i] && filled[i])
            dlmSystem_mdlFree(*outs[i]);
        status = dgnData_decodeTextItem(outs[i], data, &cursor, length);
        filled[i] = outs[i] != nullptr;
    }
    return status;
}

int dgnData_readDrawingScaleFromDGN(double* scale, DgnModelRefP model)
{
    return dgnData_parseScaleData(DGNDATA_RECORD_SCALE, model, scale, nullptr);
}

int dgnData_readMultiScaleFromDGN(WChar* text, DgnModelRefP model)
{
    return dgnData_parseScaleData(DGNDATA_RECORD_MULTISCALE, model, nullptr, text);
}

int dgnData_readDisciplineFromDGN(DgnModelRefP model, WChar** standard, WChar** discipline, WChar** database,
                                  WChar** tableNames, WChar** versions, WChar** dates, WChar** checksums,
                                  int* kind)
{
    UInt64 size = 0;
    UInt8* data = qxData_ConstructRawDataFromFile(&size, DGNDATA_RECORD_BRAND, model);
    if (!data)
        return QX_ERROR;
    WChar** outs[DGNDATA_BRAND_ITEMS] = {discipline, database, tableNames, versions, dates, checksums, standard};
    bool any = false;
    for (WChar** out : outs)
        any = any || out;
    int status = QX_SUCCESS;
    if (any)
    {
        status = dgnData_parseDisciplineData(data, size, outs);
        if (kind)
        {
            if (discipline && *discipline && **discipline)
                *kind = 1;
            else if (database && *database && **database)
                *kind = 0;
        }
    }
    dlmSystem_mdlFree(data);
    return status;
}

/*----------------------------------------------------------------------------------
  Deleting
----------------------------------------------------------------------------------*/
int dgnData_deleteDrawingScaleInDGN(void)
{
    qxData_detachAllData(DGNDATA_RECORD_SCALE);
    return QX_SUCCESS;
}

int dgnData_deleteMultiScaleInDGN(void)
{
    qxData_detachAllData(DGNDATA_RECORD_MULTISCALE);
    return QX_SUCCESS;
}

int dgnData_deleteAllDisciplineDataInDGN(void)
{
    qxData_detachAllData(DGNDATA_RECORD_BRAND);
    return QX_SUCCESS;
}
