// Loading dictionary files: a written table read back whole, the checks of a damaged or
// foreign file with their messages and answers, and the completion bar.
#include <gtest/gtest.h>
#include <clocale>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "dictFixture.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "ftmIO.h"
#include "qxData.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "winCrt.h"

namespace dictloadtest {

using namespace dictfixture;
using foresttest::Forest;

// "name(children),..." with groups as G:name and other features by their type number
std::string typeShape(const Feature* chain)
{
    // Recurses into each child chain, so nesting shows as brackets: a group Edges holding one
    // feature of type 4 gives "G:Edges(4)", and a group without children gives just "G:Empty". Two
    // tables have equal shapes when order, depth, group names and types agree.
    std::string out;
    for (const Feature* n = chain; n; n = n->pNext)
    {
        if (!out.empty())
            out += ',';
        out += feature_isGroup(n) ? std::string("G:") + n->dialog.cNameA : std::to_string(n->dialog.iType);
        if (n->pFirstChild)
            out += '(' + typeShape(n->pFirstChild) + ')';
    }
    return out;
}

// Counts the chain and everything below it, and gives 0 for null. Callers pass a root's
// pFirstChild, so the root itself is not counted.
int countNodes(const Feature* chain)
{
    int n = 0;
    for (; chain; chain = chain->pNext)
        n += 1 + countNodes(chain->pFirstChild);
    return n;
}

// Passing null to _wsetlocale queries without changing anything. The name is copied because a
// later setlocale call may overwrite the buffer the C runtime returns, which would make a before
// and after comparison meaningless.
std::wstring localeNow()
{
    const wchar_t* name = _wsetlocale(LC_ALL, nullptr);
    return name ? name : L"";
}

// Loads go into the target table of the base fixture and add to whatever it already holds. A test
// that counts or compares after a second load therefore calls newTarget() first, unless the load
// before it was refused and left nothing.
class DictLoad : public LoadTest
{
protected:
    std::filesystem::path file(const char* name = "t.dict") { return temp / name; }
    // minimum, when given, points to three consecutive ints that are handed over as three separate
    // pointers, such as {8, 1, 36}. Null becomes three null pointers, since adding 1 or 2 to a
    // null pointer would not give null.
    int load(const std::filesystem::path& path, const int* minimum = nullptr)
    {
        const std::wstring before = localeNow();
        const int status = fDict_loadDictionary(target, 0, wpath(path).c_str(), minimum, minimum ? minimum + 1 : nullptr,
                                                minimum ? minimum + 2 : nullptr);
        EXPECT_EQ(before, localeNow());   // also after a failed load
        return status;
    }
    // Returns void because ASSERT_EQ needs that. A failed save leaves only this helper; the
    // calling test runs on and then fails at its own load.
    void save(Feature* root, const std::filesystem::path& path)
    {
        const FEATURE_TABLE_INFO info = tableInfo(root);
        ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(path).c_str(), "Acme", FDICT_FORMAT));
    }
};

// a three-level table holding a feature of every type, and features after nested groups
Feature* everyType(Forest& forest)
{
    Feature* root = forest.table("Roads");
    Feature* edges = Forest::group(root, "Edges");
    Feature* kerbs = Forest::group(edges, "Kerbs");
    // Each entry pairs a feature type with the element type stored beside it, 0 where no element
    // type is set for this test.
    struct Kind
    {
        int type, element;
    } kinds[] = {{QXFEATURE_TYPE_Cell, 2},    {QXFEATURE_TYPE_Linear, 4},   {QXFEATURE_TYPE_Shape, 6},
                 {QXFEATURE_TYPE_Text, 17},   {QXFEATURE_TYPE_Command, 0},  {QXFEATURE_TYPE_Separator, 0},
                 {QXFEATURE_TYPE_Dimension, 33}, {QXFEATURE_TYPE_Note, 0},  {QXFEATURE_TYPE_Hatch, 0},
                 {QXFEATURE_TYPE_3DObject, 0}, {QXFEATURE_TYPE_AnyElement, 0}};
    int n = 0;
    for (const Kind& k : kinds)
    {
        // n is raised here, so F0 gets "Description 1" further down. The separator uses up F5 but
        // is added without a name or a description.
        const std::string name = "F" + std::to_string(n++);
        Feature* f = Forest::add(kerbs, k.type == QXFEATURE_TYPE_Separator ? "" : name.c_str(), 0, k.type);
        f->dialog.required.iElementType = k.element;
        f->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        if (k.type != QXFEATURE_TYPE_Separator)
            std::snprintf(f->dialog.cDescrA, sizeof f->dialog.cDescrA, "Description %d", n);
        feature_setDefaultOptions(f, false, false, false, true, false, true);
    }
    // Follows the whole Kerbs subtree but belongs to Edges, so the reader has to step back up one
    // level. "Last" does the same at the root, right after a group that has no children.
    Forest::add(edges, "AfterKerbs", 0, QXFEATURE_TYPE_Linear)->dialog.required.iElementType = 3;
    Forest::group(root, "Empty");
    Forest::add(root, "Last", 0, QXFEATURE_TYPE_Shape)->dialog.required.iElementType = 6;
    // Runs after the last add, because the written rows carry each feature's id and its parent's
    // id.
    forest.renumber();
    return root;
}

