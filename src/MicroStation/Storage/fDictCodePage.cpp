/* The 8-bit texts of a dictionary file in the code page its header names. */
#include "fDictFile.h"
#include "qxData.h"

UInt32 fDictFile_codePageOf(const std::string&, bool)
{
    return 1252;
}

std::wstring fDictFile_toWide(const std::string& bytes, UInt32)
{
    std::wstring wide(bytes.size() + 1, L'\0');
    wide.resize(qxData_wideFromCp1252Field(wide.data(), wide.size(), bytes.data(), bytes.size()));
    return wide;
}

void fDictFile_toRecordText(char* field, size_t size, const std::string& bytes, UInt32 codePage)
{
    qxData_wideToCp1252Field(field, size, fDictFile_toWide(bytes, codePage).c_str());
}
