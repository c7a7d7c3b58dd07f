// The settings file as a stored format: every field through a saved and read file, the
// file's shape, changed and damaged files, the login secrets and the file's safety.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "common/hazardTexts.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mainStartup.h"
#include "mathEncode.h"
#include "mdlHeap.h"
#include "mdlSystem.h"
#include "mdlXMLDom.h"
#include "qxXMLDomElement.h"
#include "settingsXml.h"
#include "users.h"

namespace sxfile {

namespace fs = std::filesystem;
using qmlog::readFile;
using qmlog::untimed;
using qmlog::wide;

/* One field of the table: an attribute at one slot and inner index. */
struct Field
{
    // Both pointers lead into the settingsXml_elements table, so a Field owns nothing and can be
    // copied freely.
    const SettingsXmlElement*   element;
    const SettingsXmlAttribute* attribute;
    // Both count from 0. An element or attribute that does not repeat has the one index 0.
    int                         slot, inner;
    std::string where() const
    {
        // A label for failure messages: element path, attribute name, then slot/inner, for example
        // "Draft/Dropdown name 2/0".
        return std::string(element->path) + " " + attribute->name + " " + std::to_string(slot) + "/" +
               std::to_string(inner);
    }
};

// Flattens the table in a fixed order: element, slot, attribute, inner index. The tests keep
// vectors of values beside this list and match them by position, so the order must be the same for
// writing and checking.
std::vector<Field> everyField()
{
    std::vector<Field> fields;
    for (int k = 0; k < settingsXml_elementCount; ++k)
    {
        const SettingsXmlElement& e = settingsXml_elements[k];
        // A count of 0 in the table still means one instance, hence the lower bound of 1 here and
        // for inner. An element with 3 slots and an attribute with inner 2 gives six fields for
        // that attribute; 0 and 0 give one.
        for (int slot = 0; slot < std::max(e.slots, 1); ++slot)
            for (int a = 0; a < e.count; ++a)
                for (int inner = 0; inner < std::max(e.attributes[a].inner, 1); ++inner)
                    fields.push_back({&e, &e.attributes[a], slot, inner});
    }
    return fields;
}

// Finds the field's memory through the published name "gSettings", so publishSettingsRecord must
// have run first. The address is looked up anew on each call and points into the live record.
CExprResult place(const Field& f)
{
    // Zeroed first, so a lookup that fails without filling it leaves a null address, which the
    // callers test for.
    CExprResult r{};
    EXPECT_EQ(0, settingsXml_locateField(&r, "gSettings", *f.element, *f.attribute, f.slot, f.inner)) << f.where();
    return r;
}

/* The field's value as bytes that compare equal exactly when the values do. */
std::string valueOf(const Field& f)
{
    const CExprResult r = place(f);
    const unsigned flags = f.attribute->flags;
    // The lambda reads the address only when called, so defining it ahead of the null check does
    // no harm.
    auto bytes = [&](size_t n) { return std::string(static_cast<const char*>(r.address), n); };
    if (!r.address)
        return "";
    // The flags are tested before r.type because these fields hold several numbers, or a pointer,
    // and the size of a single value of the type would compare only a part of them.
    if (flags & SETTINGSXML_POINT)
        return bytes(sizeof(DPoint3d));
    if (flags & SETTINGSXML_INT_PAIR)
        return bytes(2 * sizeof(Int32));
    // The length of 40 must agree with the loop in randomise, or elements would go unset or
    // uncompared.
    if (flags & SETTINGSXML_INT_ARRAY)
        return bytes(40 * sizeof(Int32));
    // The address is that of the pointer, not of the text. Comparing the text lets a newly
    // allocated block count as equal; a null pointer and an empty text give the same value.
    if (flags & SETTINGSXML_HEAP_TEXT)
    {
        const char* text = *static_cast<char* const*>(r.address);
        return text ? text : "";
    }
    switch (r.type)
    {
    // Bounded by the field's size, so a text filling its field without a terminator is not read
    // past its end. Bytes after a terminator are left out, as they are no part of the value.
    case CEXPR_TYPE_CHAR:  return std::string(static_cast<const char*>(r.address), strnlen(static_cast<const char*>(r.address), r.count));
    // wcsnlen counts characters, so the length is multiplied to get bytes.
    case CEXPR_TYPE_WCHAR: return bytes(wcsnlen(static_cast<const MSWChar*>(r.address), r.count) * sizeof(MSWChar));
    case CEXPR_TYPE_SHORT: return bytes(2);
    case CEXPR_TYPE_BOOL:  return bytes(1);
    case CEXPR_TYPE_DOUBLE:
    case CEXPR_TYPE_INT64: return bytes(8);
    default:               return bytes(4);
    }
}

/* Windows-1252 characters, XML's own among them. */
const char kText8[] = "abcXYZ 019-_.,;:!?&<>\"'/\\\xE9\xFC\xDF\x80\xA3";
// For wide fields only: the Cyrillic and the Chinese letter have no Windows-1252 form. Each
// character takes one wchar_t, so an index picks a whole character.
const wchar_t kTextW[] = L"abcXYZ 019&<>\"'\u00e9\u0436\u20ac\u4e2d";

/* A value of the field's type, within what the file form keeps: points in steps of 1/64
   (the file has six decimals), texts as long as the reader takes. */
void randomise(const Field& f, std::mt19937& rng)
{
    const CExprResult r = place(f);
    if (!r.address)
        return;
    const unsigned flags = f.attribute->flags;
    // Takes the full 32 bits, so negative numbers come up as often as positive ones.
    auto int32 = [&] { return Int32(UInt32(rng())); };
    // Picks a length from 0 to the least of room - 1, 40 and, where the attribute has one,
    // readChars. With room 64 and readChars 10 it gives 0 to 10; with room 16 and no readChars, 0
    // to 15. A longer text would be cut on reading and would not compare equal.
    auto textLength = [&](size_t room) {
        size_t most = std::min<size_t>(room - 1, 40);
        if (f.attribute->readChars > 0)
            most = std::min<size_t>(most, size_t(f.attribute->readChars));
        return size_t(rng() % (most + 1));
    };
    if (flags & SETTINGSXML_POINT)
    {
        auto* p = static_cast<DPoint3d*>(r.address);
        // A step of 1/64 is 0.015625, exactly six decimals and exact in binary, so the value
        // survives the text form unchanged. The range runs from -15000 to 2000000 / 64 - 15000 =
        // 16250.
        p->x = Int32(rng() % 2000001) / 64.0 - 15000;
        p->y = Int32(rng() % 2000001) / 64.0 - 15000;
        p->z = Int32(rng() % 2000001) / 64.0 - 15000;
    }
    else if (flags & (SETTINGSXML_INT_PAIR | SETTINGSXML_INT_ARRAY))
    {
        auto* v = static_cast<Int32*>(r.address);
        // Two numbers for a pair, 40 for an array, the same sizes valueOf compares.
        for (int i = 0; i < ((flags & SETTINGSXML_INT_PAIR) ? 2 : 40); ++i)
            v[i] = int32();
    }
    else if (flags & SETTINGSXML_HEAP_TEXT)
    {
        // Up to four quoted entries, one to a line. The longest is 12 characters with its line
        // break, so at most 48 in all, far below the 511 at which the writer starts cutting. No
        // entries gives an allocated empty text, not a null pointer.
        std::string list;
        for (int n = int(rng() % 5); n > 0; --n)
            list += "\"entry " + std::to_string(rng() % 1000) + "\"\n";
        char** held = static_cast<char**>(r.address);
        // The record owns this block, so the previous one is released before the pointer is
        // overwritten. Tests call randomise twice on the same field.
        dlmSystem_mdlFree(*held);
        *held = static_cast<char*>(dlmSystem_mdlMalloc(list.size() + 1));
        std::strcpy(*held, list.c_str());
    }
    else if (r.type == CEXPR_TYPE_CHAR)
    {
        char* text = static_cast<char*>(r.address);
        size_t n = textLength(r.count);
        // Clearing the whole field first provides the terminator, since n is at most r.count - 1,
        // and removes what is left of a longer earlier text.
        std::memset(text, 0, r.count);
        // The - 1 keeps the array's own terminator out of the draw; a zero inside the text would
        // end it early.
        for (size_t i = 0; i < n; ++i)
            text[i] = kText8[rng() % (sizeof kText8 - 1)];
    }
    else if (r.type == CEXPR_TYPE_WCHAR)
    {
        MSWChar* text = static_cast<MSWChar*>(r.address);
        size_t n = textLength(r.count);
        std::wmemset(text, 0, r.count);
        for (size_t i = 0; i < n; ++i)
            text[i] = kTextW[rng() % (std::size(kTextW) - 1)];
    }
    else if (r.type == CEXPR_TYPE_SHORT)
        *static_cast<Int16*>(r.address) = Int16(rng());
    else if (r.type == CEXPR_TYPE_BOOL)
        *static_cast<bool*>(r.address) = rng() & 1;
    else if (r.type == CEXPR_TYPE_DOUBLE)
        *static_cast<double*>(r.address) = std::ldexp(double(rng()) + 0.5, int(rng() % 80) - 60) * ((rng() & 1) ? -1 : 1);
    else if (r.type == CEXPR_TYPE_INT64)
        *static_cast<Int64*>(r.address) = Int64((UInt64(rng()) << 32) | rng());
    else
        *static_cast<Int32*>(r.address) = int32();
}

/* The document's text, and the same with edits. */
std::string fileText(const fs::path& path) { return readFile(path); }
// Binary mode keeps the line ends as given. The temporary stream is closed at the end of the
// statement, so the whole text is on disk before a reader opens the file.
void        writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string withoutChecksum(const std::string& text)
{
    // An edited file needs this: with the old checksum it would be refused as a mismatch, while
    // without one it is still read, after a warning box.
    return std::regex_replace(text, std::regex("\\s*<CRCchecksum CRC=\"[0-9]+\"\\s*/>"), "");
}

// Fixture for tests that work on the one global gSettings and on a settings file in a temporary
// client folder. SetUp keeps a copy of the record and TearDown puts it back, so tests do not see
// each other's values.
class SettingsFile : public qmlog::LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        saved = new DICTIONARY_SETTINGS(gSettings);
        // The saved copy still holds the old pointer. Setting the live one to null keeps a test's
        // frees away from that block, which has to be valid again once TearDown restores the
        // record.
        gSettings.dialog.chooseText.cPreviousUserEntriesP = nullptr;
        publishSettingsRecord();
        // The temporary folder comes from the base class, so LogTest::SetUp has to run before
        // this.
        client = temp->path() / "Client";
        define(L"QUILLMARSH_CLIENT_DIR", wide(client.string()) + L"/");
        // The place where main_saveSettingsFile and settingsXml_buildPath are expected to put the
        // file; the tests open it directly to inspect or edit it.
        settings = client / "Settings Files" / "Quillmarsh.xml";
        // Boxes are recorded globally, so those of an earlier test would otherwise appear in
        // boxTexts.
        hostTesting::clearMessageBoxes();
        users_blockSaveSettings(false);
    }
    void TearDown() override
    {
        // Repeated here because a failed assertion can leave a test while saving is still blocked.
        users_blockSaveSettings(false);
        // Must come before the record is restored: the assignment overwrites the pointer, and the
        // test's block could then no longer be freed.
        dlmSystem_mdlFree(gSettings.dialog.chooseText.cPreviousUserEntriesP);
        gSettings = *saved;
        delete saved;
        LogTest::TearDown();
    }
    static void publishSettingsRecord();

    std::wstring path() const { return wide(settings.string()); }
    // Returns the texts in the order shown, so a test can compare the whole list, and checks the
    // id and icon of each box on the way. No boxes gives an empty list.
    std::vector<std::wstring> boxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
        {
            EXPECT_EQ(-97, box.id);
            EXPECT_EQ(3, box.icon);
            texts.push_back(box.text);
        }
        return texts;
    }
    // Puts the record into the state after a login, with one asterisk in DummyPassword for each
    // typed character: "pw one" gives six. The typed text must fit both fields with its
    // terminator, as nothing checks its length.
    void logIn(UInt32 rights, Int32 storePassword, const char* typed)
    {
        gSettings.login.bDatabaseConnected = true;
        gSettings.currentUser.iRights = rights;
        gSettings.login.StorePassword = storePassword;
        // Both fields are cleared whole, so a shorter password leaves no characters of a longer
        // one behind, and the asterisks, written without a terminator, end at a zero.
        std::memset(gSettings.login.Password, 0, sizeof gSettings.login.Password);
        std::memset(gSettings.login.DummyPassword, 0, sizeof gSettings.login.DummyPassword);
        std::strcpy(gSettings.login.Password, typed);
        std::memset(gSettings.login.DummyPassword, '*', std::strlen(typed));
    }

    // Owned by the fixture from SetUp to TearDown.
    DICTIONARY_SETTINGS* saved = nullptr;
    fs::path             client, settings;
};

