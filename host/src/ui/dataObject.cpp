/* Data objects of a drag: formats with the application data the caller keeps. */
#include "mdlDataObject.h"
#include <map>

// Maps a format to the pointer and size of the caller's data: create stores one entry, hasFormat
// guards the lookup in getAppData, and free deletes the map but not the data it points to.
struct MSDataObject
{
    std::map<UInt32, std::pair<void*, size_t>> data;
};

MSDataObject* mdlDataObject_create(UInt32 format, void* appData, size_t size)
{
    if (!format)
        return nullptr;
    auto* object = new MSDataObject;
    object->data[format] = {appData, size};
    return object;
}

void mdlDataObject_free(MSDataObject* dataObject)
{
    delete dataObject;
}

bool mdlDataObject_hasFormat(const MSDataObject* dataObject, UInt32 format)
{
    return dataObject && dataObject->data.count(format) != 0;
}

void* mdlDataObject_getAppData(size_t* size, const MSDataObject* dataObject, UInt32 format)
{
    if (!mdlDataObject_hasFormat(dataObject, format))
        return nullptr;
    // at() cannot throw here, because hasFormat has just found the key.
    const auto& entry = dataObject->data.at(format);
    if (size)
        *size = entry.second;
    return entry.first;
}
