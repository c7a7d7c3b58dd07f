// Windows C runtime file functions: modes, text-mode line ends, the path mapping.
#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingWin.h"
#include "BeTextFile.h"
#include "mdlFile.h"
#include "winBase.h"
#include "winCrt.h"
#include "mdlXMLDom.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// Exercises the host's Windows file functions: the wide C runtime calls, MoveFileExW and
// ReplaceFileW, and besides them the XML text output and, under the address sanitizer, the checked
// wide copies. The fixture gives each test its own temporary folder and maps drive Q: to it, so a
// file has a Windows path for the calls under test and a real path below dir for the standard
// library. Tests act through one and check through the other. Marks set with setFileHeld are host
// state that the fixture does not clear, so each test takes its own off again.
struct CrtTest : ::testing::Test
{
    qmtest::TempFolder temp{"", fs::temp_directory_path()};   // reached as C:\TEMP too
    // Initialised from temp, so it has to be declared after it.
    fs::path           dir = temp.path();
    void SetUp() override
    {
        hostTesting::mapDrive(L'Q', dir.string());
    }
    void TearDown() override
    {
        hostTesting::mapDrive(L'Q', "");
    }
    // Reads by the real path and in binary, so neither the drive mapping nor text mode can hide a
    // wrong byte. A missing file reads as an empty string.
    std::string bytes(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(CrtTest, TextModeReadsCrLfAsLfAndWritesBytesUnchanged)
{
    FILE* f = _wfopen(L"Q:\\lines.txt", L"wt");
    ASSERT_NE(nullptr, f);
    std::fputs("one\r\ntwo\rthree\n\r\n", f);
    std::fclose(f);
    EXPECT_EQ("one\r\ntwo\rthree\n\r\n", bytes("lines.txt"));

    f = _wfopen(L"Q:/lines.txt", L"r");   // text is the default
    ASSERT_NE(nullptr, f);
    char buf[64] = {};
    // The 17 bytes on disk arrive as 15 characters: the two CR LF pairs lose their CR, while the
    // CR between "two" and "three" stays because no LF follows it. Asking for 64 also runs into
    // the end, which sets the flag checked next.
    size_t n = std::fread(buf, 1, sizeof buf, f);
    EXPECT_EQ("one\ntwo\rthree\n\n", std::string(buf, n));
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);

    f = _wfopen(L"Q:/lines.txt", L"rb");
    n = std::fread(buf, 1, sizeof buf, f);
    EXPECT_EQ(17u, n);   // binary mode sees every byte
    std::fclose(f);
}

TEST_F(CrtTest, CrAtAChunkBoundaryIsNotLost)
{
    std::string content;
    // Makes nearly 98,000 bytes with lines of changing length, so the CR LF pairs fall at many
    // different offsets in whatever blocks the reader takes.
    for (int i = 0; i < 9000; ++i)
        content += "line " + std::to_string(i) + "\r\n";
    // The last CR has no byte after it. A reader that holds a CR back until it sees the next byte
    // must still hand it out at the end. The temporary stream closes with this statement, so the
    // file is complete before it is opened below.
    std::ofstream(dir / "big.txt", std::ios::binary) << content << "\r";
    FILE* f = _wfopen(L"Q:\\big.txt", L"rt");
    ASSERT_NE(nullptr, f);
    std::string read;
    char chunk[7];   // small reads land CRs on every boundary
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        read.append(chunk, n);
    std::fclose(f);
    std::string expected;
    for (int i = 0; i < 9000; ++i)
        expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(expected + "\r", read);   // a lone CR at the end stays
}

TEST_F(CrtTest, TextStreamsTakeWideReads)
{
    // The literal is split because a hex escape takes in all hex digits that follow: "\x9Fe" would
    // be read as one escape. C3 9F is the UTF-8 form of U+00DF.
    std::ofstream(dir / "wide.txt", std::ios::binary) << "Stra\xC3\x9F" "e\r\nzwei\r\n";
    FILE* f = _wfopen(L"Q:/wide.txt", L"rt, ccs=UTF-8");
    ASSERT_NE(nullptr, f);
    wchar_t line[32];
    ASSERT_NE(nullptr, std::fgetws(line, 32, f));
    EXPECT_STREQ(L"Stra\u00dfe\n", line);
    ASSERT_NE(nullptr, std::fgetws(line, 32, f));
    EXPECT_STREQ(L"zwei\n", line);
    // The file ends with a line end, so there is no empty third line, just the end of the file.
    EXPECT_EQ(nullptr, std::fgetws(line, 32, f));
    std::fclose(f);
}

TEST_F(CrtTest, ModesAndWideOutput)
{
    FILE* f = _wfopen(L"Q:/w.txt", L"w, ccs=UTF-8");
    ASSERT_NE(nullptr, f);
    std::fwprintf(f, L"%ls", L"Stra\u00dfe");
    std::fclose(f);
    // Six wide characters become seven bytes, as U+00DF takes two in UTF-8.
    EXPECT_EQ("Stra\xC3\x9F" "e", bytes("w.txt"));

    f = _wfopen(L"Q:/w.txt", L"a+");
    ASSERT_NE(nullptr, f);
    std::fputs("!", f);
    std::fclose(f);
    EXPECT_EQ("Stra\xC3\x9F" "e!", bytes("w.txt"));

    // Cleared so that the ENOENT below must come from this call.
    errno = 0;
    EXPECT_EQ(nullptr, _wfopen(L"Q:/missing.txt", L"r"));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_EQ(nullptr, _wfopen(L"Q:/w.txt", L"rw"));       // two accesses
    EXPECT_EQ(nullptr, _wfopen(L"Q:/w.txt", L"r, x=1"));   // only ccs= may follow
}

TEST_F(CrtTest, FileAndFolderOperations)
{
    EXPECT_EQ(0, _wmkdir(L"Q:\\sub"));
    EXPECT_EQ(-1, _wmkdir(L"Q:\\sub"));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    std::ofstream(dir / "sub/a.txt") << "a";
    EXPECT_EQ(0, _waccess(L"Q:\\sub\\a.txt", 0));
    // Mode 0 asks just for existence, 6 for reading and writing.
    EXPECT_EQ(0, _waccess(L"Q:\\sub\\a.txt", 6));
    EXPECT_EQ(-1, _waccess(L"Q:\\sub\\b.txt", 0));
    EXPECT_EQ(0, _wrename(L"Q:\\sub\\a.txt", L"Q:/sub/b.txt"));
    // as on Windows, a rename never replaces a file or folder already there
    std::ofstream(dir / "sub/c.txt") << "c";
    EXPECT_EQ(0, _wmkdir(L"Q:\\sub\\d"));
    // One target is a file and the other a folder. POSIX rename would silently replace the file,
    // so the host has to look for an existing target itself.
    for (const wchar_t* taken : {L"Q:/sub/c.txt", L"Q:/sub/d"})
    {
        errno = 0;
        EXPECT_EQ(-1, _wrename(L"Q:/sub/b.txt", taken)) << taken;
        EXPECT_EQ(EEXIST, errno) << taken;
    }
    EXPECT_EQ("a", bytes("sub/b.txt"));
    EXPECT_EQ("c", bytes("sub/c.txt"));
    // A folder must be empty before _wrmdir takes it, so the contents of sub go first.
    EXPECT_EQ(0, _wremove(L"Q:/sub/c.txt"));
    EXPECT_EQ(0, _wrmdir(L"Q:/sub/d"));
    EXPECT_EQ(0, _wremove(L"Q:/sub/b.txt"));
    EXPECT_EQ(0, _wrmdir(L"Q:/sub"));
    EXPECT_FALSE(fs::exists(dir / "sub"));

    // C:\temp is the machine's temporary folder
    FILE* f = _wfopen((L"C:\\TEMP\\" + dir.filename().wstring() + L"\\t.txt").c_str(), L"w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    // The folder's own name below C:\TEMP leads to the same place as its real path, because temp
    // was created in the system's temporary directory.
    EXPECT_TRUE(fs::exists(dir / "t.txt"));

    // The environment holds UTF-8 bytes: C3 A9 74 C3 A9, five bytes, must come back as three wide
    // characters.
    setenv("QM_CRT_ENV", "\xC3\xA9t\xC3\xA9", 1);
    ASSERT_NE(nullptr, _wgetenv(L"QM_CRT_ENV"));
    EXPECT_STREQ(L"\u00e9t\u00e9", _wgetenv(L"QM_CRT_ENV"));
    EXPECT_EQ(nullptr, _wgetenv(L"QM_CRT_NOT_SET"));
}

TEST_F(CrtTest, ExclusiveCreateClaimsANameOnceWithOwnerOnlyAccess)
{
    int fd = -1;
    // Create together with exclusive makes the call succeed just for the one who creates the file,
    // which is how a temporary name is claimed. The error is the return value here, not errno.
    const int claim = _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY;
    ASSERT_EQ(0, _wsopen_s(&fd, L"Q:\\claim.tmp", claim, _SH_DENYNO, _S_IREAD | _S_IWRITE));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0, _close(fd));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(dir / "claim.tmp").permissions());