void SettingsFile::publishSettingsRecord()
{
    // Static, because the attached application keeps being used by later tests in the same process
    // and the table must outlive this call.
    static MdlResourceTable table = {mainSettings_resources, mainSettings_resourceCount};
    static MdlDescP app = nullptr;
    // Attaching and publishing happen once per process. Later tests rely on gSettings staying at
    // the same address; only its contents are replaced.
    if (app)
        return;
    app = hostTesting::attachApplication(L"SETTINGSFILE", &table);
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
    // Published under the very name that place passes to settingsXml_locateField; the two must
    // match.
    ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
}

} // namespace sxfile

namespace sxfile {

// Writes random values, replaces them with other random values, reads the file and compares. Which
// value a field should then have depends on its flags: the written one, the one from just before
// the read, or the password's hash.
TEST_F(SettingsFile, EveryFieldTheReaderReadsComesBackFromTheFile)
{
    define(L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"1");
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(28);
    const std::vector<Field> fields = everyField();
    for (const Field& f : fields)
        randomise(f, rng);
    // Has to follow the random fill, which would overwrite the login, and precede the recording of
    // the values. These arguments are a combination with which the writer stores the password
    // hash.
    logIn(0x200, 1, "pass word");
    std::vector<std::string> written;
    for (const Field& f : fields)
        written.push_back(valueOf(f));
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));

    // New values rather than zeros: a field the reader passes over then shows a value that differs
    // from the written one, even where zero would have been right.
    for (const Field& f : fields)
        randomise(f, rng);
    std::vector<std::string> before;
    for (const Field& f : fields)
        before.push_back(valueOf(f));
    // Cleared so that the 1 expected after the read can only come from the read itself, with the
    // configuration variable defined above.
    gSettings.config.bAutoLoginUserDefined = 0;
    ASSERT_TRUE(settingsXml_read(file));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(1, gSettings.config.bAutoLoginUserDefined);

    // The file holds the typed password only as this hash, so the hash field is expected to come
    // back as its four bytes.
    const UInt32 hash = qxMath_encodeAString("pass word");
    const std::string hashBytes(reinterpret_cast<const char*>(&hash), sizeof hash);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        // A flag on the element applies to its attributes too, hence both are combined. A field
        // that only one side handles cannot make the round trip and must keep its value from
        // before the read.
        const unsigned flags = fields[i].attribute->flags | fields[i].element->flags;
        const std::string& expected = (flags & (SETTINGSXML_READ_ONLY | SETTINGSXML_WRITE_ONLY)) ? before[i]
                                      : (flags & SETTINGSXML_PASSWORD_HASH)                     ? hashBytes
                                                                                                : written[i];
        EXPECT_EQ(expected, valueOf(fields[i])) << fields[i].where();
    }
}

