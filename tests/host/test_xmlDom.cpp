// XML documents: wide text written as UTF-8 byte for byte (names, values, attributes, texts
// of any length, values set again), elements appended where they already are, and a new
// element's first value (held in the element itself) read and written as a text child.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlXMLDom.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

struct XmlDomTest : ::testing::Test
{
    qmtest::TempFolder temp;
    XmlDomRef          dom = nullptr;
    XmlNodeRef         root = nullptr;
    std::vector<XmlNodeRef> handles;

    void SetUp() override
    {
        hostTesting::mapDrive(L'Q', temp.path().string());
        ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
        root = element(L"r");
        ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, root));
    }
    void TearDown() override
    {
        for (XmlNodeRef node : handles)
            mdlXMLDomNode_free(node);
        mdlXMLDom_free(dom);
        hostTesting::mapDrive(L'Q', "");
    }
    XmlNodeRef element(const std::wstring& name)
    {
        XmlNodeRef node = nullptr;
        EXPECT_EQ(SUCCESS, mdlXMLDom_createElement(&node, dom, name.c_str()));
        handles.push_back(node);
        return node;
    }
    /* the file an unindented save without declaration writes */
    std::string saved()
    {
        EXPECT_EQ(SUCCESS, mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, L"Q:/out.xml", nullptr, nullptr, nullptr, true, false,
                                          false));
        std::ifstream in(temp.path() / "out.xml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::wstring xmlText(XmlNodeRef node)
    {
        wchar_t text[256];
        int n = 255;
        EXPECT_EQ(SUCCESS, mdlXMLDomNode_getXmlText(text, &n, node));
        return std::wstring(text, size_t(n));
    }
};

std::string repeat(const std::string& text, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

struct Utf8Case
{
    const char*  what;
    std::wstring wide;
    std::string  utf8;
};

/* Every length class at its bounds; what is no Unicode scalar value (either half of a
   pair, a value past U+10FFFF, a negative wchar_t) is U+FFFD. */
const std::vector<Utf8Case> kUtf8Cases = {
    {"ascii", L"Design_File 12.5", "Design_File 12.5"},
    {"two bytes", {0x7F, 0x80, 0xE9, 0x7FF}, "\x7F\xC2\x80\xC3\xA9\xDF\xBF"},
    {"three bytes", {0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF},
     "\xE0\xA0\x80\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBF"},
    {"four bytes", {0x10000, 0x1F600, 0x10FFFF}, "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    {"surrogate pair", {L'a', 0xD83D, 0xDE00, L'b'}, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
    {"lone surrogates", {0xD800, 0xDBFF, 0xDC00, 0xDFFF}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"past the range", {0x110000, wchar_t(-1), L'z'}, "\xEF\xBF\xBD\xEF\xBF\xBDz"},
    {"negative among ascii", {L'a', L'b', wchar_t(-1), L'c', L'd', L'e', L'f', L'g', L'h', L'i'}, "ab\xEF\xBF\xBD" "cdefghi"},
    {"past the range among ascii", {L'a', L'b', L'c', L'd', L'e', 0x110000, L'f', L'g', L'h'}, "abcde\xEF\xBF\xBD" "fgh"},
    {"mixed", L"Gr\u00f6\u00dfe \u20ac 5", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC 5"},
};

TEST_F(XmlDomTest, WideTextIsWrittenAsUtf8ByteForByte)
{
    for (const Utf8Case& c : kUtf8Cases)
    {
        SCOPED_TRACE(c.what);
        // a value, through the saved file
        XmlNodeRef value = element(L"v");
        ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(value, c.wide.c_str()));
        ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, value));
        EXPECT_EQ("<v>" + c.utf8 + "</v>", saved());
        // an attribute, read back as 8-bit text (the bytes as stored)
        ASSERT_EQ(SUCCESS, mdlXMLDomElement_addAttribute(value, L"a", XMLDATATYPE_WIDESTRING, c.wide.c_str()));
        char bytes[64];
        int size = sizeof bytes;
        ASSERT_EQ(SUCCESS, mdlXMLDomElement_getAttribute(bytes, &size, value, L"a", XMLDATATYPE_STRING));
        EXPECT_EQ(c.utf8, std::string(bytes, size_t(size)));
    }
    // names too
    XmlNodeRef named = element(L"Gr\u00f6\u00dfe\U0001F600");
    ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, named));
    EXPECT_EQ("<Gr\xC3\xB6\xC3\x9F" "e\xF0\x9F\x98\x80/>", saved());
}