    // Starts at 7 so that the -1 below shows that the failing call itself wrote the descriptor.
    int second = 7;
    EXPECT_EQ(EEXIST, _wsopen_s(&second, L"Q:/claim.tmp", claim, _SH_DENYNO, _S_IREAD | _S_IWRITE));
    EXPECT_EQ(-1, second);
    EXPECT_EQ(ENOENT, _wsopen_s(&second, L"Q:\\missing\\x.tmp", claim, _SH_DENYNO, _S_IREAD | _S_IWRITE));
    EXPECT_EQ(EINVAL, _wsopen_s(nullptr, L"Q:\\y.tmp", claim, _SH_DENYNO, 0));
}

TEST_F(CrtTest, OwnerOnlyAccessForFilesAndFolders)
{
    using P = fs::perms;
    fs::create_directory(dir / "private");
    std::ofstream(dir / "private/f.txt") << "x";
    // Both start wide open, so the checks below show that access was really taken away.
    fs::permissions(dir / "private", P::all);
    fs::permissions(dir / "private/f.txt", P::all);
    // The same mode gives a folder the owner's execute bit as well, without which its files could
    // not be reached; the next two rows depend on that. A file gets no execute bit.
    struct Case { const wchar_t* path; const char* relative; int pmode; P expected; } cases[] = {
        {L"Q:\\private", "private", _S_IREAD | _S_IWRITE, P::owner_all},
        {L"Q:\\private\\f.txt", "private/f.txt", _S_IREAD | _S_IWRITE, P::owner_read | P::owner_write},
        {L"Q:/private/f.txt", "private/f.txt", _S_IREAD, P::owner_read},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(0, _wchmod(c.path, c.pmode));
        EXPECT_EQ(c.expected, fs::status(dir / c.relative).permissions()) << c.relative;
    }
    errno = 0;
    EXPECT_EQ(-1, _wchmod(L"Q:\\missing", _S_IREAD | _S_IWRITE));
    EXPECT_EQ(ENOENT, errno);
}