/* Property: every text field holding any text (line breaks, tabs, outer blanks, both quotes,
   '#', ';', ',', XML's own characters and non-ASCII letters) comes back from the file, cut
   only where the reader's own width cuts it. */
TEST_F(SettingsFile, AnyTextComesBackFromTheFile)
{
    qmtest::HazardTexts texts(37);
    const std::vector<Field> fields = everyField();
    std::vector<std::string> written;
    for (const Field& f : fields)
    {
        // Picks the fixed-size text fields. The previous entries, held on the heap, have their own
        // length rule and their own test.
        const CExprResult r = place(f);
        const bool text = r.address && !(f.attribute->flags & SETTINGSXML_HEAP_TEXT) &&
                          (r.type == CEXPR_TYPE_CHAR || r.type == CEXPR_TYPE_WCHAR) &&
                          !(f.attribute->flags & (SETTINGSXML_POINT | SETTINGSXML_INT_PAIR | SETTINGSXML_INT_ARRAY));
        if (text)
        {
            size_t most = r.count - 1;
            if (f.attribute->readChars > 0)
                most = std::min<size_t>(most, size_t(f.attribute->readChars));
            // The XML characters are appended so that each value contains them wherever the field
            // has room; the cut on the next line may take them off again in a narrow field.
            std::wstring value = texts.next(true, 16) + L"&<>";
            value = value.substr(0, std::min(value.size(), most));
            if (r.type == CEXPR_TYPE_CHAR)
            {
                char* field = static_cast<char*>(r.address);
                std::memset(field, 0, r.count);
                for (size_t i = 0; i < value.size(); ++i)
                    field[i] = char(value[i]);   // the generator's letters are Windows-1252
            }
            else
            {
                MSWChar* field = static_cast<MSWChar*>(r.address);
                std::wmemset(field, 0, r.count);
                std::wmemcpy(field, value.c_str(), value.size());
            }
        }
        // An empty string marks a field to leave out later, and keeps this vector in step with
        // fields.
        written.push_back(text ? valueOf(f) : std::string());
    }
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));
    // Wipes the fields just written, so that a value still standing in memory cannot pass for one
    // read from the file.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!written[i].empty())
        {
            const CExprResult r = place(fields[i]);
            // r.count is in characters, so wide fields need it multiplied by the character size.
            std::memset(r.address, 0, r.count * (r.type == CEXPR_TYPE_CHAR ? 1 : sizeof(MSWChar)));
        }
    ASSERT_TRUE(settingsXml_read(file));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        // Fields that only one side handles are still wiped after the read and cannot equal what
        // was recorded, so they are passed over.
        const unsigned flags = fields[i].attribute->flags | fields[i].element->flags;
        // the login's secrets have their own rules (a test of their own)
        if (written[i].empty() || (flags & (SETTINGSXML_READ_ONLY | SETTINGSXML_WRITE_ONLY | SETTINGSXML_PASSWORD_HASH)) ||
            std::strstr(fields[i].attribute->name, "Password"))
            continue;
        EXPECT_EQ(written[i], valueOf(fields[i])) << fields[i].where();
    }
}

