/* Image files: types by content and extension, PNG decoded through libpng. */
#include <png.h>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "core/hostUtil.h"
#include "mdlHeap.h"
#include "mdlImage.h"

// Tells PNG, JPEG and BMP files apart and moves PNG pixels between disk and memory. The type comes
// from the leading bytes or from the name; the read and write calls take that type from the caller
// and accept PNG alone. libpng works with interleaved RGB, while callers see each row as three
// runs, all red, then all green, then all blue, so both directions rearrange the bytes.
StatusInt mdlImage_typeFromFile(int* type, const MSWChar* path)
{
    if (!type || !path)
        return MDLERR_BADARG;
    FILE* f = fopen(hostUtil::nativePath(path).c_str(), "rb");
    if (!f)
        return MDLERR_NOSUCHFILE;
    // A file shorter than eight bytes leaves n small, and each test below checks n first, so a
    // two-byte file holding just BM still counts as BMP.
    unsigned char head[8] = {};
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n == 8 && png_sig_cmp(head, 0, 8) == 0)
        *type = IMAGEFILE_PNG;
    else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        *type = IMAGEFILE_JPEG;
    else if (n >= 2 && head[0] == 'B' && head[1] == 'M')
        *type = IMAGEFILE_BMP;
    else
        return MDLERR_UNKNOWNFORMAT;
    return SUCCESS;
}

StatusInt mdlImage_typeFromExtension(int* type, const MSWChar* path)
{
    if (!type || !path)
        return MDLERR_BADARG;
    std::wstring name(path);
    // Searching for separators as well as the dot keeps a dot in a directory name from counting:
    // dir.v2/plan stops at the slash and is refused, while plan.PNG yields png after lowering.
    size_t dot = name.find_last_of(L"./\\");
    if (dot == std::wstring::npos || name[dot] != L'.')
        return MDLERR_BADFILETYPE;
    std::wstring ext = name.substr(dot + 1);
    for (auto& c : ext)
        c = towlower(c);
    if (ext == L"png")
        *type = IMAGEFILE_PNG;
    else if (ext == L"jpg" || ext == L"jpeg")
        *type = IMAGEFILE_JPEG;
    else if (ext == L"bmp")
        *type = IMAGEFILE_BMP;
    else
        return MDLERR_BADFILETYPE;
    return SUCCESS;
}

/* Decodes the whole file as 8-bit RGB, interleaved. */
static bool decodePng(const std::string& path, std::vector<UInt8>* rgb, int* width, int* height)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set before PNG_IMAGE_SIZE, which derives the byte count from it.
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    // With no background given, libpng composites transparent pixels onto what the buffer holds,
    // here the zeros from resize, so they turn black.
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    *width = int(image.width);
    *height = int(image.height);
    return true;
}

StatusInt mdlImage_readFileToRGB(UInt8** buffer, Point2d* size, const MSWChar* path, int type, const Point2d* requestedSize)
{
    if (!buffer || !size || !path)
        return MDLERR_BADARG;
    if (type != IMAGEFILE_PNG)
        return MDLERR_BADFILETYPE;
    std::string native = hostUtil::nativePath(path);
    // decodePng reports just true or false, so this probe is what separates a missing file from
    // one that cannot be decoded.
    FILE* probe = fopen(native.c_str(), "rb");
    if (!probe)
        return MDLERR_NOSUCHFILE;
    fclose(probe);
    std::vector<UInt8> rgb;
    int w = 0, h = 0;
    if (!decodePng(native, &rgb, &w, &h))
        return MDLERR_UNKNOWNFORMAT;
    int ow = w, oh = h;
    // Both sides must be positive to take effect; otherwise the image keeps its own size.
    if (requestedSize && requestedSize->x > 0 && requestedSize->y > 0)
    {
        ow = requestedSize->x;
        oh = requestedSize->y;
    }
    // The caller receives this block and owns it; the output arguments stay untouched on every
    // failure.
    UInt8* out = static_cast<UInt8*>(dlmSystem_mdlMalloc(size_t(ow) * oh * 3));
    if (!out)
        return MDLERR_INSFMEMORY;
    for (int y = 0; y < oh; ++y)
    {
        // Nearest-neighbour sampling, rounding down: 4 source rows to 2 give rows 0 and 2, and 2
        // to 4 give 0, 0, 1, 1. The result stays below h, and Int64 keeps the product from
        // overflowing.
        int sy = int(Int64(y) * h / oh);
        UInt8* row = out + size_t(3) * ow * y;
        for (int x = 0; x < ow; ++x)
        {
            int sx = int(Int64(x) * w / ow);
            const UInt8* px = &rgb[(size_t(sy) * w + sx) * 3];
            // With ow 4, pixel 1 of the first row lands at bytes 1, 5 and 9.
            row[x] = px[0];
            row[ow + x] = px[1];
            row[2 * ow + x] = px[2];
        }
    }
    *buffer = out;
    size->x = ow;
    size->y = oh;
    return SUCCESS;
}

StatusInt mdlImage_createFileFromRGB(const MSWChar* path, int type, const UInt8* buffer, const Point2d* size)
{
    if (!path || !buffer || !size || size->x <= 0 || size->y <= 0)
        return MDLERR_BADARG;
    if (type != IMAGEFILE_PNG)
        return MDLERR_BADFILETYPE;
    const int w = size->x, h = size->y;
    // The buffer must hold 3 * w * h bytes in the row layout that mdlImage_readFileToRGB produces;
    // this loop undoes that layout for libpng.
    std::vector<UInt8> chunky(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
    {
        const UInt8* row = buffer + size_t(3) * w * y;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                chunky[(size_t(y) * w + x) * 3 + c] = row[c * w + x];
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, hostUtil::nativePath(path).c_str(), 0, chunky.data(), 0, nullptr))
    {
        png_image_free(&image);
        return MDLERR_ACCESSVIOLATION;
    }
    return SUCCESS;
}