// Goes through three files: a.dict is written from the built table and compared field by field
// after loading, then b.dict and c.dict, each written from a loaded table, are compared byte for
// byte.
TEST_F(DictLoad, WrittenTableReadsBackWhole)
{
    Forest forest;
    Feature* root = everyType(forest);
    save(root, file("a.dict"));
    ASSERT_EQ(0, load(file("a.dict")));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // Compared first because the walk below stops at the end of the shorter chain and would not
    // notice missing siblings by itself.
    EXPECT_EQ(typeShape(root->pFirstChild), typeShape(target->pFirstChild));
    // the same features in the same places, ids renumbered in walk order from the root's 0
    int expected = 0;
    // Steps through both trees in parallel, a feature before its children. It is a std::function
    // so that the lambda can call itself by name.
    std::function<void(const Feature*, const Feature*, int)> walk = [&](const Feature* a, const Feature* b,
                                                                          int parentId) {
        for (; a && b; a = a->pNext, b = b->pNext)
        {
            SCOPED_TRACE(a->dialog.cNameA);
            // Ids follow the walk: Edges 1, Kerbs 2, F0 to F10 3 to 13, AfterKerbs 14, Empty 15,
            // Last 16. AfterKerbs must then have parent id 1.
            EXPECT_EQ(++expected, b->iId);
            EXPECT_EQ(parentId, b->iParentId);
            // A separator was saved without a name, and the import names unnamed rows, so its name
            // may differ from the source. The group test keeps groups in the comparison whatever
            // type number they hold.
            if (a->dialog.iType != QXFEATURE_TYPE_Separator || feature_isGroup(a))
            {
                EXPECT_STREQ(a->dialog.cNameA, b->dialog.cNameA);
            }
            EXPECT_STREQ(a->dialog.cDescrA, b->dialog.cDescrA);
            EXPECT_EQ(a->iFlags, b->iFlags);
            // For groups only the name, description, flags and place are compared, not the type
            // and element type.
            if (!feature_isGroup(a))
            {
                EXPECT_EQ(a->dialog.iType, b->dialog.iType);
                EXPECT_EQ(a->dialog.required.iElementType, b->dialog.required.iElementType);
            }
            walk(a->pFirstChild, b->pFirstChild, b->iId);
        }
    };
    walk(root->pFirstChild, target->pFirstChild, 0);
    // By now expected holds the number of pairs visited, 16 for this table. A smaller number would
    // mean that the walk ended early.
    EXPECT_EQ(countNodes(root->pFirstChild), expected);

    // what the reader made of the rows is written and read again without change
    save(target, file("b.dict"));
    // Without a fresh target the second load would add to the features of the first, and c.dict
    // would hold them twice.
    newTarget();
    ASSERT_EQ(0, load(file("b.dict")));
    save(target, file("c.dict"));
    EXPECT_EQ(readBytes(file("b.dict")), readBytes(file("c.dict")));
}

