// Helpers of the string-list tests: lists as vectors and a temporary folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "mdlStringList.h"
#include "qxTypes.h"
#include "common/tempFolder.h"

namespace strlisttest {

typedef std::basic_string<TChar> TString;

// Copies each text, so the result stays valid after the list is changed or destroyed. A member's
// text must not be null, since a wstring is built from it.
inline std::vector<std::wstring> members(StringListP list)
{
    std::vector<std::wstring> out;
    for (long i = 0; i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        out.push_back(text);
    }
    return out;
}

// The caller owns the returned list and has to destroy it. An empty vector gives a list of size 0.
inline StringListP listOf(const std::vector<std::wstring>& texts, long infoFields = 0)
{
    StringListP list = mdlStringList_create(static_cast<long>(texts.size()), infoFields);
    for (size_t i = 0; i < texts.size(); ++i)
        mdlStringList_setMember(list, static_cast<long>(i), texts[i].c_str(), nullptr);
    return list;
}

/* The build's text of a path. */
inline TString textOf(const std::filesystem::path& p)
{
#if QX_WIDE_TEXT
    return p.wstring();
#else
    return p.string();
#endif
}

class TempFolder : public ::testing::Test
{
protected:
    qmtest::TempFolder    temp;
    // Initialised from temp, so it must stay declared after it.
    std::filesystem::path dir = temp.path();

    void write(const std::string& name, const std::string& bytes)
    {
        // An output stream does not create folders, so a name such as "dsn/Roads.dsn" needs its
        // parent made first.
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string bytes(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace strlisttest
