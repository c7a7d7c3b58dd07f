// The catalogue of downloadable disciplines: which versions of "available.xml" are offered
// against the manifests of the installed disciplines, how the files are read, and which
// packages a choice names.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "disciplineCatalogue.h"
#include "mainSettings.h"

namespace disciplinecataloguetest {

namespace fs = std::filesystem;

// The url and crc pointers are dereferenced by writeAvailable, so a left-out element is an empty
// string and never null. Texts go into the XML unescaped.
struct Offer
{
    const wchar_t* name;
    const wchar_t* version;
    const char*    url;   // "" leaves the element out
    const char*    crc;   // "" leaves the element out
};

// A feature table listed by a manifest: the crc the manifest keeps ("" an empty element,
// null none), and the CRC its file holds (null: no file).
struct Table
{
    const char* name;   // null: the Table has no name element
    const char* manifestCrc;
    // Ignored when name is null, because the file takes its name from the table.
    const char* fileCrc;
};

// One installed discipline as install() writes it. The manifest goes into folder, while the table
// files go under name, so a case can let the two differ. With featureTables false the tables are
// ignored and the manifest has no FeatureTables element at all.
struct Installed
{
    const char*        folder;
    const char*        name;
    const char*        version;
    bool               featureTables;
    std::vector<Table> tables;
};

// The part of a DisciplineUpdateRow that the cases compare. The two modified flags are folded into
// one text: "server", "client" or empty.
struct Row
{
    std::wstring name, version, installedVersion, modified;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failed comparison would print raw bytes instead of the texts.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << hostTesting::toUtf8(r.name + L" " + r.version + L" [" + r.installedVersion + L"] " + r.modified);
}

class Catalogue : public ::testing::Test
{
protected:
    // Declared before the paths below, because members are initialised in declaration order and
    // both paths are built from it.
    qmtest::TempFolder temp;
    fs::path           disciplines = temp / "Disciplines";
    fs::path           available = temp / "available.xml";
    // Copied while the fixture is constructed, which is before SetUp overwrites the setting.
    std::wstring       savedDir = gSettings.config.cDisciplinesDirW;

    void SetUp() override
    {
        fs::create_directories(disciplines);
        std::wcscpy(gSettings.config.cDisciplinesDirW, disciplines.wstring().c_str());
    }
    void TearDown() override
    {
        std::wcscpy(gSettings.config.cDisciplinesDirW, savedDir.c_str());
        // The manager is shared through instance(), so its list and its choice would otherwise
        // reach the next test.
        DisciplineUpdateManager::destroyInstance();
    }

    // Opening the stream truncates the file, so each call replaces the whole list. The stream
    // closes when the function returns, and only then is the file sure to be complete for
    // readAvailable.
    void writeAvailable(const std::vector<Offer>& offers)
    {
        std::ofstream out(available);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ECSchema schemaName=\"Disciplines\">\n";
        for (const Offer& o : offers)
        {
            out << "  <Discipline><Name>" << hostTesting::toUtf8(o.name) << "</Name><Description>About "
                << hostTesting::toUtf8(o.name) << "</Description><Version>" << hostTesting::toUtf8(o.version)
                << "</Version><Company>Acme</Company>";
            if (*o.url)
                out << "<URL>" << o.url << "</URL>";
            if (*o.crc)
                out << "<CRC>" << o.crc << "</CRC>";
            out << "</Discipline>\n";
        }
        out << "</ECSchema>\n";
    }

    // Writes the manifest and, for each table that has both a name and a fileCrc, the table file
    // with its CRCchecksum element. A discipline named ".." must come without table files, as they
    // would land outside the disciplines folder.
    void install(const Installed& d)
    {
        const fs::path folder = disciplines / d.folder;
        fs::create_directories(folder);
        std::ofstream manifest(folder / "manifest.xml");
        manifest << "<ECSchema><Name>" << d.name << "</Name><Version>" << d.version << "</Version>";
        if (d.featureTables)
        {
            manifest << "<FeatureTables>";
            for (const Table& t : d.tables)
            {
                manifest << "<Table>";
                if (t.name)
                    manifest << "<Name>" << t.name << "</Name>";
                if (t.manifestCrc)
                    manifest << "<CRC>" << t.manifestCrc << "</CRC>";
                manifest << "</Table>";
                // A table with a null fileCrc is still listed in the manifest, which is how a case
                // describes a missing file.
                if (t.name && t.fileCrc)
                {
                    // the tables lie in the folder of the manifest's name
                    fs::create_directories(disciplines / d.name);
                    std::ofstream(disciplines / d.name / (std::string(t.name) + ".xml"))
                        << "<ECSchema><Feature/><CRCchecksum CRC=\"" << t.fileCrc << "\"/></ECSchema>";
                }
            }
            manifest << "</FeatureTables>";
        }
        manifest << "</ECSchema>";
    }

