// Dictionary files in a test's temporary folder: writing a table, reading the bytes back,
// and hand-made files with a valid (or deliberately broken) header and rows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "fDict.h"
#include "mathEncode.h"
#include "qxFeatureTable.h"

namespace dictfixture {

using foresttest::Feature;

inline std::wstring wpath(const std::filesystem::path& path)
{
    return path.wstring();
}

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string int32(std::int32_t v)
{
    const auto u = std::uint32_t(v);
    return std::string{char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

inline FEATURE_TABLE_INFO tableInfo(Feature* root, const char* descr = "Kerbs and edges")
{
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, root ? root->dialog.cNameA : "T");
    std::strcpy(info.cDescrA, descr);
    std::strcpy(info.cCreatedA, "Mon Jan  5 10:00:00 2026 by ann.");
    std::strcpy(info.cModifiedA, "Tue Jan  6 11:30:00 2026 by bob.");
    std::strcpy(info.cVersionA, "2.7");
    std::strcpy(info.cIsVORNELA, "VORNEL=False");
    info.pRoot = root;
    return info;
}

// The parts of a format-4 file, put together by text(): line 1, the header lines, the
// header checksum line (computed unless given), the counts, the rows and the final line
// (the running checksum unless given; finalLine "-" leaves it out).
struct DictText
{
    std::string line1 = "Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);21\n";
    std::vector<std::string> header = {"Descr\n", "Created\n", "Modified by ann.\n", "Acme\n", "Feature\n",
                                       "Description\n", "Flags\n", "Type\n", "Id\n", "ParentId\n", "Match_Types\n",
                                       "Special_Flags\n", "ElmType_Info\n", "Extra_Info\n", "UserKeyin1\n",
                                       "UserKeyin2\n", "UserKeyin3\n", "UserKeyin4\n", "1.0\n",
                                       "VORNEL=False;codepage=.1252;decimal=.\n"};
    std::string headerChecksum;   // empty: the right one
    std::int32_t columns = 14;
    std::int32_t features = 0;
    std::vector<std::string> rows;   // whole lines with their line feeds
    std::string finalLine;           // empty: the right one; "-": none

    std::uint32_t headerCrc() const
    {
        std::string text = line1;
        for (const auto& l : header)
            text += l;
        return qxMath_calcCRC32(0, text.data(), text.size());
    }
    std::string text() const
    {
        std::string out = line1;
        for (const auto& l : header)
            out += l;
        const std::uint32_t crc = headerCrc();
        out += headerChecksum.empty() ? std::to_string(std::int32_t(crc)) + "\n" : headerChecksum;
        out += int32(columns) + int32(features);
        // the reader chains the rows onto the checksum the file states
        std::uint32_t running = headerChecksum.empty() ? crc : std::uint32_t(std::stol(headerChecksum));
        for (const auto& r : rows)
        {
            out += r;
            running = qxMath_calcCRC32(running, r.data(), r.size());
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", running);
        if (finalLine != "-")
            out += finalLine.empty() ? std::string(hex) : finalLine;
        return out;
    }
    // one feature's fourteen lines
    void addRow(const std::vector<std::string>& fields)
    {
        for (size_t i = 0; i < 14; ++i)
            rows.push_back((i < fields.size() ? fields[i] : std::string()) + "\n");
        ++features;
    }
};

} // namespace dictfixture