// Counts the nodes below the given one at any depth, without the node itself. A node with two
// children, one of which has a child of its own, gives (1 + 1) + (1 + 0) = 3; one without children
// gives 0.
int countElements(XmlNodeRef node)
{
    XmlNodeListRef list = nullptr;
    int n = 0;
    if (mdlXMLDomNode_getChildNodes(&list, node) != SUCCESS)
        return 0;
    XmlNodeRef child = nullptr;
    while (mdlXMLDomNodeList_getNextNode(&child, list) == SUCCESS)
    {
        n += 1 + countElements(child);
        // Each child is a reference of its own and is released once its subtree is counted; the
        // list is released separately.
        mdlXMLDomNode_free(child);
    }
    mdlXMLDomNodeList_free(list);
    return n;
}

std::wstring nameOf(XmlNodeRef node)
{
    MSWChar name[64];
    // Goes in as the room without the terminator and comes back as the length, which is where the
    // terminator is put.
    int n = 63;
    mdlXMLDomNode_getName(name, &n, node);
    name[n] = 0;
    return name;
}

// Follows a path of names divided by slashes, starting below node. Returns null when a step is
// missing or the path is empty; otherwise the caller must free the result. The starting node is
// not freed here.
XmlNodeRef childAt(XmlNodeRef node, const wchar_t* path)
{
    XmlNodeRef at = nullptr;
    std::wstring rest = path;
    while (!rest.empty())
    {
        size_t slash = rest.find(L'/');
        XmlNodeRef next = nullptr;
        // The first step looks below the starting node, later ones below the element found last.
        // For "Conform/ChooseCell/Presets" it looks for "Conform", then "ChooseCell", then
        // "Presets".
        if (qxXMLDomElement_getChildByName(&next, rest.substr(0, slash).c_str(), at ? at : node) != 0)
            next = nullptr;
        // The parent can go only now, after its child has been fetched. This also covers a failed
        // step, so nothing is left over when null is returned.
        if (at)
            mdlXMLDomNode_free(at);
        if (!next)
            return nullptr;
        at = next;
        rest = slash == std::wstring::npos ? L"" : rest.substr(slash + 1);
    }
    return at;
}

// A missing element counts as a missing attribute, so a false result does not tell the two apart.
// The value itself is dropped.
bool hasAttribute(XmlNodeRef root, const wchar_t* path, const char* name)
{
    XmlNodeRef e = childAt(root, path);
    if (!e)
        return false;
    MSWChar value[64];
    bool found = settingsXml_getAttribute(e, XMLDATATYPE_WIDESTRING, name, value, 64);
    mdlXMLDomNode_free(e);
    return found;
}