TEST_F(XmlDomTest, LongTextsOfEveryWidthAreWrittenWhole)
{
    // lengths around any buffer a conversion might use, each ending in its widest character
    std::vector<size_t> lengths = {63, 64, 65, 127, 128, 129, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025, 4096, 70000};
    for (size_t n = 1; n <= 17; ++n)
        lengths.push_back(n);
    const struct
    {
        wchar_t     c;
        std::string utf8;
    } widths[] = {{L'a', "a"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"}};
    std::string expected;
    for (const auto& w : widths)
        for (size_t n : lengths)
        {
            // all of one width, and ASCII with one of that width at the end
            std::wstring all(n, w.c), tail(n - 1, L'x');
            tail += w.c;
            const std::string allUtf8 = repeat(w.utf8, n), tailUtf8 = std::string(n - 1, 'x') + w.utf8;
            for (const std::wstring* text : {&all, &tail})
            {
                XmlNodeRef v = element(L"v");
                ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(v, text->c_str()));
                ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, v));
            }
            expected += "<v>" + allUtf8 + "</v><v>" + tailUtf8 + "</v>";
        }
    EXPECT_EQ("<r>" + expected + "</r>", saved());
}

TEST_F(XmlDomTest, AValueSetAgainIsTheNewText)
{
    XmlNodeRef a = element(L"a"), b = element(L"b");
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, a));
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, b));
    // one buffer changed between calls: each value is the text the buffer held then
    wchar_t buffer[8] = L"one";
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(a, buffer));
    buffer[0] = 0xE9;
    buffer[1] = 0xD800;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(b, buffer));
    EXPECT_EQ("<r><a>one</a><b>\xC3\xA9\xEF\xBF\xBD" "e</b></r>", saved());

    const struct
    {
        std::wstring value;
        std::string  file;
    } again[] = {
        {std::wstring(300, 0x20AC) + L"x", "<a>" + repeat("\xE2\x82\xAC", 300) + "x</a>"},
        {L"two", "<a>two</a>"},   // shorter, after a longer one
        {L"tw\u00f6", "<a>tw\xC3\xB6</a>"},
        {L"", "<a></a>"},
    };
    for (const auto& step : again)
    {
        ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(a, step.value.c_str()));
        EXPECT_EQ("<r>" + step.file + "<b>\xC3\xA9\xEF\xBF\xBD" "e</b></r>", saved());
    }
    // the same buffer again, changed in place
    std::wcscpy(buffer, L"abc");
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(a, buffer));
    buffer[1] = L'B';
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(a, buffer));
    EXPECT_EQ(L"<a>aBc</a>", xmlText(a));
}

TEST_F(XmlDomTest, AppendingMovesUnlessTheChildIsAlreadyLast)
{
    XmlNodeRef a = element(L"A"), b = element(L"B"), c = element(L"C"), d = element(L"D");
    XmlNodeRef empty = element(L"E");
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, empty));
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, d));
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_removeChild(root, d));   // d now names no node
    const struct
    {
        const char* what;
        XmlNodeRef  parent, child;
        StatusInt   status;
        std::wstring tree;
    } steps[] = {
        {"first", root, a, SUCCESS, L"<r><E/><A/></r>"},
        {"second", root, b, SUCCESS, L"<r><E/><A/><B/></r>"},
        {"last again", root, b, SUCCESS, L"<r><E/><A/><B/></r>"},
        {"not last: moves to the end", root, a, SUCCESS, L"<r><E/><B/><A/></r>"},
        {"into the last child", a, c, SUCCESS, L"<r><E/><B/><A><C/></A></r>"},
        {"last of another parent", b, c, SUCCESS, L"<r><E/><B><C/></B><A/></r>"},
        {"last of its parent again", b, c, SUCCESS, L"<r><E/><B><C/></B><A/></r>"},
        {"into its own tree", c, b, MDLERR_BADARG, L"<r><E/><B><C/></B><A/></r>"},
        {"into itself", a, a, MDLERR_BADARG, L"<r><E/><B><C/></B><A/></r>"},
        {"the root into a child", a, root, MDLERR_BADARG, L"<r><E/><B><C/></B><A/></r>"},
        {"a removed node into an empty element", empty, d, MDLERR_BADARG, L"<r><E/><B><C/></B><A/></r>"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.status, mdlXMLDomElement_appendChild(step.parent, step.child));
        EXPECT_EQ(step.tree, xmlText(root));
    }
    // the handles still name their nodes
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(b, L"t"));
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(c, L"u"));
    EXPECT_EQ(L"<r><E/><B><C>u</C>t</B><A/></r>", xmlText(root));
}

/* What an element given its value first holds is what one given it later holds: each step
   runs on a fresh element "v" (and "w" where named) given "one" at once, against the same
   steps on an element given it after an attribute (the long way). */
