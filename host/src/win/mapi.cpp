/* The mail system: Simple MAPI's MAPISendMail as an outbox. A sent message becomes one
   RFC 5322 file (the note as a quoted-printable text part, attachments as base64 MIME
   parts) in the folder "outbox" of the stand-in's configuration folder. */
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include "core/hostUtil.h"
#include "host/testingLaunch.h"
#include "winInternal.h"
#include "winMapi.h"

namespace {

// Simulates a mail client behind a fake module handle: a caller gets the module and then the
// address of sendMail from the lookup functions. sendMail takes a scripted dialog answer, has
// compose build the complete text in memory, and passes it to writeToOutbox. Because composing
// comes first, a missing attachment leaves no file behind. All of this shares gMail, which also
// holds the outcome records that the test functions read and clear.
struct MailSystem
{
    // Checked when the module is looked up; a handle given out earlier still yields sendMail after
    // this is turned off.
    bool                                 installed = true;
    // Used from the front, one for each send with MAPI_DIALOG; an empty queue means the user
    // pressed send.
    std::deque<unsigned>                 answers;
    std::vector<hostTesting::MailRecord> records;
    // Raised for each file name tried. compose runs before that, so the first message carries 0 in
    // its boundary and Message-ID while its file name ends in -1.eml.
    unsigned                             sequence = 0;
} gMail;

/* The handle LoadLibraryW gives for the mail library. */
struct BuiltinModule
{
    // The object's address is the handle; this member is never read.
    int unused;
} gMapiModule;

/* 8-bit text of the host's code page as UTF-8; line breaks and other controls become
   blanks where the text goes into a header. */
std::string utf8(const char* text, bool header)
{
    // A null pointer reads as empty text, so callers can pass optional fields unchecked.
    std::string s = hostUtil::toUtf8(hostUtil::fromUtf8(text ? text : ""));
    // A CR LF inside a subject would otherwise end the header line and start another one.
    if (header)
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
    return s;
}

bool isAscii(const std::string& s)
{
    // Compared as unsigned: where char is signed, a byte such as 0xC3 would be negative and pass
    // as ASCII.
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Encodes three bytes as four digits. A lineLength of 0 gives one unbroken line. Two bytes "Ma"
// become "TWE=": 19, 22 and 4 index the digits, and the missing third byte becomes '='.
std::string base64(const std::string& data, size_t lineLength)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < data.size(); i += 3)
    {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size())
            v |= static_cast<unsigned char>(data[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[v & 63] : '=';
        column += 4;
        // Breaks only when more data follows, so the result has no trailing line end and the
        // caller adds its own. At length 76 a line holds 57 bytes.
        if (lineLength && column >= lineLength && i + 3 < data.size())
        {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

/* An RFC 2047 encoded word where the text is not ASCII. */
std::string headerText(const std::string& s)
{
    // Length 0 because an encoded word must not contain a line break.
    return isAscii(s) ? s : "=?UTF-8?B?" + base64(s, 0) + "?=";
}

/* Quoted-printable with CR LF line ends and soft breaks before 76 characters. */
std::string quotedPrintable(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The CR is dropped here and the LF writes both, so "\r\n" and "\n" give the same line
        // end. A lone CR falls through and is written as =0D.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n')
        {
            out += "\r\n";
            column = 0;
            continue;
        }
        // A blank at the end of a line may be stripped in transport, so it is escaped there: "a
        // \n" becomes "a=20" and a line end.
        bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n' || text[i + 1] == '\r';
        std::string piece;
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd))
            piece.assign(1, static_cast<char>(c));
        else
            piece = std::string("=") + hex[c >> 4] + hex[c & 15];
        // The limit of 75 leaves a column for the '=' of the soft break. The piece is measured
        // whole so that an escape is not split: at column 73, "=3D" would reach 76 and moves to
        // the next line.
        if (column + piece.size() > 75)
        {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    }
    return out;
}

// Formats one address for a header. Without a display name the result is the address in angle
// brackets alone.
std::string mailbox(const MapiRecipDesc& r)
{
    std::string address = utf8(r.lpszAddress, true);
    if (address.size() >= 5 && strncasecmp(address.c_str(), "SMTP:", 5) == 0)
        address.erase(0, 5);
    std::string name = utf8(r.lpszName, true);
    if (name.empty())
        return "<" + address + ">";
    std::string quoted;
    for (char c : name)
    {
        // An unescaped quote in the name would end the quoted string early.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // A name that is not ASCII goes unquoted, because readers do not decode an encoded word inside
    // quotes.
    return (isAscii(name) ? "\"" + quoted + "\"" : headerText(name)) + " <" + address + ">";
}

// The sender used when the message names no originator; an effective user without a password entry
// becomes "user".
std::string localMailbox()
{
    const struct passwd* pw = getpwuid(geteuid());
    char host[256] = "localhost";
    // One byte less than the buffer, so the zero in the last place still ends a name that was cut.
    gethostname(host, sizeof host - 1);
    return std::string("<") + (pw ? pw->pw_name : "user") + "@" + host + ">";
}

// Cuts at either kind of slash, since an attachment path can be in Windows or native form.
std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* The whole message, or MAPI_E_ATTACHMENT_NOT_FOUND. */
unsigned compose(const MapiMessage& m, std::string& out)
{
    // "=_" cannot occur in the encoded bodies: quoted-printable follows '=' with hex digits or a
    // line break, and base64 has no underscore. No body line can therefore pass for the boundary.
    std::string boundary = "=_qmhost_" + std::to_string(getpid()) + "_" + std::to_string(gMail.sequence);
    char date[64];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);

    std::ostringstream o;
    o << "Date: " << date << "\r\n";
    o << "From: " << (m.lpOriginator ? mailbox(*m.lpOriginator) : localMailbox()) << "\r\n";
    // One pass per header. Recipients of any other class get no header line.
    for (unsigned cls : {unsigned(MAPI_TO), unsigned(MAPI_CC)})
    {
        std::string list;
        for (MAPI_ULONG i = 0; i < m.nRecipCount && m.lpRecips; ++i)
            if (m.lpRecips[i].ulRecipClass == cls)
                list += (list.empty() ? "" : ",\r\n ") + mailbox(m.lpRecips[i]);
        if (!list.empty())
            o << (cls == MAPI_TO ? "To: " : "Cc: ") << list << "\r\n";
    }
    o << "Subject: " << headerText(utf8(m.lpszSubject, true)) << "\r\n";
    o << "Message-ID: <" << now << "." << getpid() << "." << gMail.sequence << "@qmhost>\r\n";
    o << "MIME-Version: 1.0\r\n";
    o << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
    o << "--" << boundary << "\r\n";
    o << "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    // The CR LF added here belongs to the boundary that follows, not to the note.
    o << quotedPrintable(utf8(m.lpszNoteText, false)) << "\r\n";
    for (MAPI_ULONG i = 0; i < m.nFileCount && m.lpFiles; ++i)
    {
        const MapiFileDesc& f = m.lpFiles[i];
        std::ifstream in(hostUtil::nativePath(hostUtil::fromUtf8(f.lpszPathName)), std::ios::binary);
        // One attachment that cannot be opened fails the whole message; out is assigned at the
        // very end and stays untouched.
        if (!f.lpszPathName || !in)
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = baseName(utf8(f.lpszFileName ? f.lpszFileName : f.lpszPathName, true));
        // Quotes and backslashes would break the quoted name parameters below, so a"b.txt becomes
        // a_b.txt.
        for (char& c : name)
            if (c == '"' || c == '\\')
                c = '_';
        o << "--" << boundary << "\r\n";
        o << "Content-Type: application/octet-stream; name=\"" << name << "\"\r\n";
        o << "Content-Disposition: attachment; filename=\"" << name << "\"\r\n";
        o << "Content-Transfer-Encoding: base64\r\n\r\n" << base64(data, 76) << "\r\n";
    }
    o << "--" << boundary << "--\r\n";
    out = o.str();
    return SUCCESS_SUCCESS;
}

/* Claims a new name in the outbox and writes the message; empty on failure. */
std::string writeToOutbox(const std::string& message)
{
    std::string folder = hostTesting::outboxFolder();
    if (!hostWin::makeFolders(folder))
        return std::string();
    // Only a name already taken leads to another attempt, with the next sequence number; any other
    // error gives up at once.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        std::string path = folder + "/" + std::to_string(time(nullptr)) + "-" + std::to_string(getpid()) + "-" +
                           std::to_string(++gMail.sequence) + ".eml";
        // O_EXCL makes the check and the creation one step, so an existing message is never
        // overwritten, even by another process.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return std::string();
        }
        size_t done = 0;
        // write may accept just part of the data, so the rest is offered again until it is done or
        // an error stops it.
        while (done < message.size())
        {
            ssize_t n = write(fd, message.data() + done, message.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        if (done == message.size())
            return path;
        // A partly written message is removed, so that the outbox does not show it as sent.
        unlink(path.c_str());
        return std::string();
    }
    return std::string();
}

// Every call with a message leaves a record, whether it was sent, refused or failed; a null
// message returns early without one.
MAPI_ULONG sendMail(LHANDLE /*session*/, uintptr_t /*uiParam*/, MapiMessage* message, FLAGS flags, MAPI_ULONG /*reserved*/)
{
    if (!message)
        return MAPI_E_FAILURE;
    // Starts as success, so a send without the dialog, or with no scripted answer, goes ahead.
    hostTesting::MailRecord rec{utf8(message->lpszSubject, false), SUCCESS_SUCCESS, std::string()};
    if (flags & MAPI_DIALOG)
    {
        /* the send dialog: the user sends, cancels, or the log-on fails */
        if (!gMail.answers.empty())
        {
            rec.answer = gMail.answers.front();
            gMail.answers.pop_front();
        }
    }
    if (rec.answer == SUCCESS_SUCCESS)
    {
        std::string text;
        rec.answer = compose(*message, text);
        if (rec.answer == SUCCESS_SUCCESS)
        {
            rec.messageFile = writeToOutbox(text);
            if (rec.messageFile.empty())
                rec.answer = MAPI_E_FAILURE;
        }
    }
    gMail.records.push_back(rec);
    return rec.answer;
}

} // namespace

/* Libraries the stand-in provides itself (bound through LoadLibraryW and GetProcAddress). */
HMODULE hostWin_builtinModule(const std::wstring& baseName)
{
    // The whole name is compared, ignoring case, so it must come without an extension.
    if (wcscasecmp(baseName.c_str(), L"mapi32") == 0)
    {
        if (!gMail.installed)
            return nullptr;
        return reinterpret_cast<HMODULE>(&gMapiModule);
    }
    return nullptr;
}

bool hostWin_isBuiltinModule(HMODULE module)
{
    return module == reinterpret_cast<HMODULE>(&gMapiModule);
}

FARPROC hostWin_builtinProc(HMODULE module, const char* name)
{
    if (module == reinterpret_cast<HMODULE>(&gMapiModule) && std::strcmp(name, "MAPISendMail") == 0)
        return reinterpret_cast<FARPROC>(&sendMail);
    return nullptr;
}

namespace hostTesting {
void setMailSystemInstalled(bool installed) { gMail.installed = installed; }
void pushMailDialogAnswer(unsigned answer) { gMail.answers.push_back(answer); }
const std::vector<MailRecord>& mails() { return gMail.records; }
// The sequence number is kept, so later file names go on counting; the installed flag stays as
// well.
void clearMails()
{
    gMail.records.clear();
    gMail.answers.clear();
}
std::string outboxFolder() { return hostWin::configFolder() + "/outbox"; }
}