// Every loaded record holds, byte for byte, what the row codec's general read makes of its
// row over a record of old bytes, named as the import names it: nothing the row sets is lost on the way into the node,
// and nothing is left behind of the row read before it.
TEST_F(DictLoad, LoadedRecordsAreTheirRowsReadAlone)
{
    // The rows are built once and used twice: as a file that the loader reads, and one at a time
    // through the row codec. Both results are then compared in the same order.
    Forest forest;
    Feature* root = everyType(forest);
    // settings spread over the record: level, symbology, text, cell and dimension fields
    const char* const keyins[] = {"lv=Kerb Edge;co=3;wt=2;lc=1", "tx=2.5;th=1.5;ft=Arial;co=5", "ac=Tree;as=2",
                                  "place dimension;co=7;wt=1"};
    int n = 0;
    // Starts at F0, reached through Edges and Kerbs, and hands out the four key-ins in turn: F0,
    // F4 and F8 get the first one, F1, F5 and F9 the second.
    for (Feature* f = root->pFirstChild->pFirstChild->pFirstChild; f; f = f->pNext, ++n)
    {
        const char* typed = keyins[n % 4];
        wchar_t wide[128];
        // The length includes the terminating zero, so the wide copy ends in one too.
        qxData_wideFromCp1252Field(wide, 128, typed, std::strlen(typed) + 1);
        // Parses the typed text into the record's settings; the next call rebuilds cKeyinA from
        // those settings, so that key-in and settings agree when the row is built.
        featureKeyin_getDialogFromKeyin(&f->dialog, wide, false, false, false, nullptr, nullptr);
        featureKeyin_getKeyinFromDialog(&f->dialog, f->dialog.cKeyinA);
    }
    std::vector<std::vector<std::string>> rows;
    // Gathers rows parent first, then children, the order in which compare later consumes them.
    // The reference from rows.back() is used up before the recursive call, which may reallocate
    // the vector.
    std::function<void(const Feature*)> collect = [&](const Feature* chain) {
        for (; chain; chain = chain->pNext)
        {
            rows.emplace_back();
            ftmIO_buildRowLines(chain, rows.back());
            collect(chain->pFirstChild);
        }
    };
    collect(root->pFirstChild);
    DictText text;
    for (const auto& row : rows)
        text.addRow(row);
    writeBytes(file(), text.text());
    ASSERT_EQ(0, load(file()));

    // Column names in row order, the same as entries 4 to 17 of the header in DictText. The index
    // in this array is also the column index given to fDict_allocSqlString.
    static const wchar_t* const names[] = {L"Feature",     L"Description", L"Flags",        L"Type",
                                           L"Id",          L"ParentId",    L"Match_Types",  L"Special_Flags",
                                           L"ElmType_Info", L"Extra_Info", L"UserKeyin1",   L"UserKeyin2",
                                           L"UserKeyin3",  L"UserKeyin4"};
    auto alone = std::make_unique<Feature>();
    size_t at = 0;
    // Walks the loaded tree while at moves through rows. An ASSERT here leaves only the current
    // call of the lambda, so the callers further up carry on; the final check of at shows whether
    // rows were left over.
    std::function<void(const Feature*)> compare = [&](const Feature* chain) {
        for (; chain; chain = chain->pNext)
        {
            ASSERT_LT(at, rows.size());
            SCOPED_TRACE(chain->dialog.cNameA);
            MS_sqlda row{};
            ASSERT_EQ(0, fDict_allocSqlData(&row, 14));
            for (int i = 0; i < 14; ++i)
            {
                const std::string& line = rows[at][size_t(i)];
                // Allocated one character longer than the line to leave room for a terminator,
                // then cut to the length the conversion returns.
                std::wstring value(line.size() + 1, L'\0');
                value.resize(qxData_wideFromCp1252Field(value.data(), value.size(), line.c_str(), line.size()));
                ASSERT_EQ(0, fDict_allocSqlString(&row, names[i], value.c_str(), i));
            }
            // Fills the reused record with a byte pattern so that whatever the codec fails to set
            // stays 0xA5 and differs from the loaded node. The links are filled as well, which is
            // why they are not compared below.
            std::memset(static_cast<void*>(alone.get()), 0xA5, sizeof(Feature));
            EXPECT_EQ(0, ftmIO_copyFeatureFromDB(alone.get(), &row, nullptr, nullptr, nullptr));
            // Freed before the comparisons, as the record has been filled by then and each feature
            // allocates its own row.
            fDict_freeSqlData(&row, true);
            feature_nameNewFeature(alone.get());   // as the import names an unnamed row
            // Advanced before the recursion, because the first child's row comes directly after
            // its parent's.
            ++at;
            // Compares raw memory instead of single fields, so a difference in text behind a
            // terminator or in a field nobody thought to list also counts.
            EXPECT_EQ(0, std::memcmp(&alone->dialog, &chain->dialog, sizeof chain->dialog));
            EXPECT_EQ(alone->iFlags, chain->iFlags);
            EXPECT_EQ(0, std::memcmp(alone->reserved25940, chain->reserved25940, sizeof chain->reserved25940));
            compare(chain->pFirstChild);
        }
    };
    compare(target->pFirstChild);
    // Catches a loaded tree that is smaller than the file; the ASSERT_LT in compare catches one
    // that is larger.
    EXPECT_EQ(rows.size(), at);
}