TEST_F(XmlDomTest, AValueGivenFirstReadsAndWritesAsAnyOther)
{
    const struct
    {
        const char*  what;
        void (*step)(XmlDomTest&, XmlNodeRef);
        std::string  file;
    } cases[] = {
        {"as set", [](XmlDomTest&, XmlNodeRef) {}, "<r><v a=\"1\">one</v></r>"},
        {"set again, longer", [](XmlDomTest&, XmlNodeRef v) { mdlXMLDomNode_setValue(v, L"one two three"); },
         "<r><v a=\"1\">one two three</v></r>"},
        {"emptied: an empty text, not an empty element",
         [](XmlDomTest&, XmlNodeRef v) { mdlXMLDomNode_setValue(v, L""); }, "<r><v a=\"1\"></v></r>"},
        {"emptied and set again",
         [](XmlDomTest&, XmlNodeRef v) {
             mdlXMLDomNode_setValue(v, L"");
             mdlXMLDomNode_setValue(v, L"z");
         },
         "<r><v a=\"1\">z</v></r>"},
        {"a child element after the text",
         [](XmlDomTest& t, XmlNodeRef v) { mdlXMLDomElement_appendChild(v, t.element(L"c")); },
         "<r><v a=\"1\">one<c/></v></r>"},
        {"a child element, then the text set again",
         [](XmlDomTest& t, XmlNodeRef v) {
             mdlXMLDomElement_appendChild(v, t.element(L"c"));
             mdlXMLDomNode_setValue(v, L"two");
         },
         "<r><v a=\"1\">two<c/></v></r>"},
        {"moved into another element",
         [](XmlDomTest& t, XmlNodeRef v) {
             XmlNodeRef w = t.element(L"w");
             mdlXMLDomElement_appendChild(t.root, w);
             mdlXMLDomElement_appendChild(w, v);
         },
         "<r><w><v a=\"1\">one</v></w></r>"},
        {"removed", [](XmlDomTest& t, XmlNodeRef v) { mdlXMLDomNode_removeChild(t.root, v); }, "<r/>"},
    };
    for (const auto& c : cases)
        for (bool first : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (first ? ", value first" : ", attribute first"));
            XmlNodeRef fresh = element(L"r");
            ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, fresh));
            root = fresh;
            XmlNodeRef v = element(L"v");
            const Int32 one = 1;
            if (!first)
            {
                ASSERT_EQ(SUCCESS, mdlXMLDomElement_addAttribute(v, L"a", XMLDATATYPE_INT32, &one));
            }
            ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(v, L"one"));
            if (first)
            {
                ASSERT_EQ(SUCCESS, mdlXMLDomElement_addAttribute(v, L"a", XMLDATATYPE_INT32, &one));
            }
            ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, v));
            c.step(*this, v);
            EXPECT_EQ(c.file, saved());
        }
}

/* A new element made from its name's pattern: never given a value it is empty, whatever
   the elements of its name before it held; names no tag pattern can hold still work; a
   loaded document starts its own patterns. */
TEST_F(XmlDomTest, NewElementsHoldNothingOfOneAnother)
{
    XmlNodeRef a = element(L"v"), b = element(L"v"), c = element(L"v"), empty = element(L"v");
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(a, L"x"));   // the text a pattern might hold
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(empty, L""));
    for (XmlNodeRef node : {a, b, c, empty})
        ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(root, node));
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(c, L"y"));
    EXPECT_EQ("<r><v>x</v><v/><v>y</v><v></v></r>", saved());
    wchar_t text[16];
    int n = 15;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getValue(text, &n, b));
    EXPECT_EQ(0, n);
    n = 15;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getValue(text, &n, c));
    EXPECT_EQ(L"y", std::wstring(text, size_t(n)));
    n = 15;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getName(text, &n, b));
    EXPECT_EQ(L"v", std::wstring(text, size_t(n)));

    // names a pattern cannot be parsed from are made as given
    for (const wchar_t* odd : {L"a b", L"a>b", L"a\"b", L"a=b"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(odd)));
        XmlNodeRef fresh = element(L"r"), e = element(odd);
        ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, fresh));
        ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(e, L"t"));
        ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(fresh, e));
        n = 15;
        ASSERT_EQ(SUCCESS, mdlXMLDomNode_getName(text, &n, e));
        EXPECT_EQ(std::wstring(odd), std::wstring(text, size_t(n)));
        n = 15;
        ASSERT_EQ(SUCCESS, mdlXMLDomNode_getValue(text, &n, e));
        EXPECT_EQ(L"t", std::wstring(text, size_t(n)));
    }

    // a loaded document: its new elements come from patterns of its own
    {
        std::ofstream out(temp.path() / "in.xml", std::ios::binary);
        out << "<r><v>z</v></r>";
    }
    ASSERT_EQ(SUCCESS, mdlXMLDom_load(dom, L"Q:/in.xml"));
    XmlNodeRef loaded = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_getRootElement(&loaded, dom));
    handles.push_back(loaded);
    XmlNodeRef d = element(L"v"), e = element(L"v");
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_setValue(d, L"w"));
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(loaded, d));
    ASSERT_EQ(SUCCESS, mdlXMLDomElement_appendChild(loaded, e));
    EXPECT_EQ("<r><v>z</v><v>w</v><v/></r>", saved());
}

} // namespace