TEST_F(SettingsFile, TheFileHoldsItsSectionsInOrderWithTheChecksumLast)
{
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));
    XmlDomRef dom = nullptr;
    XmlNodeRef root = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
    ASSERT_EQ(SUCCESS, mdlXMLDom_load(dom, file));
    ASSERT_EQ(SUCCESS, mdlXMLDom_getRootElement(&root, dom));
    EXPECT_EQ(L"ECSchema", nameOf(root));
    ASSERT_EQ(3, mdlXMLDomElement_getNumAttributes(root));
    const wchar_t* rootAttributes[][2] = {{L"schemaName", L"Quillmarsh Settings"}, {L"nameSpacePrefix", L"QM"}, {L"version", L"1.0"}};
    for (int i = 0; i < 3; ++i)
    {
        MSWChar name[32], value[32];
        int n = 31;
        mdlXMLDomElement_getAttributeName(name, &n, root, i);
        name[n] = 0;
        EXPECT_STREQ(rootAttributes[i][0], name);
        // The previous call left the length of the name here, so the room is set again before the
        // value is fetched.
        n = 31;
        ASSERT_EQ(SUCCESS, mdlXMLDomElement_getAttribute(value, &n, root, name, XMLDATATYPE_WIDESTRING));
        value[n] = 0;
        EXPECT_STREQ(rootAttributes[i][1], value);
    }

    std::vector<std::wstring> sections;
    XmlNodeListRef list = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getChildNodes(&list, root));
    XmlNodeRef child = nullptr;
    while (mdlXMLDomNodeList_getNextNode(&child, list) == SUCCESS)
    {
        sections.push_back(nameOf(child));
        mdlXMLDomNode_free(child);
    }
    mdlXMLDomNodeList_free(list);
    const std::vector<std::wstring> order = {L"Login", L"Tools", L"Conform", L"Report", L"ViewReport", L"Feature",
                                             L"Draft", L"ImportDialog", L"ExportDialog", L"Fte", L"BatchProcess",
                                             L"ChooseText", L"Histo", L"Prompts", L"Ftm", L"Admin", L"CRCchecksum"};
    // Compares the whole list, so a missing, extra or displaced section fails, as does anything
    // after the checksum.
    EXPECT_EQ(order, sections);
    EXPECT_EQ(92 + 1, countElements(root));   // the checksum element besides the sections

    // Fixed totals catch a slot or inner index that the writer drops or adds, which a list of
    // names would not show. Tools/Prompts must be present even though it has no attributes.
    struct Count { const wchar_t* path; int attributes; } counts[] = {
        {L"Draft/draftDialog", 810}, {L"Draft/Dropdown", 264}, {L"CRCchecksum", 1}, {L"Tools/Prompts", 0},
    };
    for (const Count& c : counts)
    {
        XmlNodeRef e = childAt(root, c.path);
        ASSERT_NE(nullptr, e) << hostTesting::toUtf8(c.path);
        EXPECT_EQ(c.attributes, mdlXMLDomElement_getNumAttributes(e)) << hostTesting::toUtf8(c.path);
        mdlXMLDomNode_free(e);
    }

    // the writer's side of the two sides' differences
    struct Written { const wchar_t* path; const char* name; bool inFile; } written[] = {
        {L"Tools", "iDraftOnIdentify", true},
        {L"Tools", "iQuillmarshToolbox", true},
        {L"Conform/Period", "iOrSelector", false},
        {L"Conform/ChooseCell", "scaleS", false},
        {L"Conform/ChooseCell", "angleS", false},
        {L"Conform/ChooseCell/Presets", "defaultScaleS", false},
        {L"ViewReport", "lastMousePtS", false},
        {L"Draft/ChooseCell", "scaleS", true},
        {L"Draft/ChooseCell", "cellPixSizeS", true},
        {L"Draft/draftDialog", "iMenuBar_29", true},
        {L"Draft/Dropdown", "lastChoices.iOptionsA_7_31", true},
    };
    for (const Written& w : written)
        EXPECT_EQ(w.inFile, hasAttribute(root, w.path, w.name)) << hostTesting::toUtf8(w.path) << " " << w.name;
    // The writer leaves this element out, although the reader takes it when present, as the next
    // test shows.
    EXPECT_EQ(nullptr, childAt(root, L"Conform/Change"));
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
}

} // namespace sxfile

namespace sxfile {

/* The first occurrence of from replaced by to; the test fails when there is none. */
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is changed, so the search text must be chosen to hit the intended
    // element. Without a match the text comes back unchanged and the test goes on, marked as
    // failed.
    size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(SettingsFile, TheReaderTakesWhatOnlyOtherWritersWriteAndSkipsWhatItNeverReads)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // The file gets this 4, which is then edited to 9. That 4 is still in the record after the
    // read shows that the attribute is written but not read.
    d.tools.iDraftOnIdentify = 4;
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));
    std::string text = withoutChecksum(fileText(settings));
    text = edited(text, "iDraftOnIdentify=\"4\"", "iDraftOnIdentify=\"9\"");
    text = edited(text, "<Period ", "<Period iOrSelector=\"5\" ");
    // The first ChooseCell in the file is the one in Conform, whose values are checked below;
    // Draft, which has one too, comes later.
    text = edited(text, "<ChooseCell ", "<ChooseCell scaleS=\"1.5,2\" angleS=\"0,0,90\" ");
    text = edited(text, "<Presets ", "<Presets defaultScaleS=\"2,2,2\" ");
    // Inserts a whole element, placed before Diffs so that it becomes its sibling inside Conform.
    text = edited(text, "<Diffs ", "<Change iDefaultDropCellAction=\"3\"/><Diffs ");
    text = edited(text, "<ViewReport ", "<ViewReport lastMousePtS=\"12,345\" ");
    writeText(settings, text);

    ASSERT_TRUE(settingsXml_read(file));
    EXPECT_EQ(4, d.tools.iDraftOnIdentify);
    EXPECT_EQ(5, d.conform.period.iOrSelector);
    EXPECT_EQ(1.5, d.conform.chooseCell.scaleS.x);
    EXPECT_EQ(2.0, d.conform.chooseCell.scaleS.y);
    // The file gives only two numbers, "1.5,2", for a point of three, and the third is expected to
    // be 0.
    EXPECT_EQ(0.0, d.conform.chooseCell.scaleS.z);
    EXPECT_EQ(90.0, d.conform.chooseCell.angleS.z);
    EXPECT_EQ(2.0, d.conform.chooseCell.presets.defaultScaleS.y);
    EXPECT_EQ(3, d.conform.change.iDefaultDropCellAction);
    EXPECT_EQ(12, d.viewReport.lastMousePtS[0]);
    EXPECT_EQ(345, d.viewReport.lastMousePtS[1]);
}