TEST_F(CrtTest, MovingReplacesATargetOnlyWhenAsked)
{
    std::ofstream(dir / "new.txt") << "new";
    std::ofstream(dir / "old.txt") << "old";
    // Without the flag an existing target is refused, and both files stay as they were for the
    // next call.
    EXPECT_FALSE(MoveFileExW(L"Q:\\new.txt", L"Q:\\old.txt", 0));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_EQ("old", bytes("old.txt"));
    EXPECT_TRUE(MoveFileExW(L"Q:\\new.txt", L"Q:/old.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ("new", bytes("old.txt"));
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    // new.txt was moved away just above, so the source is missing, and the replace flag does not
    // change that error.
    EXPECT_FALSE(MoveFileExW(L"Q:\\new.txt", L"Q:\\other.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(MoveFileExW(L"Q:\\old.txt", L"Q:\\other.txt", 0));
    EXPECT_EQ("new", bytes("other.txt"));

    std::ofstream(dir / "next.txt") << "next";
    // Marks the file as in use by someone else. Even the replace flag does not override this, and
    // the target keeps its content.
    hostTesting::setFileHeld((dir / "other.txt").wstring(), true);
    EXPECT_FALSE(MoveFileExW(L"Q:\\next.txt", L"Q:\\other.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    hostTesting::setFileHeld((dir / "other.txt").wstring(), false);
    EXPECT_EQ("new", bytes("other.txt"));
}

TEST_F(CrtTest, ReplacingAFileKeepsItsPermissions)
{
    std::ofstream(dir / "old.txt") << "old";
    std::ofstream(dir / "new.txt") << "new";
    // The old file may be read by its group and the new one may not. After the replacement the
    // content is the new file's and the access is still the old one's.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir / "old.txt", shared);
    fs::permissions(dir / "new.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReplaceFileW(L"Q:\\old.txt", L"Q:/new.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ("new", bytes("old.txt"));
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    // The mask leaves just the read, write and execute bits to compare.
    EXPECT_EQ(shared, fs::status(dir / "old.txt").permissions() & fs::perms::all);

    std::ofstream(dir / "next.txt") << "next";
    // Unlike a move, a replacement needs a target that exists: it fails and does not create one.
    EXPECT_FALSE(ReplaceFileW(L"Q:\\missing.txt", L"Q:\\next.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(fs::exists(dir / "missing.txt"));
    hostTesting::setFileHeld((dir / "old.txt").wstring(), true);
    EXPECT_FALSE(ReplaceFileW(L"Q:\\old.txt", L"Q:\\next.txt", nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    hostTesting::setFileHeld((dir / "old.txt").wstring(), false);
    EXPECT_EQ("new", bytes("old.txt"));
    // The host does not accept a backup name and refuses the call instead of dropping the backup
    // silently.
    EXPECT_FALSE(ReplaceFileW(L"Q:\\old.txt", L"Q:\\next.txt", L"Q:\\backup.txt", 0, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(CrtTest, XmlTextOfATreeAndRemovingAChild)
{
    XmlDomRef dom = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_create(&dom));
    XmlNodeRef root = nullptr, a = nullptr, b = nullptr;
    ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&root, dom, L"Root"));
    ASSERT_EQ(SUCCESS, mdlXMLDom_setRootElement(dom, root));
    ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&a, dom, L"A"));
    ASSERT_EQ(SUCCESS, mdlXMLDom_createElement(&b, dom, L"B"));
    // A number is passed by its address, while a wide string is passed as the text itself.
    const Int32 seven = 7;
    mdlXMLDomElement_addAttribute(a, L"n", XMLDATATYPE_INT32, &seven);
    mdlXMLDomElement_addAttribute(b, L"t", XMLDATATYPE_WIDESTRING, L"\u00e9<\"\n");
    mdlXMLDomElement_appendChild(root, a);
    mdlXMLDomElement_appendChild(root, b);

    int n = 0;
    // With no buffer the call just measures. The length leaves out the terminator, as resizing to
    // n below gives exactly the expected text.
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getXmlText(nullptr, &n, root));
    std::wstring text(size_t(n) + 1, L'#');
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getXmlText(text.data(), &n, root));
    text.resize(size_t(n));
    EXPECT_EQ(L"<Root><A n=\"7\"/><B t=\"\u00e9&lt;&quot;&#10;\"/></Root>", text);

    // cut to the room
    wchar_t small[6];
    // The count goes in as the room and comes back as the characters written. Five hold "<Root"
    // and nothing more, so the result must be read by its length and not as a terminated string.
    int room = 5;
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getXmlText(small, &room, root));
    EXPECT_EQ(5, room);
    EXPECT_EQ(L"<Root", std::wstring(small, size_t(room)));   // no room for the terminator

    // b is a child of root and not of a, and a node counts as found just under its direct parent.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlXMLDomNode_removeChild(a, b));
    EXPECT_EQ(SUCCESS, mdlXMLDomNode_removeChild(root, a));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlXMLDomNode_removeChild(root, a));
    n = 64;
    wchar_t after[64];
    ASSERT_EQ(SUCCESS, mdlXMLDomNode_getXmlText(after, &n, root));
    EXPECT_EQ(0u, std::wstring(after, size_t(n)).find(L"<Root><B "));
    // Removing a from the tree did not free it: the test still holds the reference and frees it
    // like the others, before the DOM.
    mdlXMLDomNode_free(a);
    mdlXMLDomNode_free(b);
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
}

TEST_F(CrtTest, FilesInUseCannotBeRemovedOrOverwritten)
{
    std::ofstream(dir / "open.txt") << "x";
    // Linux would delete an open file without complaint, so the refusal has to come from the host,
    // and it must end once the stream is closed.
    FILE* f = _wfopen(L"Q:\\open.txt", L"ab");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(-1, _wremove(L"Q:\\open.txt"));   // open here: Windows refuses the delete
    EXPECT_EQ(EACCES, errno);
    std::fclose(f);
    EXPECT_EQ(0, _wremove(L"Q:\\open.txt"));

    std::ofstream(dir / "held.txt") << "x";
    std::ofstream(dir / "src.txt") << "new";
    hostTesting::setFileHeld(L"Q:/held.txt", true);
    // Mode "w" would empty the file on opening. The refusal must come before that, which the "x"
    // read back further down confirms.
    EXPECT_EQ(nullptr, _wfopen(L"Q:\\held.txt", L"w"));
    // not read either, whichever way the file is opened
    EXPECT_EQ(nullptr, _wfopen(L"Q:\\held.txt", L"rt"));
    // Starts as Success so that the error checked below must have been set by Open.
    BeFileStatus status = BeFileStatus::Success;
    EXPECT_FALSE(BeTextFile::Open(status, L"Q:\\held.txt", TextFileOpenType::Read, TextFileOptions::None,
                                  TextFileEncoding::CurrentLocale).IsValid());
    EXPECT_EQ(BeFileStatus::AccessViolationError, status);
    EXPECT_EQ(-1, _wremove(L"Q:\\held.txt"));
    EXPECT_EQ(-1, _wrename(L"Q:\\src.txt", L"Q:\\held.txt"));
    // The destination comes first: held.txt is the file that would be overwritten, as the same
    // call shows once the mark is off.
    EXPECT_EQ(MDLERR_CANNOTCOPY, mdlFile_copy(L"Q:\\held.txt", L"Q:\\src.txt"));
    EXPECT_EQ("x", bytes("held.txt"));
    hostTesting::setFileHeld(L"Q:/held.txt", false);
    EXPECT_EQ(SUCCESS, mdlFile_copy(L"Q:\\held.txt", L"Q:\\src.txt"));
    EXPECT_EQ("new", bytes("held.txt"));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer does not see wide copies by itself: the host's checked forms report them.
TEST(WideCopies, WritesAndReadsPastABufferAreReported)
{
    typedef void (*Copy)(wchar_t* small, wchar_t* large);
    // small has room for 4 characters and large for 8, holding "abcdefg" and its terminator. A
    // count of 5 is thus one character too many for small, and wcscpy of large writes 8. wcsncpy
    // of "ab" with 5 overruns too, because it fills up with zeros to the full count.
    struct { const char* what; Copy copy; } cases[] = {
        {"wmemcpy past the destination", [](wchar_t* small, wchar_t* large) { wmemcpy(small, large, 5); }},
        {"wmemcpy past the source", [](wchar_t* small, wchar_t* large) { wmemcpy(large, small, 5); }},
        {"wmemmove past the destination", [](wchar_t* small, wchar_t* large) { wmemmove(small, large, 5); }},
        {"wmemmove past the source", [](wchar_t* small, wchar_t* large) { wmemmove(large, small, 5); }},
        {"wmemset past the destination", [](wchar_t* small, wchar_t*) { wmemset(small, L'x', 5); }},
        {"wcscpy past the destination", [](wchar_t* small, wchar_t* large) { wcscpy(small, large); }},
        {"wcsncpy past the destination", [](wchar_t* small, wchar_t*) { wcsncpy(small, L"ab", 5); }},
        {"wcsncpy past the source", [](wchar_t* small, wchar_t* large) {
             wmemset(small, L'y', 4);      // no terminator within its four characters
             wcsncpy(large, small, 6);
         }},
    };
    // EXPECT_DEATH runs its statement in a child process, so the sanitizer ends just that child
    // and the loop goes on. The buffers come from new because the sanitizer watches the memory
    // around heap blocks.
    for (auto& c : cases)
        EXPECT_DEATH(
            {
                wchar_t* small = new wchar_t[4];
                wchar_t* large = new wchar_t[8];
                wmemcpy(large, L"abcdefg", 8);
                c.copy(small, large);
                delete[] small;
                delete[] large;
            },
            "AddressSanitizer") << c.what;
    // within bounds they copy as the C library does
    wchar_t buf[6];
    EXPECT_STREQ(L"ab", wcsncpy(buf, L"ab", 6));
    // wcsncpy fills the rest of the count with zeros, so all six characters are compared, not just
    // the text.
    EXPECT_EQ(0, wmemcmp(L"ab\0\0\0\0", buf, 6));
    // Five letters and the terminator fill buf exactly.
    EXPECT_STREQ(L"abcde", wcscpy(buf, L"abcde"));
    // wmemset returns the buffer, and index 2 is the last of the three characters set. The "de"
    // behind them must remain, giving "zzzde".
    EXPECT_EQ(L'z', wmemset(buf, L'z', 3)[2]);
    EXPECT_STREQ(L"zzzde", buf);
}
#endif

} // namespace
