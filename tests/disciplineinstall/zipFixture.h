// Zip archives made by the tests, with the names and kinds a hostile archive may hold.
#pragma once
#include <sys/stat.h>
#include <zip.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace disciplineinstalltest {

struct ZipEntry
{
    std::string name;
    std::string data;
    bool        symlink = false;   // the data is the link's target
    bool        damaged = false;   // stored uncompressed, its data changed after its CRC-32 was written
    bool        utf8 = false;      // the name flagged UTF-8; else its bytes are stored as they are
};

// The rest of an open file's bytes.
inline std::string readAll(FILE* f)
{
    std::string bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

// Changes the first byte of a stored entry's data (unique in the archive's bytes).
inline bool damageData(const std::filesystem::path& path, const std::string& data)
{
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    std::string bytes = readAll(f);
    const size_t at = bytes.find(data);
    const bool found = !data.empty() && at != std::string::npos && bytes.find(data, at + 1) == std::string::npos;
    if (found)
    {
        std::fseek(f, long(at), SEEK_SET);
        std::fputc(data[0] ^ 0x20, f);
    }
    std::fclose(f);
    return found;
}

// Writes the entries (in order, duplicates kept) to path; false when libzip refuses.
inline bool writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries)
    {
        zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        const bool folder = !e.name.empty() && e.name.back() == '/';
        const zip_flags_t encoding = e.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
        zip_int64_t index = folder ? zip_dir_add(zip, e.name.substr(0, e.name.size() - 1).c_str(), encoding)
                                   : zip_file_add(zip, e.name.c_str(), source, encoding);
        if (folder)
            zip_source_free(source);
        if (index < 0)
        {
            if (!folder)
                zip_source_free(source);
            ok = false;
            break;
        }
        if (e.damaged)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (!ok)
    {
        zip_discard(zip);
        return false;
    }
    if (zip_close(zip) != 0)
        return false;
    for (const ZipEntry& e : entries)
        if (e.damaged && !damageData(path, e.data))
            return false;
    return true;
}

// An archive with a file entry twice: libzip refuses to add a name twice, so the second
// entry is added under another name of the same length and renamed in the written bytes.
inline bool writeZipWithDuplicate(const std::filesystem::path& path, const std::string& name)
{
    std::string other = name;
    other.back() = other.back() == 'x' ? 'y' : 'x';
    if (!writeZip(path, {{name, "first"}, {other, "second"}}))
        return false;
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    std::string bytes = readAll(f);
    for (size_t at = bytes.find(other); at != std::string::npos; at = bytes.find(other, at + 1))
        bytes.replace(at, other.size(), name);
    std::rewind(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

} // namespace disciplineinstalltest
