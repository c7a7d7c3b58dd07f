// Report settings of a test: every option off, a reporting discipline "Rep" in the test's
// own report disciplines folder, native XML storage; the report documents are released
// and the settings restored afterwards.
#pragma once
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "mdlXMLDom.h"
#include "qxXMLTools.h"
#include "reportTables.h"
#include "reportXml.h"

namespace reporttest {

namespace fs = std::filesystem;

// Each kind is a single bit. The settings' destructor and the database index tests both walk this
// list, so a kind left out of it would keep its document open and its table undropped.
const int kAllKinds[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// A scope guard over the global settings: the initialisers and the constructor's first lines save,
// the rest overwrites, the destructor puts back. Nested use with other changes works as long as
// those are undone first.
struct ReportSettings
{
    // Copied by the member initialiser, hence before the constructor body clears the same struct.
    DICTIONARY_SETTINGS_REPORT saved = gSettings.dialog.report;
    MSWChar savedDir[256];
    char    savedUser[sizeof gSettings.login.User];
    Int32   savedNonGraphical = gSettings.iNonGraphical;

    explicit ReportSettings(const fs::path& folder)
    {
        // Whole arrays are copied, not strings, so the restore brings back every byte, including
        // those behind the terminator.
        std::memcpy(savedDir, gSettings.config.cReportDisciplinesDirW, sizeof savedDir);
        std::memcpy(savedUser, gSettings.login.User, sizeof savedUser);
        gSettings.dialog.report = DICTIONARY_SETTINGS_REPORT{};
        // Type 1 selects the native XML files; the database tests set 0 after building this
        // object.
        gSettings.dialog.report.iType = 1;
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Rep");
        // The 256 counts characters, terminator included, not bytes.
        std::swprintf(gSettings.config.cReportDisciplinesDirW, 256, L"%ls", folder.wstring().c_str());
        std::strcpy(gSettings.login.User, "jo");
        gSettings.iNonGraphical = 1;
        fs::create_directories(folder / "Rep");
    }
    ~ReportSettings()
    {
        // The documents go first, while the settings they were opened under are still in force.
        for (int kind : kAllKinds)
            reportXMl_destroyDomRefAndRootNode(kind);
        gSettings.dialog.report = saved;
        std::memcpy(gSettings.config.cReportDisciplinesDirW, savedDir, sizeof savedDir);
        std::memcpy(gSettings.login.User, savedUser, sizeof savedUser);
        gSettings.iNonGraphical = savedNonGraphical;
    }
};

// Binary mode keeps the line ends as stored, so tests can compare "\n" exactly. A file that cannot
// be opened reads as an empty string, which makes a search in it fail rather than the read.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the text is on disk when the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

/* Messages of a non-graphical run, caught in a file of the test; the login's store is
   the dictionary meanwhile (no batch log table on a server). */
class MessageLog
{
public:
    explicit MessageLog(const fs::path& file) : path(file)
    {
        saved = gSettings.log.pMessageLog;
        savedType = gSettings.login.Type;
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        // Mode "w+" empties a file left from before, so text() starts from nothing.
        gSettings.log.pMessageLog = std::fopen(path.string().c_str(), "w+");
    }
    ~MessageLog()
    {
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = saved;
        gSettings.login.Type = savedType;
    }
    // A copy would close the same FILE twice and restore the settings twice.
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    std::string text() const
    {
        // readFile opens the file a second time and sees just what has left the stdio buffer,
        // hence the flush.
        std::fflush(gSettings.log.pMessageLog);
        return readFile(path);
    }

private:
    fs::path path;
    FILE*    saved;
    Int32    savedType;
};

/* Column names and types of a report file, through the column template. */
struct Column
{
    std::wstring name;
    int          type;
    bool operator==(const Column& o) const { return name == o.name && type == o.type; }
};

// Lets gtest print name and type when a comparison of column lists fails.
inline std::ostream& operator<<(std::ostream& out, const Column& c)
{
    return out << hostTesting::toUtf8(c.name) << ":" << c.type;
}

inline std::vector<Column> templateColumns(const fs::path& path, int* status = nullptr)
{
    // Zeroed first, so a call that fails before filling anything leaves numColumns at 0 and the
    // result empty.
    MS_sqlda sqlda{};
    int result = reportXml_buildTemplateSqlDataFromColumnNames(&sqlda, path.wstring().c_str());
    if (status)
        *status = result;
    std::vector<Column> out;
    for (int i = 0; i < sqlda.numColumns; ++i)
        out.push_back({sqlda.name[i], sqlda.type[i]});
    // Names were copied into out above; the descriptor's own memory can go now.
    if (sqlda.numColumns)
        qxXMLTools_freeSQLDataT(&sqlda);
    return out;
}

/* Appends a row to the kind's open document as the row writers do. */
inline void addRow(int kind, const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    CXmlDom** dom = nullptr;
    CXmlNode** root = nullptr;
    CXmlNode** allRows = nullptr;
    // The call hands back the addresses of the kind's slots, hence the double pointers. A failing
    // ASSERT leaves addRow alone, not the calling test.
    ASSERT_EQ(0, reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows));
    ASSERT_TRUE(*dom && *root && *allRows);
    XmlNodeRef row = nullptr;
    ASSERT_EQ(0, mdlXMLDom_createElement(&row, *dom, L"Row"));
    for (const auto& [name, value] : values)
    {
        XmlNodeRef element = nullptr;
        ASSERT_EQ(0, mdlXMLDom_createElement(&element, *dom, name.c_str()));
        mdlXMLDomNode_setValue(element, value.c_str());
        mdlXMLDomElement_appendChild(row, element);
        mdlXMLDomNode_free(element);
    }
    mdlXMLDomElement_appendChild(*allRows, row);
    mdlXMLDomElement_appendChild(*root, *allRows);
    mdlXMLDomNode_free(row);
}

// The document is borrowed: ReportSettings releases it at the end of the test, so callers must not
// free it.
inline CXmlDom* document(int kind)
{
    CXmlDom** dom = nullptr;
    CXmlNode** root = nullptr;
    CXmlNode** allRows = nullptr;
    reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows);
    return dom ? *dom : nullptr;
}