// Each case edits the same good file and states what the load must return, show and change. The
// record is given other values than the file beforehand, so it is visible which of the two won.
TEST_F(SettingsFile, ChangedAndDamagedFiles)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    std::strcpy(d.report.cReportNameA, "Weekly");
    d.report.iType = 11;
    for (Int32* f : {&d.draft.zrt.iPoleId, &d.draft.zrt.iType})
        *f = 1;
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));
    const std::string good = fileText(settings);

    const std::wstring mismatch =
        L"WARNING: Couldn't load settings file.\nSource: CRC checksum mismatch.\n\nSettings will use default values.";
    const std::wstring missing = L"WARNING: Settings XML File is missing required values. (CRC)";
    // valuesRead tells whether the report type comes from the file, zrtRead the same for the ZRT
    // values. They are separate because a file without a ZRT element still supplies the rest.
    struct Case
    {
        const char*                                   what;
        std::function<std::string(const std::string&)> edit;
        std::vector<std::wstring>                      boxes;
        int                                            status;
        bool                                           valuesRead;
        bool                                           zrtRead;
    } cases[] = {
        {"one character of a value", [](const std::string& t) { return edited(t, "\"Weekly\"", "\"Weakly\""); },
         {mismatch}, QX_ERROR, false, false},
        {"no checksum", [](const std::string& t) { return withoutChecksum(t); }, {missing}, 0, true, true},
        {"no last tab page in Admin",
         [](const std::string& t) { return std::regex_replace(withoutChecksum(t), std::regex("(<Admin) iLastTabPage=\"[0-9]+\""), "$1"); },
         {missing}, QX_ERROR, true, true},
        {"no ZRT element", [](const std::string& t) { return std::regex_replace(withoutChecksum(t), std::regex("<ZRT [^>]*/>"), ""); },
         {missing}, 0, true, false},
        {"not XML", [](const std::string& t) { return t.substr(0, t.size() / 2); }, {}, QX_ERROR, false, false},
        {"another root", [](const std::string& t) { return std::regex_replace(t, std::regex("ECSchema"), "Schema"); },
         {missing}, QX_ERROR, false, false},
    };
    for (const Case& c : cases)
    {
        writeText(settings, c.edit(good));
        // The file holds 11 here and 1 in the ZRT fields; memory gets 22 and 5, so each result
        // names its source.
        d.report.iType = 22;
        for (Int32* f : {&d.draft.zrt.iPoleId, &d.draft.zrt.iType})
            *f = 5;
        hostTesting::clearMessageBoxes();
        // Taken after the values above are set, to prove further down that a refused file changed
        // nothing. It is on the heap because the record is large.
        const auto before = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
        Int32 step = 3;
        // The error line goes to the general log, so a log must be open during the load and closed
        // before the file is examined.
        ASSERT_EQ(0, comLog_beginLog(TEXT("Load"), 0));
        EXPECT_EQ(c.status, main_loadSettingsFile(&step)) << c.what;
        ASSERT_EQ(0, comLog_endLog(TEXT("Load"), 0));
        // Box and status are independent: a missing checksum shows a box yet returns 0, while half
        // a file returns QX_ERROR without a box.
        EXPECT_EQ(c.boxes, boxTexts()) << c.what;
        EXPECT_EQ(c.valuesRead ? 11 : 22, d.report.iType) << c.what;
        EXPECT_EQ(c.zrtRead ? 1 : 5, d.draft.zrt.iPoleId) << c.what;
        EXPECT_EQ(c.zrtRead ? 1 : 5, d.draft.zrt.iType) << c.what;
        // A refused file must not leave some fields from the file and others from before, so the
        // whole dialog part is compared byte for byte.
        if (!c.valuesRead)
        {
            EXPECT_EQ(0, std::memcmp(&before->dialog, &gSettings.dialog, sizeof before->dialog)) << c.what;
        }
        // The line carries step number 3, the value passed in; the step itself moves on to 4 only
        // when there is an error.
        const bool errorLine = untimed(readFile(general())).find("T> 3) Error found in XML settings file. Some settings will be ignored.\n") != std::string::npos;
        EXPECT_EQ(c.status != 0, errorLine) << c.what;
        EXPECT_EQ(c.status != 0 ? 4 : 3, step) << c.what;
        // Removed so that an error line from this case is not found again in the next one.
        fs::remove(general());
    }
}

TEST_F(SettingsFile, ValuesComeBackAsTheyWere)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // Three hundred characters, mixing ASCII, a comma and letters that need two and three bytes in
    // UTF-8, so a limit counted in bytes or an early cut would show.
    std::wstring levels;
    for (int i = 0; i < 300; ++i)
        levels += L"\u00e9a\u4e2dZ,"[i % 5];
    std::wcscpy(d.tools.levels.cLevelDescrA, levels.c_str());
    // Negative 16-bit values, down to the lowest, -32768, show that the sign survives.
    d.conform.balloon.sListRowMode = -2;
    d.fte.balloon.sListRowMode = -32768;
    std::strcpy(gSettings.login.User, "Ren\xE9");
    std::string title(100, 'T');
    // Index 63 holds the 64th character, the last one the reader takes. In UTF-8 it needs two
    // bytes, so a width counted in bytes would lose or split it.
    title[63] = '\xE9';
    std::strcpy(d.report.cWindowTitleA, title.c_str());
    d.draft.chooseCell.cellPixSizeS[0] = 12;
    d.draft.chooseCell.cellPixSizeS[1] = 345;
    d.tools.draftTextSettings.pointsSA2 = {1.5, 2.0, -0.25};
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    ASSERT_EQ(0, settingsXml_write(file));
    EXPECT_NE(std::string::npos, fileText(settings).find("User=\"Ren\xC3\xA9\""));   // the file is UTF-8

    const auto written = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    std::memset(&gSettings.dialog.tools, 0, sizeof gSettings.dialog.tools);
    std::memset(gSettings.login.User, 0, sizeof gSettings.login.User);
    // Filled to the end with no terminator, so the 64 characters expected below come out right
    // only if the reader ends the text itself.
    std::memset(d.report.cWindowTitleA, 'x', sizeof d.report.cWindowTitleA);
    d.conform.balloon.sListRowMode = d.fte.balloon.sListRowMode = 0;
    d.draft.chooseCell.cellPixSizeS[0] = 0;
    ASSERT_TRUE(settingsXml_read(file));
    EXPECT_EQ(levels, std::wstring(d.tools.levels.cLevelDescrA));
    EXPECT_EQ(-2, d.conform.balloon.sListRowMode);
    EXPECT_EQ(-32768, d.fte.balloon.sListRowMode);
    EXPECT_STREQ("Ren\xE9", gSettings.login.User);
    EXPECT_EQ(title.substr(0, 64), std::string(d.report.cWindowTitleA));   // the reader takes 64 characters
    EXPECT_EQ(12, d.draft.chooseCell.cellPixSizeS[0]);
    EXPECT_EQ(345, d.draft.chooseCell.cellPixSizeS[1]);
    EXPECT_EQ(-0.25, d.tools.draftTextSettings.pointsSA2.z);
    // Covers the whole structure, including the fields not set above, which were zeroed before the
    // read.
    EXPECT_EQ(0, std::memcmp(&written->dialog.tools.draftTextSettings, &d.tools.draftTextSettings, sizeof d.tools.draftTextSettings));
}

