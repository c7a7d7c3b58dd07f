/* Windows C runtime file functions over the host's path mapping. */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "core/hostUtil.h"
#include "host/testingWin.h"
#include "winCrt.h"

namespace {

/* Text-mode reading: CR LF becomes LF; everything else passes unchanged. */
struct TextStream
{
    FILE* raw;
    bool  pendingCR = false;   /* a CR at the end of the last chunk, held back */
};

ssize_t textRead(void* cookie, char* buf, size_t size)
{
    auto* s = static_cast<TextStream*>(cookie);
    size_t out = 0;
    while (out < size)
    {
        int c = std::fgetc(s->raw);
        if (c == EOF)
        {
            if (s->pendingCR)
            {
                buf[out++] = '\r';
                s->pendingCR = false;
            }
            break;
        }
        if (s->pendingCR)
        {
            s->pendingCR = false;
            if (c != '\n')
                buf[out++] = '\r';
            if (out == size)
            {
                std::ungetc(c, s->raw);
                break;
            }
        }
        if (c == '\r')
            s->pendingCR = true;
        else
            buf[out++] = static_cast<char>(c);
    }
    return std::ferror(s->raw) ? -1 : static_cast<ssize_t>(out);
}

ssize_t textWrite(void* cookie, const char* buf, size_t size)
{
    auto* s = static_cast<TextStream*>(cookie);
    size_t n = std::fwrite(buf, 1, size, s->raw);
    return n == 0 && size > 0 ? -1 : static_cast<ssize_t>(n);
}

int textSeek(void* cookie, off64_t* offset, int whence)
{
    auto* s = static_cast<TextStream*>(cookie);
    s->pendingCR = false;
    if (fseeko(s->raw, *offset, whence) != 0)
        return -1;
    *offset = ftello(s->raw);
    return 0;
}

int textClose(void* cookie)
{
    auto* s = static_cast<TextStream*>(cookie);
    int rc = std::fclose(s->raw);
    delete s;
    return rc;
}

std::string path(const wchar_t* p)
{
    return hostUtil::nativePath(p ? p : L"");
}

} // namespace

FILE* _wfopen(const wchar_t* wpath, const wchar_t* wmode)
{
    if (!wpath || !*wpath || !wmode)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::wstring mode = wmode;
    size_t comma = mode.find(L',');
    if (comma != std::wstring::npos)
    {
        std::wstring rest = hostUtil::trim(mode.substr(comma + 1));
        if (wcsncasecmp(rest.c_str(), L"ccs=", 4) != 0)
        {
            errno = EINVAL;
            return nullptr;
        }
        mode.erase(comma);
    }
    char access = 0;
    bool plus = false, binary = false;
    for (wchar_t c : mode)
    {
        switch (c)
        {
        case L'r': case L'w': case L'a':
            if (access) { errno = EINVAL; return nullptr; }
            access = static_cast<char>(c);
            break;
        case L'+': plus = true; break;
        case L'b': binary = true; break;
        case L't': binary = false; break;
        case L' ': break;
        default: errno = EINVAL; return nullptr;
        }
    }
    if (!access)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::string cmode(1, access);
    if (plus)
        cmode += '+';
    FILE* raw = std::fopen(path(wpath).c_str(), cmode.c_str());
    if (!raw || binary || (access != 'r' && !plus))
        return raw;
    cookie_io_functions_t io{textRead, textWrite, textSeek, textClose};
    FILE* f = fopencookie(new TextStream{raw}, cmode.c_str(), io);
    if (!f)
        std::fclose(raw);
    return f;
}

int _wremove(const wchar_t* p) { return std::remove(path(p).c_str()); }
int _wrename(const wchar_t* from, const wchar_t* to) { return std::rename(path(from).c_str(), path(to).c_str()); }
int _wrmdir(const wchar_t* p) { return ::rmdir(path(p).c_str()); }
int _wmkdir(const wchar_t* p) { return ::mkdir(path(p).c_str(), 0777); }

int _waccess(const wchar_t* p, int mode)
{
    int m = F_OK;
    if (mode & 2) m |= W_OK;
    if (mode & 4) m |= R_OK;
    return ::access(path(p).c_str(), m) == 0 ? 0 : -1;
}

wchar_t* _wgetenv(const wchar_t* name)
{
    static std::map<std::wstring, std::wstring> values;
    if (!name)
        return nullptr;
    const char* v = std::getenv(hostUtil::toUtf8(name).c_str());
    if (!v)
        return nullptr;
    std::wstring& slot = values[name];
    slot = hostUtil::fromUtf8(v);
    return slot.data();
}

namespace hostTesting {
void mapDrive(wchar_t letter, const std::string& folder)
{
    hostUtil::mapDrive(letter, folder);
}
} // namespace hostTesting