/* Every Row of a report file read through the column template and the fill operation:
   per row, column name to value ("<null>" when the row has none). */
inline std::vector<std::vector<std::wstring>> readRows(const fs::path& path)
{
    std::vector<std::vector<std::wstring>> out;
    MS_sqlda templ{};
    // An unreadable file gives the same empty result as one without rows.
    if (reportXml_buildTemplateSqlDataFromColumnNames(&templ, path.wstring().c_str()) != 0)
        return out;
    XmlDomRef dom = nullptr;
    mdlXMLDom_create(&dom);
    mdlXMLDom_load(dom, path.wstring().c_str());
    XmlNodeRef root = nullptr, allRows = nullptr;
    mdlXMLDom_getRootElement(&root, dom);
    XmlNodeListRef children = nullptr;
    mdlXMLDomNode_getChildNodes(&children, root);
    XmlNodeRef node = nullptr;
    while (mdlXMLDomNodeList_getNextNode(&node, children) == 0)
    {
        MSWChar name[64];
        // Set anew for each node: room for 63 characters, which leaves name[63] for the terminator
        // written below.
        int n = 63;
        mdlXMLDomNode_getName(name, &n, node);
        name[n] = 0;
        // The first AllRows is kept and freed after its rows are read; the other children are
        // freed at once.
        if (std::wstring(name) == L"AllRows" && !allRows)
            allRows = node;
        else
            mdlXMLDomNode_free(node);
    }
    mdlXMLDomNodeList_free(children);
    if (allRows)
    {
        XmlNodeListRef rows = nullptr;
        mdlXMLDomNode_getChildNodes(&rows, allRows);
        XmlNodeRef current = nullptr;
        mdlXMLDomNodeList_getNextNode(&current, rows);
        while (current)
        {
            // The fill operation takes the address of current and moves it to the next row itself,
            // so the loop has no step of its own.
            MS_sqlda row{};
            if (qxXMLTools_fillSQLDataFromNode(&row, &templ, &current, rows, dom) != 0)
            {
                ADD_FAILURE() << "a row of " << path << " cannot be read";   // would not move on
                break;
            }
            std::vector<std::wstring> values;
            for (int i = 0; i < row.numColumns; ++i)
                values.push_back(row.value[i] ? row.value[i] : L"<null>");
            out.push_back(values);
            qxXMLTools_freeSQLDataT(&row);
        }
        mdlXMLDomNodeList_free(rows);
        mdlXMLDomNode_free(allRows);
    }
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    if (templ.numColumns)
        qxXMLTools_freeSQLDataT(&templ);
    return out;
}

} // namespace reporttest