// The previous entries keep at most 511 characters, cut at a line break; what the file keeps
// is read back whole, the 511th character included.
TEST_F(SettingsFile, PreviousEntriesComeBackAsTheFileKeepsThem)
{
    // Ten lines of 49 letters and a line break make 500 characters; the eleven letters added next
    // reach the limit of 511 exactly.
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += std::string(49, char('a' + i)) + "\n";
    const std::string full = lines + std::string(11, 'z');   // 511 characters
    // In the second case the last line break within 511 characters is the one after the tenth
    // line, so 499 characters remain, without the break. In the third, 543 characters are held and
    // the quoted entry starts at the 501st; it crosses the limit and is dropped whole, which again
    // leaves 499.
    const struct
    {
        const char* name;
        std::string held, kept;
    } cases[] = {
        {"511 characters", full, full},
        {"longer, cut at its last line break", full + "more\nlast", lines.substr(0, lines.size() - 1)},
        {"a quoted entry is never cut", lines + "\"" + std::string(20, 'q') + "\n" + std::string(20, 'q') + "\"",
         lines.substr(0, lines.size() - 1)},
        {"empty", "", ""},
    };
    // A reference to the record's own pointer, so the frees and allocations below act on the
    // record and TearDown releases the last block.
    char*& entries = gSettings.dialog.chooseText.cPreviousUserEntriesP;
    MSWChar file[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(file));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dlmSystem_mdlFree(entries);
        entries = static_cast<char*>(dlmSystem_mdlMalloc(c.held.size() + 1));
        std::strcpy(entries, c.held.c_str());
        ASSERT_EQ(0, settingsXml_write(file));
        dlmSystem_mdlFree(entries);
        // The block is gone, so the pointer is cleared before the read; a text found afterwards
        // must have been put there by the reader.
        entries = nullptr;
        ASSERT_TRUE(settingsXml_read(file));
        // Holds for the empty case too: it comes back as an allocated empty text, not as null.
        ASSERT_NE(nullptr, entries);
        EXPECT_EQ(c.kept, entries);
    }
}

TEST_F(SettingsFile, TheLoginSecretsStayOnlyWithAUserWhoMayKeepThem)
{
    // The secrets are written only when the user is logged in, has the right 0x200 and wants the
    // password stored. They are forgotten only for a logged-in user without that right; with
    // storing turned off, or no login, they stay in memory but out of the file.
    struct Case
    {
        bool        loggedIn;
        UInt32      rights;
        Int32       storePassword;
        const char* typed;
        bool        written;   // hash and asterisks in the file
        bool        cleared;   // typed password, stored hash and asterisks forgotten
    } cases[] = {
        {true, 0x200, 1, "pw one", true, false},
        {true, 0x200 | 0x1, 1, "", true, false},   // nothing typed: the stored hash
        {true, 0x1, 1, "pw one", false, true},
        {true, 0x200, 0, "pw one", false, false},
        {false, 0x200, 1, "pw one", false, false},
        {false, 0x0, 1, "pw one", false, false},
    };
    for (const Case& c : cases)
    {
        logIn(c.rights, c.storePassword, c.typed);
        // Must follow logIn, which sets the connection to true.
        gSettings.login.bDatabaseConnected = c.loggedIn;
        gSettings.currentUser.iPasswordHash = 4242;
        // A typed password takes precedence over the stored hash; with nothing typed, the stored
        // 4242 is written.
        const UInt32 hash = c.typed[0] ? qxMath_encodeAString(c.typed) : 4242;
        ASSERT_EQ(0, main_saveSettingsFile());
        const std::string text = fileText(settings);
        const std::string where = std::to_string(c.rights) + " " + c.typed;
        EXPECT_EQ(c.written, text.find("PasswordHash=\"" + std::to_string(hash) + "\"") != std::string::npos) << where;
        // With nothing typed, this looks for an empty DummyPassword attribute, which is still
        // written.
        EXPECT_EQ(c.written, text.find("DummyPassword=\"" + std::string(std::strlen(c.typed), '*') + "\"") != std::string::npos) << where;
        if (!c.written)
        {
            // Searches for the bare names as well, since the checks above would miss a secret
            // stored with some other value.
            EXPECT_EQ(std::string::npos, text.find("PasswordHash=")) << where;
            EXPECT_EQ(std::string::npos, text.find("DummyPassword=")) << where;
        }
        // An empty field counts as cleared only if something had been typed, otherwise the second
        // case would look like a forgotten password.
        EXPECT_EQ(c.cleared, gSettings.login.Password[0] == 0 && c.typed[0]) << where;
        EXPECT_EQ(c.cleared ? 0u : 4242u, gSettings.currentUser.iPasswordHash) << where;
        EXPECT_EQ(c.cleared, gSettings.login.DummyPassword[0] == 0 && c.typed[0]) << where;
    }

    // read back, the stored hash is the login's; no log line shows it
    logIn(0x200, 1, "pw one");
    ASSERT_EQ(0, main_saveSettingsFile());
    // Cleared so that the hash checked below can only have come from the file.
    gSettings.currentUser.iPasswordHash = 0;
    Int32 step = 1;
    ASSERT_EQ(0, comLog_beginLog(TEXT("Load"), 0));
    ASSERT_EQ(0, main_loadSettingsFile(&step));
    ASSERT_EQ(0, comLog_endLog(TEXT("Load"), 0));
    const UInt32 hash = qxMath_encodeAString("pw one");
    EXPECT_EQ(hash, gSettings.currentUser.iPasswordHash);
    EXPECT_EQ(std::string::npos, readFile(general()).find(std::to_string(hash)));
}

