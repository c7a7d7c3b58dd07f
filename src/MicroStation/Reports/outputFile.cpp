/* The record lines of the batch output file. Texts keep their line breaks as "\n", their
   backslashes and quotes doubled, which the bilingual import reads back into the same texts. */
#include "outputFile.h"
#include <cstring>
#include <string>
#include <vector>
#include "qxData.h"
#include "qxTChar.h"

namespace {

// Each Windows-1252 byte becomes one wide character, so bytes + 1 elements hold a completely
// filled field and a closing zero. Returning out.data() ends the string at the first zero, which
// drops the unused tail of a fixed-size field.
std::wstring wideOfCp1252(const char* text, size_t bytes)
{
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), text, bytes);
    return out.data();
}

std::wstring wideOfT(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The conversion is given one element less than the buffer has, so the zero set here still
    // ends the text.
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

} // namespace

std::wstring outputFile_quoteField(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + 8);
    for (wchar_t c : text)
    {
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'"')
            out += L"\"\"";
        else
            out += c;
    }
    return out;
}

std::wstring outputFile_quoteText(const std::wstring& text)
{
    // The backslashes have to be doubled before outputFile_quoteField runs: that call adds a
    // backslash of its own for each line feed, and doubling afterwards would make it look like one
    // of the text's. C:\new followed by a line feed becomes C:\\new\n.
    std::wstring escaped;
    escaped.reserve(text.size() + 8);
    for (wchar_t c : text)
    {
        escaped += c;
        if (c == L'\\')
            escaped += c;
    }
    return outputFile_quoteField(escaped);
}

int outputFile_exportElmdscr(MSElementDescr* /*element*/, const TChar* featureName, const TChar* symbologyName,
                             int graphicGroup, const DPoint3d* origin, QXTextFile* file, const WChar* designFile,
                             UInt32 /*filePos*/, DgnModelRefP /*model*/, const DRAFT_BILINGUAL_TEXT* record)
{
    // The two names are left out of this test because wideOfT turns a null into an empty field.
    if (!origin || !file || !designFile || !record)
        return QX_ERROR;
    const std::wstring first = outputFile_quoteText(wideOfCp1252(record->String1, sizeof record->String1));
    const std::wstring second = outputFile_quoteText(wideOfCp1252(record->String2, sizeof record->String2));
    const std::wstring feature = outputFile_quoteField(wideOfT(featureName));
    const std::wstring symbology = outputFile_quoteField(wideOfT(symbologyName));
    const std::wstring path = outputFile_quoteField(designFile);
    return qxTextFile_putStringV(file, TEXT("\"%ls\",\"%ls\",\"%ls\",\"%ls\",\"%ls\",%d, %.5lf, %.5lf, %.5lf"),
                                 path.c_str(), first.c_str(), second.c_str(), feature.c_str(), symbology.c_str(),
                                 graphicGroup, origin->x, origin->y, origin->z);
}