    // Runs the path from file to rows: readAvailable fills the manager's list, then
    // buildUpdateRows sets it against the installed manifests. The check inside is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    std::vector<Row> offered()
    {
        DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
        EXPECT_TRUE(m->readAvailable(available.wstring()));
        std::vector<Row> rows;
        // The server flag is tested first, so a row with both flags set reads "server" and the
        // client flag does not show.
        for (const DisciplineUpdateRow& r : m->buildUpdateRows())
            rows.push_back({r.name, r.version, r.installedVersion,
                            r.serverModified ? L"server" : r.clientModified ? L"client" : L""});
        return rows;
    }
};

// The expected rows are compared as a vector, so their order counts as well as their content.
struct OfferCase
{
    const char*          what;
    std::vector<Offer>     offers;
    std::vector<Installed> installed;
    std::vector<Row>       expected;
};

// Kerbs (CRC 100) and Signs (CRC 200) make a sum of 300.
const std::vector<Table> kIntactTables = {{"Kerbs", "100", "100"}, {"Signs", "", "200"}};

// An offer of the installed version yields a row only when something differs. Signs has an empty
// manifest crc, so its 200 can only come from its file; 100 + 200 = 300 equals an offered CRC of
// 300 and gives no row. An offered CRC of 0 switches the server comparison off, while 12345
// against 12344 marks the server. The client mark comes from the manifest against the file, as
// with 101 against 100.
TEST_F(Catalogue, OffersWhatIsMissingNewerOrModified)
{
    // Each entry gives the label, the offers, the installed disciplines and the expected rows. In
    // the case where the server wins, both comparisons fail: 1 is offered against a file CRC of
    // 1000, and the manifest holds 7 against that same 1000.
    const std::vector<OfferCase> cases = {
        {"an older installed version, intact: only the other version",
         {{L"Roads", L"2.0", "http://h/roads20.zip", "300"}, {L"Roads", L"2.1", "http://h/roads21.zip", "300"}},
         {{"Roads", "Roads", "2.0", true, kIntactTables}},
         {{L"Roads", L"2.1", L"2.0", L""}}},
        {"same version, server CRC 0, intact: nothing",
         {{L"Roads", L"2.0", "http://h/r.zip", "0"}},
         {{"Roads", "Roads", "2.0", true, kIntactTables}},
         {}},
        {"same version, server CRC 0, a table changed on the client",
         {{L"Roads", L"2.0", "http://h/r.zip", "0"}},
         {{"Roads", "Roads", "2.0", true, {{"Kerbs", "101", "100"}, {"Signs", "", "200"}}}},
         {{L"Roads", L"2.0", L"2.0", L"client"}}},
        {"same version, server CRC 12345, installed sum 12344",
         {{L"Roads", L"2.0", "http://h/r.zip", "12345"}},
         {{"Roads", "Roads", "2.0", true, {{"Kerbs", "12344", "12344"}}}},
         {{L"Roads", L"2.0", L"2.0", L"server"}}},
        {"a server change wins over a client change in the mark",
         {{L"Roads", L"2.0", "http://h/r.zip", "1"}},
         {{"Roads", "Roads", "2.0", true, {{"Kerbs", "7", "1000"}}}},
         {{L"Roads", L"2.0", L"2.0", L"server"}}},
        {"a missing table file marks the client copy modified",
         {{L"Roads", L"2.0", "http://h/r.zip", "0"}},
         {{"Roads", "Roads", "2.0", true, {{"Kerbs", "", nullptr}}}},
         {{L"Roads", L"2.0", L"2.0", L"client"}}},
        {"a manifest without FeatureTables: not installed, every version offered",
         {{L"Roads", L"2.0", "http://h/a.zip", "0"}, {L"Roads", L"2.1", "http://h/b.zip", "0"}},
         {{"Roads", "Roads", "2.0", false, {}}},
         {{L"Roads", L"2.0", L"", L""}, {L"Roads", L"2.1", L"", L""}}},
        {"a Table without a name marks the client copy modified",
         {{L"Roads", L"2.0", "http://h/r.zip", "0"}},
         {{"Roads", "Roads", "2.0", true, {{nullptr, "", nullptr}}}},
         {{L"Roads", L"2.0", L"2.0", L"client"}}},
        {"a Discipline without URL is dropped",
         {{L"Roads", L"2.0", "", "0"}, {L"Rail", L"1.0", "http://h/rail.zip", ""}},
         {},
         {{L"Rail", L"1.0", L"", L""}}},
        {"2.0 and 2.00 are different versions",
         {{L"Roads", L"2.00", "http://h/r.zip", "300"}},
         {{"Roads", "Roads", "2.0", true, kIntactTables}},
         {{L"Roads", L"2.00", L"2.0", L""}}},
        {"the manifest's name, not the folder's, locates the discipline",
         {{L"Roads", L"2.0", "http://h/r.zip", "300"}},
         {{"roads-copy", "Roads", "2.0", true, kIntactTables}},
         {}},
        {"a manifest name that is no folder name counts as not installed",
         {{L"Roads", L"2.0", "http://h/r.zip", "0"}},
         {{"Roads", "..", "2.0", true, {}}},
         {{L"Roads", L"2.0", L"", L""}}},
        {"rows come in name order, versions in file order",
         {{L"Roads", L"3.0", "http://h/3.zip", ""}, {L"Rail", L"1.0", "http://h/1.zip", ""},
          {L"Roads", L"2.5", "http://h/2.zip", ""}},
         {},
         {{L"Rail", L"1.0", L"", L""}, {L"Roads", L"3.0", L"", L""}, {L"Roads", L"2.5", L"", L""}}},
    };
    for (const OfferCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Manifests of the previous case would count as installed, so the folder starts empty each
        // time. The manager itself lives on through the loop, so the rows come out right only if
        // it looks at the folder afresh.
        fs::remove_all(disciplines);
        fs::create_directories(disciplines);
        writeAvailable(c.offers);
        for (const Installed& d : c.installed)
            install(d);
        EXPECT_EQ(c.expected, offered());
    }
}

// The list is replaced by each read; a file that does not load or has no ECSchema gives
// false and an empty list; a declared entity of a downloaded file is not expanded.
TEST_F(Catalogue, ReadsTheListOrRefusesIt)
{
    DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
    writeAvailable({{L"Roads", L"1.0", "http://h/r.zip", "42"}, {L"Roads", L"1.1", "http://h/s.zip", "x"}});
    ASSERT_TRUE(m->readAvailable(available.wstring()));
    // Both versions have the key "Roads", so the container must keep equal keys, and the checks
    // below rely on them staying in file order.
    ASSERT_EQ(2u, m->available.size());
    // A reference into the manager's list. It must not be used after the next readAvailable, which
    // replaces the entries.
    const DisciplinePackage& first = m->available.begin()->second;
    EXPECT_EQ(L"About Roads", first.description);
    EXPECT_EQ(L"Acme", first.company);
    EXPECT_EQ(L"http://h/r.zip", first.url);
    EXPECT_EQ(42, first.crc);
    EXPECT_EQ(0, std::next(m->available.begin())->second.crc);   // no number

    struct Bad
    {
        const char* what;
        const char* text;   // null: no file
    };
    // The second text is cut off with its elements still open. The third is well-formed and holds
    // a complete Discipline, so only the missing ECSchema can be the ground for refusing it.
    const std::vector<Bad> bad = {
        {"no file", nullptr},
        {"not XML", "<ECSchema><Discipline>"},
        {"another root", "<Catalogue><Discipline><Name>A</Name><Version>1</Version><URL>u</URL></Discipline></Catalogue>"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.what);
        fs::remove(available);
        if (b.text)
            std::ofstream(available) << b.text;
        // Planted so that the empty list below proves the failed read cleared it. Without this
        // entry the list would already be empty from the round before.
        m->available.emplace(L"Left", DisciplinePackage{});
        EXPECT_FALSE(m->readAvailable(available.wstring()));
        EXPECT_TRUE(m->available.empty());
    }

    const fs::path secret = temp / "secret.txt";
    std::ofstream(secret) << "SECRET";
    // The Name refers to an external entity that points at a local file and to an internal one
    // with literal text, so both kinds of expansion would show up in the key of the entry.
    std::ofstream(available) << "<?xml version=\"1.0\"?>\n<!DOCTYPE ECSchema [<!ENTITY x SYSTEM \"file://"
                             << secret.string() << "\"><!ENTITY y \"expanded\">]>\n"
                             << "<ECSchema><Discipline><Name>R&x;&y;</Name><Version>1</Version><URL>u</URL>"
                                "</Discipline></ECSchema>";
    // Refusing the file and loading it with the entities left out are both acceptable, so the
    // result is not asserted. Only a name that contains either text fails.
    if (m->readAvailable(available.wstring()))
        for (const auto& [name, package] : m->available)
        {
            EXPECT_EQ(std::wstring::npos, name.find(L"SECRET"));
            EXPECT_EQ(std::wstring::npos, name.find(L"expanded"));
        }
}

// The CRC of a table file is the CRC attribute of ECSchema's CRCchecksum element, as text.
TEST_F(Catalogue, ReadsTheTableFileCrc)
{
    struct Case
    {
        const char*  text;   // null: no file
        std::wstring crc;
    };
    // The text keeps its trailing blank, ECSchema may lie below another root, and the attribute
    // name is case-sensitive, so crc is not found. Whatever cannot be read gives an empty text and
    // no error.
    const std::vector<Case> cases = {
        {"<ECSchema><CRCchecksum CRC=\"-17 \"/></ECSchema>", L"-17 "},
        {"<Wrap><ECSchema><CRCchecksum CRC=\"5\"/></ECSchema></Wrap>", L"5"},
        {"<ECSchema><CRCchecksum crc=\"5\"/></ECSchema>", L""},
        {"<ECSchema><Other CRC=\"5\"/></ECSchema>", L""},
        {"<ECSchema", L""},
        {nullptr, L""},
    };
    const fs::path file = temp / "Kerbs.xml";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "no file");
        fs::remove(file);
        if (c.text)
            std::ofstream(file) << c.text;
        EXPECT_EQ(c.crc, DisciplineUpdateManager::instance()->readTableFileCrc(file.wstring()));
    }
    // Leading blanks are skipped, the sign is kept and reading stops at the first character that
    // is no digit, so "  -17abc" gives -17. Text without leading digits gives 0.
    EXPECT_EQ(-17, disciplineCatalogue_readNumber(L"  -17abc"));
    EXPECT_EQ(0, disciplineCatalogue_readNumber(L"abc"));
}