TEST_F(SettingsFile, OnlyItsOwnerReachesTheFileAndASaveReplacesItWhole)
{
    using P = fs::perms;
    ASSERT_EQ(0, main_saveSettingsFile());
    EXPECT_EQ(P::owner_all, fs::status(settings.parent_path()).permissions());
    EXPECT_EQ(P::owner_read | P::owner_write, fs::status(settings).permissions());
    // The first save creates the file, the second replaces one; both ways must end with the same
    // narrow permissions.
    ASSERT_EQ(0, main_saveSettingsFile());
    EXPECT_EQ(P::owner_read | P::owner_write, fs::status(settings).permissions());
    // Lists the whole folder, so a temporary file left behind by a save would show up.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(settings.parent_path()))
            found.push_back(entry.path().filename().string());
        return found;
    };
    EXPECT_EQ(std::vector<std::string>{"Quillmarsh.xml"}, names());
    // the permissions its owner gave the file stay
    fs::permissions(settings, P::owner_read | P::owner_write | P::group_read);
    ASSERT_EQ(0, main_saveSettingsFile());
    EXPECT_EQ(P::owner_read | P::owner_write | P::group_read, fs::status(settings).permissions());

    // a save that cannot replace the file leaves the old one whole and nothing beside it
    const std::string before = fileText(settings);
    // Makes the content to be saved differ from the file, so an unchanged file proves that nothing
    // was written over it.
    gSettings.dialog.report.iType = 77;
    hostTesting::setFileHeld(settings.wstring(), true);
    EXPECT_EQ(QX_ERROR, main_saveSettingsFile());
    // Released before the file is read and before the later saves, which need to reach it.
    hostTesting::setFileHeld(settings.wstring(), false);
    EXPECT_EQ(before, fileText(settings));
    EXPECT_EQ(std::vector<std::string>{"Quillmarsh.xml"}, names());

    // a blocked save writes nothing
    fs::remove(settings);
    users_blockSaveSettings(true);
    EXPECT_EQ(QX_ERROR, main_saveSettingsFile());
    EXPECT_FALSE(fs::exists(settings));
    users_blockSaveSettings(false);
    // and without a client folder there is no file to save
    mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
    EXPECT_EQ(QX_ERROR, main_saveSettingsFile());
}

} // namespace sxfile

namespace sxfile {

// The save swept over the stand-in's injected faults, over an existing file and as a new
// one: the new file whole and success, or a failure with the old one byte for byte and
// nothing beside it; ended at each call, the next save finds old or new and leaves
// nothing beside.
TEST_F(SettingsFile, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    ASSERT_EQ(0, main_saveSettingsFile());
    const std::vector<fs::path> watched = {settings.parent_path()};
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    // Gives the new file other contents than the snapshot taken above, so old and new can be told
    // apart.
    gSettings.dialog.report.iType = 77;
    const auto save = [] { return main_saveSettingsFile() == 0; };
    // Each job has its own way back to the starting state: the first restores the earlier file,
    // the second an empty snapshot, so that the save has to create the file.
    qmtest::SweepJob jobs[] = {
        {"over the old file", watched, [&] { qmtest::restore(watched, earlier); }, save},
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
}

} // namespace sxfile

namespace sxfile {

// Checks the table against the published record without writing or reading a file, so a wrong name
// or type in the table is reported by field, apart from faults in the file handling.
TEST_F(SettingsFile, EveryAttributeHasAFieldOfItsType)
{
    for (const Field& f : everyField())
    {
        CExprResult r{};
        EXPECT_EQ(0, settingsXml_locateField(&r, "gSettings", *f.element, *f.attribute, f.slot, f.inner)) << f.where();
    }
}

} // namespace sxfile

namespace sxfile {

TEST_F(SettingsFile, PerRunValuesBeatTheFileUntilTheWorkspaceChanges)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // The values saved here differ from the ones start-up sets for the run, so the checks below
    // can tell which source won.
    for (DRAFT_DIALOG_SETTINGS& slot : d.draft.dialog)
        slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0x0F;
    d.tools.display.HideUnusedFeatures = 1;
    d.report.iType = 11;
    ASSERT_EQ(0, main_saveSettingsFile());

    // start-up: the file's values over the defaults, this run's values over the file's
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    // Shows that start-up did read the file; the differing values below are therefore set over it,
    // not left from a file that was skipped.
    EXPECT_EQ(11, d.report.iType);
    EXPECT_EQ(0, d.tools.display.HideUnusedFeatures);
    for (const DRAFT_DIALOG_SETTINGS& slot : d.draft.dialog)
    {
        EXPECT_EQ(0xFFFFFFFFu, slot.ulFeatureTypeMask);
        EXPECT_EQ(0xFFFFFFFFu, slot.ulFeatureFlagMask);
    }
    // a workspace change reads the file over the current values
    ASSERT_EQ(0, main_loadSettingsFile(nullptr));
    // The same file now wins, because a plain load does not apply the per-run values again.
    EXPECT_EQ(1, d.tools.display.HideUnusedFeatures);
    for (const DRAFT_DIALOG_SETTINGS& slot : d.draft.dialog)
    {
        EXPECT_EQ(0x0Fu, slot.ulFeatureTypeMask);
        EXPECT_EQ(0x0Fu, slot.ulFeatureFlagMask);
    }
    mainStartup_freeDefaults();
}

} // namespace sxfile