TEST_F(DictLoad, FullKeyinPiecesAreOneLineEach)
{
    Forest forest;
    Feature* root = forest.table("T");
    Feature* f = Forest::add(root, "Long", 0, QXFEATURE_TYPE_Command);
    f->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
    // one statement of the user's filling the first piece and spilling into the second
    const std::string keyin = "echo " + std::string(2100, 'k') + ";";
    std::strcpy(f->dialog.cKeyinA, keyin.c_str());
    forest.renumber();
    save(root, file());
    // The key-in has 5 + 2100 + 1 = 2106 characters. The first line must hold exactly 2000 of
    // them, "echo " and 1995 times k, and the next line the other 106. The surrounding line feeds
    // prove that nothing else is on either line.
    ASSERT_NE(std::string::npos, readBytes(file()).find("\n" + keyin.substr(0, 2000) + "\n" + keyin.substr(2000) + "\n"));
    ASSERT_EQ(0, load(file()));
    ASSERT_NE(nullptr, target->pFirstChild);
    // the reader's rebuilt key-in ends its statement with a line break
    EXPECT_EQ(keyin + "\n", target->pFirstChild->dialog.cKeyinA);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(DictLoad, PastedAtTheCallersPosition)
{
    Forest forest;
    Feature* root = forest.table("T");
    Forest::add(root, "A");
    forest.renumber();
    save(root, file());
    Feature* existing = feature_addNewUnderFeature(target, nullptr, target, QXFEATURE_FLAG_Group);
    std::strcpy(existing->dialog.cNameA, "Existing");
    // Set by hand so that the load below can name this group as its destination.
    existing->iId = 5;
    // Calls the loader directly because load() always passes 0 as the position. The 5 must lead to
    // the group with that id, so "A" becomes its child and not its sibling.
    ASSERT_EQ(0, fDict_loadDictionary(target, 5, wpath(file()).c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, existing->pFirstChild);
    EXPECT_STREQ("A", existing->pFirstChild->dialog.cNameA);
}

// a row without a name, or an auto-named one, is named as a new feature of its settings
TEST_F(DictLoad, UnnamedRowsTakeTheNewFeatureName)
{
    DictText t;
    // Fields run name, description, flags, type, id, parent id; addRow fills the rest of the
    // fourteen with empty lines. Flags 8 makes this one the group that the next three rows name as
    // parent 1.
    t.addRow({"", "", "8", "0", "1", "0"});
    t.addRow({"", "", "0", "4", "2", "1", "", "21"});
    t.addRow({"Kept", "", "2", "4", "3", "1", "", "21"});   // auto-named
    t.addRow({"Kept", "", "0", "4", "4", "1", "", "21"});
    writeBytes(file(), t.text());
    ASSERT_EQ(0, load(file()));
    Feature* group = target->pFirstChild;
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ("Untitled Group", group->dialog.cNameA);

    // A separate list in which reference features are created, so that the target's own chain
    // stays as it was loaded.
    Feature* scratch = featureTable_createList(L"Scratch");
    auto unnamed = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    Feature* row = group->pFirstChild;
    // One entry for each child, ids 2, 3 and 4: the first has no name, the second has "Kept" with
    // the auto-named flag and loses it, the third has "Kept" without the flag and keeps it.
    for (const bool renamed : {true, true, false})
    {
        ASSERT_NE(nullptr, row);
        SCOPED_TRACE(row->iId);
        if (renamed)
        {
            *unnamed = row->dialog;
            // With the name emptied, the create function has to build one from the same settings
            // and flags; that name is what the import should have given the row.
            unnamed->cNameA[0] = 0;
            const Feature* made = feature_addNewUnderFeature(scratch, unnamed.get(), scratch, row->iFlags);
            ASSERT_NE(nullptr, made);
            EXPECT_STRNE("", row->dialog.cNameA);
            EXPECT_STRNE("Kept", row->dialog.cNameA);
            EXPECT_STREQ(made->dialog.cNameA, row->dialog.cNameA);
        }
        else
            EXPECT_STREQ("Kept", row->dialog.cNameA);
        row = row->pNext;
    }
    featureTable_destroyList(&scratch);
}

// a small valid file: a group and a linear feature in it
DictText twoRows()
{
    // Row 2 names row 1 as its parent. Each call builds a new value, so a case can alter its copy
    // without touching the others, and text() works out both checksums from whatever the copy then
    // holds.
    DictText t;
    t.addRow({"Kerbs", "Kerb lines", "8", "0", "1", "0"});
    t.addRow({"Kerb", "Kerb edge", "0", "4", "2", "1", "", "21"});
    return t;
}

// Runs one table of files through the loader and checks the status, how many features arrived, and
// the single message box or its absence.
TEST_F(DictLoad, DamagedAndForeignFiles)
{
    enum Mode { Graphical, NonGraphical };
    struct Case
    {
        const char* what;
        // A function, so the bytes are made inside the loop, where a failure in changed() is
        // reported with the case's name.
        std::function<std::string()> bytes;
        // The scripted answers are 3 for OK and 4 for Cancel.
        int answer;   // scripted answer to a question, 0 for none
        Mode mode;
        int status;
        int pasted;          // features in the target afterwards
        int boxId;           // 0: no box
        int icon;
        std::vector<std::string> parts;   // texts the box holds
    };
    const std::string path = file().string();
    // Edits the finished bytes, after text() has computed the checksums, so the file no longer
    // matches them. A text that is not found fails the test; otherwise an unchanged file would
    // pass for a damaged one.
    auto changed = [](std::string bytes, const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    const std::string question = "Are you sure you wish to import this invalidated file?";
    const std::string tampered = "has been tampered with since it was last properly exported:\n\nModified by ann.\n\n";
    // The two full stops after the name are expected: one ends the header line "Modified by ann.",
    // the other belongs to the message.
    const std::string uncertified = "has not been certified since it was exported:\n\nModified by ann..\n\nand may have "
                                    "been manually altered since this time.";
    const Case cases[] = {
        {"intact", [] { return twoRows().text(); }, 0, Graphical, 0, 2, 0, 0, {}},
        {"description byte", [&] { return changed(twoRows().text(), "Descr\n", "Dexcr\n"); }, 0, Graphical, QX_ERROR, 0,
         -119, 4,
         {"ERROR: The dictionary file:\n\n'" + path +
          "'\n\nhas been tampered with since it was last exported.\n\nThis file can not be loaded."}},
        {"row byte, Cancel", [&] { return changed(twoRows().text(), "Kerb edge", "Kerb edgE"); }, 4, Graphical,
         QX_ERROR, 0, -100, 4, {"WARNING: The dictionary file:\n\n'" + path + "'\n\n" + tampered, question}},
        {"row byte, OK", [&] { return changed(twoRows().text(), "Kerb edge", "Kerb edgE"); }, 3, Graphical, 0, 2,
         -100, 4, {tampered, question}},
        {"row byte, non-graphical", [&] { return changed(twoRows().text(), "Kerb edge", "Kerb edgE"); }, 0,
         NonGraphical, QX_ERROR, 0, 0, 0, {}},
        {"header checksum 0 skips the header check",
         [&] {
             DictText t = twoRows();
             // text() starts the row checksum from this stated 0, so the final line is still right
             // and only the header check is left out.
             t.headerChecksum = "0\n";
             return changed(t.text(), "Descr\n", "Dexcr\n");
         },
         0, Graphical, 0, 2, 0, 0, {}},
        {"4.00.16 needs no final checksum",
         [] {
             DictText t = twoRows();
             t.line1 = "Quillmarsh V4 Quillmarsh : Version 4.00.16 MicroStation   (English);21\n";
             t.finalLine = "-";
             return t.text();
         },
         0, Graphical, 0, 2, 0, 0, {}},
        {"4.00.17 needs one",
         [] {
             // One revision above the case before it, with the same line missing: here its absence
             // raises the question, and Cancel refuses the file.
             DictText t = twoRows();
             t.line1 = "Quillmarsh V4 Quillmarsh : Version 4.00.17 MicroStation   (English);21\n";
             t.finalLine = "-";
             return t.text();
         },
         4, Graphical, QX_ERROR, 0, -100, 4, {"WARNING: The dictionary file:\n\n'" + path + "'\n\n" + uncertified, question}},
        {"final checksum not a number",
         [] {
             DictText t = twoRows();
             // The final line is a hexadecimal number and K is no hex digit, so there is no
             // checksum to compare. The box therefore says not certified instead of tampered with.
             t.finalLine = "Kerb";
             return t.text();
         },
         4, Graphical, QX_ERROR, 0, -100, 4, {uncertified, question}},
        {"last line cut off, answered OK",
         [] {
             DictText t = twoRows();
             t.finalLine = "-";
             return t.text();
         },
         3, Graphical, 0, 2, -100, 4, {uncertified, question}},
        {"final checksum 0 is not checked",
         [&] {
             DictText t = twoRows();
             // The row is altered as in the tampered cases, but a stated 0 switches the comparison
             // off and no question appears.
             t.finalLine = "0";
             return changed(t.text(), "Kerb edge", "Kerb edgE");
         },
         0, Graphical, 0, 2, 0, 0, {}},
        {"rows cut short",
         [] {
             DictText t = twoRows();
             // Claims a third feature while the rows hold two, so the reader runs out of lines.
             // This is refused outright, without offering to continue.
             t.features = 3;
             return t.text();
         },
         0, Graphical, QX_ERROR, 0, -119, 3,
         {"WARNING: File\n'" + path + "'\nappears to be corrupt. It contains less data than expected."}},
        // the final line taken for the last row's last line would lose the certificate instead
        {"a row one line short of a certified file",
         [] {
             DictText t = twoRows();
             // rows holds single lines, 2 x 14 = 28, so this removes one line and not a whole
             // feature. The checksum is computed over the 27 that remain and is right for them.
             t.rows.pop_back();
             return t.text();
         },
         0, Graphical, QX_ERROR, 0, -119, 3,
         {"WARNING: File\n'" + path + "'\nappears to be corrupt. It contains less data than expected."}},
        {"foreign first line", [&] { return changed(twoRows().text(), "Quillmarsh V4", "Foo V4"); }, 0, Graphical,
         QX_ERROR, 0, -120, 3, {"ERROR: File:\n '" + path + "'\nis not a valid Quillmarsh dictionary file."}},
        {"column count 25945",
         [] {
             DictText t = twoRows();
             t.columns = 25945;
             return t.text();
         },
         0, Graphical, QX_ERROR, 0, -120, 3, {"is not a valid Quillmarsh dictionary file."}},
        {"format 5",
         [] {
             DictText t = twoRows();
             t.line1 = "Quillmarsh V5 Quillmarsh : Version 9.00.01 MicroStation   (English);21\n";
             return t.text();
         },
         0, Graphical, QX_ERROR, 0, -120, 3,
         {"ERROR: File:\n '" + path +
          "'\nwas created with Quillmarsh version 5. This version of Quillmarsh only supports up to version 4 files."}},
        // a line 1 claiming fewer header lines than the format has escapes neither checksum
        {"format 4 claiming one header line",
         [] {
             std::string rows;
             for (const std::string& r : twoRows().rows)
                 rows += r == "Kerb edge\n" ? "Kerb edgE\n" : r;
             // The one header line claimed is the checksum line "0", and the file also ends in
             // "0". Both checks are switched off that way, so only the header line count can
             // expose the altered row.
             return "Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);1\n0\n" + int32(14) +
                    int32(2) + rows + "0";
         },
         0, Graphical, QX_ERROR, 0, -120, 3, {"ERROR: File:\n '" + path + "'\nis not a valid Quillmarsh dictionary file."}},
        {"format 4 claiming 20 header lines",
         [] {
             DictText t = twoRows();
             t.line1 = "Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);20\n";
             // Normally 20 header lines and the checksum line make 21. Here 19 and the checksum
             // line make the claimed 20, so the file agrees with itself and is refused for the
             // count alone.
             t.header.pop_back();
             return t.text();
         },
         0, Graphical, QX_ERROR, 0, -120, 3, {"is not a valid Quillmarsh dictionary file."}},
        {"format 2 claiming one header line",
         [] {
             // Formats before 4 store the record size where format 4 has its column count. The
             // size and the record are acceptable here, which leaves the header line count as the
             // reason for refusal.
             return "Quillmarsh V2 Quillmarsh : Version 4.00.10 MicroStation   (English);1\n0\n" +
                    int32(std::int32_t(sizeof(Feature))) + int32(1) + std::string(sizeof(Feature), '\0');
         },
         0, Graphical, QX_ERROR, 0, -120, 3, {"is not a valid Quillmarsh dictionary file."}},
        {"earlier product name",
         [] {
             DictText t = twoRows();
             t.line1 = "Kestrand V4 Kestrand : Version 4.00.10 MicroStation   (English);21\n";
             return t.text();
         },
         0, Graphical, 0, 2, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        newTarget();
        // Boxes and answers outlive a load, so leftovers from one case would otherwise be counted
        // or used in the next.
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        gSettings.graphicsMode = c.mode == Graphical;
        gSettings.iNonGraphical = c.mode == NonGraphical;
        writeBytes(file(), c.bytes());
        EXPECT_EQ(c.status, load(file()));
        // A refused file must leave the target empty, not hold the rows read before the fault was
        // found.
        EXPECT_EQ(c.pasted, countNodes(target->pFirstChild));
        const auto& boxes = hostTesting::messageBoxes();
        if (!c.boxId)
        {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(c.boxId, boxes[0].id);
        EXPECT_EQ(c.icon, boxes[0].icon);
        const std::string text = hostTesting::toUtf8(boxes[0].text);
        // Looks for parts of the text, so a case can list just the sentences that tell its message
        // from the others.
        for (const std::string& part : c.parts)
            EXPECT_NE(std::string::npos, text.find(part)) << text;
    }
    EXPECT_EQ(0u, hostTesting::pendingAnswers());
}

TEST_F(DictLoad, MissingFileAndMinimumVersion)
{
    EXPECT_EQ(QX_ERROR, load(file("none.dict")));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"ERROR: Couldn't find Feature Dictionary:\n '" + wpath(file("none.dict")) + L"'",
              hostTesting::messageBoxes()[0].text);

    DictText t = twoRows();
    // Set against a minimum of 8.1.36 this file is one revision too old; against 8.1.35 it is
    // equal, and equal is accepted.
    t.line1 = "Quillmarsh V4 Quillmarsh : Version 8.01.35 MicroStation   (English);21\n";
    writeBytes(file(), t.text());
    hostTesting::clearMessageBoxes();
    const int minimum[3] = {8, 1, 36};
    EXPECT_EQ(QX_ERROR, load(file(), minimum));   // refused silently
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(0, countNodes(target->pFirstChild));
    const int older[3] = {8, 1, 35};
    EXPECT_EQ(0, load(file(), older));
    EXPECT_EQ(2, countNodes(target->pFirstChild));
}

TEST_F(DictLoad, CompletionBarOnlyForLongGraphicalLoads)
{
    // 50 is the largest count that shows no bar, and 120 lies well above it. Each count runs with
    // and without graphics, so only one of the four combinations expects a bar.
    for (int features : {50, 120})
        for (bool graphical : {false, true})
        {
            SCOPED_TRACE(std::to_string(features) + (graphical ? " graphical" : ""));
            DictText t;
            for (int i = 1; i <= features; ++i)
                t.addRow({"F" + std::to_string(i), "", "0", "4", std::to_string(i), "0", "", "21"});
            writeBytes(file(), t.text());
            gSettings.graphicsMode = graphical;
            hostTesting::clearEvents();
            ASSERT_EQ(0, load(file()));
            std::vector<long> bar;
            for (const auto& e : hostTesting::events())
                if (e.kind == hostTesting::HostEvent::CompletionBar)
                    bar.push_back(e.value);
            if (features <= 50 || !graphical)
            {
                EXPECT_TRUE(bar.empty());
                continue;
            }
            // The least a shown bar can report is -1 at the start, 100 when done and -2 at the
            // end.
            ASSERT_GE(bar.size(), 3u);
            EXPECT_EQ(-1, bar.front());
            EXPECT_EQ(-2, bar.back());
            EXPECT_EQ(100, bar[bar.size() - 2]);
            // Compares progress values only, leaving out the -1 in front and the -2 at the back.
            // With {-1, 40, 100, -2} the single comparison is 40 < 100; a repeated value would
            // fail.
            for (size_t i = 2; i + 1 < bar.size(); ++i)
                EXPECT_LT(bar[i - 1], bar[i]);
        }
}

} // namespace dictloadtest