// A choice names a version exactly: every package of that name and version, in choice order.
TEST_F(Catalogue, ChosenPackagesMatchNameAndVersion)
{
    writeAvailable({{L"Roads", L"2.0", "http://h/20.zip", "1"},
                    {L"Roads", L"2.1", "http://h/21.zip", "2"},
                    {L"Rail", L"1.0", "http://h/rail.zip", "3"}});
    DisciplineUpdateManager* m = DisciplineUpdateManager::instance();
    ASSERT_TRUE(m->readAvailable(available.wstring()));
    // Four choices give two rows: "1.00" is not "1.0" as text, and Sea is not in the list, so both
    // drop out silently. Roads stays ahead of Rail because the rows follow the choices and not the
    // name order of the list.
    m->chosen = {{L"Roads", L"2.1"}, {L"Rail", L"1.00"}, {L"Rail", L"1.0"}, {L"Sea", L"1.0"}};
    const std::vector<DisciplineUpdateRow> rows = m->chosenPackages();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"http://h/21.zip", rows[0].url);
    EXPECT_EQ(L"http://h/rail.zip", rows[1].url);
    // SetUp leaves the disciplines folder empty, so there is no installed version to report.
    EXPECT_TRUE(rows[1].installedVersion.empty());
}

} // namespace disciplinecataloguetest
