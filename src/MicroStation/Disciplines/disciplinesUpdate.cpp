/*
 * Fetches the list of available disciplines in the background and hands it to the update dialog.
 * disciplines_updateHttpStart fills the one shared state, arms a poll timer and starts the worker.
 * The worker downloads through the DisciplineUpdateManager and sets succeeded, then done. The
 * timer, once it sees done, opens the dialog or deletes the manager. url and targetFile are
 * written only while done is set, which is what lets the worker read them without a lock.
 */
#include "disciplinesUpdate.h"
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>
#include "disciplineInstall.h"
#include "httpClient.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxMSWChar.h"
#include "qxTChar.h"
#include "winThread.h"
#include "winUser.h"

// done starts true because it also means that no worker runs, which the first start checks.
UpdateDownloadState disciplines_updateDownload = {{}, {}, 0, nullptr, true, 0, 0};

DisciplineUpdateManager* DisciplineUpdateManager::s_instance = nullptr;

namespace {

/* polls of the timer before the update is given up */
const LONG UPDATE_MAX_POLLS = 50;
const int  UPDATE_POLL_PERIOD = 3;
/* with a last stall of 10 s still below the 30 s unload waits */
const unsigned UPDATE_LIST_DEADLINE_MS = 15000;
// Longest folder text without its terminator, so a caller's buffer needs one character more.
const size_t TEMP_DIR_MAX = 256;
const size_t CREDENTIAL_MAX = 255;

typedef std::basic_string<TChar> TString;

// blanks is a set of characters, not a word: L" \"" strips spaces and quotes in any mix from both
// ends. A text made only of them gives an empty string.
std::wstring trimmedOf(const std::wstring& text, const wchar_t* blanks)
{
    size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/* The pieces between separators; nothing after a final separator. */
std::vector<std::wstring> splitAt(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    size_t                    start = 0;
    // Empty pieces between separators are kept: "a;;b" gives "a", "" and "b". "a;" gives only "a",
    // and an empty text gives no piece at all.
    while (start < text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::wstring::npos)
        {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

/* "key=value" with the key (trimmed, any case) as expected; the value trimmed. */
bool keyValue(const std::wstring& field, const wchar_t* key, std::wstring& value)
{
    // Needs exactly one '=' with something after it: "username=" yields one piece and "a=b=c"
    // three, and both are refused.
    std::vector<std::wstring> pieces = splitAt(field, L'=');
    if (pieces.size() != 2)
        return false;
    std::wstring name = trimmedOf(pieces[0], L" ");
    // Only the field's name is lowered, so key has to be passed in lower case.
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towlower(c));
    if (name != key)
        return false;
    value = trimmedOf(pieces[1], L" ");
    return true;
}

// Each group of three bytes becomes four characters, with '=' for the missing ones. The two bytes
// of "Ma" give v = 0x4D6100, whose six-bit parts 19, 22 and 4 make "TWE" and the missing third
// byte adds "=".
std::string base64(const unsigned char* data, size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; i += 3)
    {
        unsigned v = data[i] << 16;
        if (i + 1 < length)
            v |= data[i + 1] << 8;
        if (i + 2 < length)
            v |= data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < length ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < length ? alphabet[v & 63] : '=';
    }
    return out;
}

// Reserves four units for each wide character. The size passed leaves out the last, zero-filled
// element, which keeps the text terminated.
TString toT(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

// t must not be null, as its length is measured first.
std::wstring fromT(const TChar* t)
{
    std::vector<wchar_t> out(std::char_traits<TChar>::length(t) + 1);
    qxTChar_towcs(out.data(), t, out.size() - 1);
    return out.data();
}

/* A whole download: 200, or another 2xx that carries the whole body. 204 and 205 carry
   none, 206 only a part. */
bool goodStatus(const std::wstring& status)
{
    if (status == L"200")
        return true;
    // HttpClient::send can return true without any response; the status is then empty and must not
    // count as a download.
    if (status.empty() || !std::iswdigit(status[0]))
        return false;
    long code = std::wcstol(status.c_str(), nullptr, 10);
    return code >= 200 && code <= 299 && code != 204 && code != 205 && code != 206;
}

} // namespace

DisciplineUpdateManager* DisciplineUpdateManager::instance()
{
    if (!s_instance)
        s_instance = new DisciplineUpdateManager;
    return s_instance;
}

// The proxy settings, the catalogue and the choices go with the manager; the next instance()
// starts from the defaults.
void DisciplineUpdateManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// Parses into a local and assigns it only at the end, so a refused text leaves cleared settings
// and never half of them. "host1:8080;username=u1;password=p1" gives host1, port 8080, u1 and p1
// with both flags set.
bool DisciplineUpdateManager::setProxy(const std::wstring& text)
{
    proxy = ProxySettings();
    std::vector<std::wstring> fields = splitAt(text, L';');
    if (fields.empty() || fields.size() > 3)
        return false;
    std::vector<std::wstring> hostPort = splitAt(fields[0], L':');
    if (hostPort.empty() || hostPort.size() > 2)
        return false;
    ProxySettings parsed;
    parsed.host = hostPort[0];
    if (hostPort.size() == 2)
        parsed.port = hostPort[1];
    if (fields.size() >= 2)
    {
        // The user name must be the second field and the password the third; a user name alone is
        // enough to set the credentials, with an empty password.
        if (!keyValue(fields[1], L"username", parsed.user))
            return false;
        parsed.credentialsSet = true;
    }
    if (fields.size() == 3 && !keyValue(fields[2], L"password", parsed.password))
        return false;
    parsed.proxySet = true;
    proxy = parsed;
    return true;
}

// False with an empty errorText means that send itself failed. A bad or missing status and a file
// that cannot be saved each leave a text.
bool DisciplineUpdateManager::download(const std::wstring& url, const std::wstring& targetFile,
                                       std::wstring& errorText)
{
    errorText.clear();
    HttpClient client(url);
    client.setLimits(downloadDeadlineMs, downloadMaxBytes);
    static const char body[] = "applicationname=quillmarsh";
    // Leaves out the terminating zero: 26 bytes, the same number the Content-Length header states.
    const unsigned    bodyLength = sizeof body - 1;
    client.setBody(body, bodyLength);

    std::wstring headers = L"Content-Length: " + std::to_wstring(bodyLength) +
                           L"\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    if (proxy.proxySet && proxy.credentialsSet)
    {
        std::wstring credential = proxy.user + L":" + proxy.password;
        char         utf8[512] = "";
        if (credential.size() > CREDENTIAL_MAX)
            MessageBoxW(nullptr, L"Input string too long for multi byte converion.", L"Error", MB_OK | MB_ICONERROR);
        else
            qxMSWChar_toUTF8(utf8, sizeof utf8, credential.c_str());
        std::string encoded = base64(reinterpret_cast<const unsigned char*>(utf8), std::strlen(utf8));
        headers += L"Proxy-Authorization: Basic " + std::wstring(encoded.begin(), encoded.end()) + L"\r\n";
        /* the encoded credential is as good as the password */
        std::memset(utf8, 0, sizeof utf8);
    }
    client.setExtraHeaders(headers);
    if (proxy.proxySet)
        client.setProxy(proxy.host + L":" + proxy.port);

    // Redirects are turned off, so a 302 comes back as the status and is refused by goodStatus
    // instead of being followed.
    if (!client.send(L"GET", true))
        return false;
    std::wstring status = client.statusCode();
    if (goodStatus(status))
    {
        if (client.saveBodyToFile(targetFile))
            return true;
        errorText = L"ERROR: Cannot save content to file. Please check that the destination path is correct:\n '" +
                    targetFile + L"'";
        return false;
    }
    errorText = L"WARNING: The Discipline Update Manager cannot complete the requested update.\nStatus code : '" +
                status + L"'.";
    if (errorText.size() > 255)
        errorText.resize(255);
    return false;
}

// Derives the folder from the cache folder: "C:/Data/Cache/P/" with release 2 and major 5 becomes
// "C:/Data/Temp/P/2.5/". out is emptied first, so each later failure leaves an empty text.
bool disciplines_getTempDir(wchar_t* out)
{
    if (!out)
        return false;
    out[0] = 0;
    TChar value[MAXFILELENGTH] = {};
    if (qxConfig_getExpandedWithDefault(value, TEXT("QUILLMARSH_CACHE_DIR"),
                                        TEXT("$(APPDATA)/Olvenna Software/Quillmarsh Client/Cache/$(QUILLMARSH_CURRENT_CAD_PLATFORM)/"),
                                        nullptr, 0, false, false, false, MAXFILELENGTH - 1) != QX_SUCCESS ||
        !value[0])
        return false;
    std::wstring folder = fromT(value);
    if (folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    wchar_t version[32];
    std::swprintf(version, 32, L"%d.%d/", gSettings.appVersion.release, gSettings.appVersion.major);
    folder += version;
    /* the first cache folder of the path becomes the temporary one */
    size_t cache = std::wstring::npos;
    // A separator is required on both sides and the case must match, so "/CacheOld/" is passed
    // over. Without a match the function fails rather than hand out the cache folder itself.
    for (size_t i = 0; i + 7 <= folder.size(); ++i)
        if ((folder[i] == L'/' || folder[i] == L'\\') && folder.compare(i + 1, 5, L"Cache") == 0 &&
            (folder[i + 6] == L'/' || folder[i + 6] == L'\\'))
        {
            cache = i;
            break;
        }
    if (cache == std::wstring::npos)
        return false;
    folder.replace(cache, 7, L"/Temp/");
    // Checked before the folder is created and copied: wcscpy has no bound of its own.
    if (folder.size() > TEMP_DIR_MAX)
        return false;
    if (qxFile_ensurePathExists(toT(folder).c_str(), true) != QX_SUCCESS)
        return false;
    std::wcscpy(out, folder.c_str());
    return true;
}

unsigned long disciplines_updateWorker(void*)
{
    UpdateDownloadState& state = disciplines_updateDownload;
    std::wstring         url = state.url;
    std::wstring         targetFile = state.targetFile;
    std::wstring         errorText;
    /* the list is small: its download ends well inside the time unload waits for it */
    DisciplineUpdateManager* manager = DisciplineUpdateManager::instance();
    // Zero means no limit to HttpClient, so it is lowered as well. The default 300000 becomes
    // 15000 for this one download and is put back afterwards.
    unsigned                 deadline = manager->downloadDeadlineMs;
    if (!deadline || deadline > UPDATE_LIST_DEADLINE_MS)
        manager->downloadDeadlineMs = UPDATE_LIST_DEADLINE_MS;
    bool downloaded = manager->download(url, targetFile, errorText);
    manager->downloadDeadlineMs = deadline;
    if (downloaded)
        InterlockedExchange(&state.succeeded, 1);
    // Must stay the last access to the state. The release pairs with the acquire in the poll, so
    // whoever sees done also sees succeeded, and from here on a new start may overwrite the
    // fields.
    state.done.store(true, std::memory_order_release);
    return 0;
}

void disciplines_updatePollTimer(void*, int timerHandle)
{
    UpdateDownloadState& state = disciplines_updateDownload;
    if (!state.done.load(std::memory_order_acquire))
    {
        // At the 50th poll only the timer stops. The worker may still be inside its download, so
        // the manager is not deleted here.
        if (InterlockedIncrement(&state.polls) >= UPDATE_MAX_POLLS)
        {
            mdlSystem_cancelTimer(timerHandle);
            state.timerId = 0;
        }
        return;
    }
    // Cancelled before the dialog opens, so that no further tick can open a second one.
    mdlSystem_cancelTimer(timerHandle);
    state.timerId = 0;
    if (state.succeeded)
        disciplines_showUpdateDialog(state.targetFile);
    else
        DisciplineUpdateManager::destroyInstance();
}

static DWORD updateWorkerThread(void* parameter)
{
    return static_cast<DWORD>(disciplines_updateWorker(parameter));
}

bool disciplines_updateHttpStart(const wchar_t* url, const wchar_t* proxy)
{
    UpdateDownloadState& state = disciplines_updateDownload;
    /* one worker per load: a second start while it runs would share its state */
    if (!state.done)
        return false;
    wchar_t folder[TEMP_DIR_MAX + 1];
    if (!disciplines_getTempDir(folder))
        return false;
    std::wstring targetFile = std::wstring(folder) + L"available.xml";
    std::wstring urlText = trimmedOf(url ? url : L"", L" \"");
    std::wstring proxyText = trimmedOf(proxy ? proxy : L"", L" \"");
    if (!proxyText.empty() && !DisciplineUpdateManager::instance()->setProxy(proxyText))
    {
        qxDialogMsgBox_promptOKCancel(nullptr, nullptr, L"Invalid proxy string", nullptr, nullptr, nullptr, -1302);
        return false;
    }
    // The handle of the previous worker stays open until the next start; done has shown that this
    // worker is finished with the state.
    if (state.worker)
        CloseHandle(state.worker);
    state.url = urlText;
    state.targetFile = targetFile;
    state.timerId = 0;
    state.worker = nullptr;
    state.succeeded = 0;
    state.polls = 0;
    int timer = 0;
    // The timer comes before the thread: without it nobody would notice the end of the download,
    // so no worker is started.
    if (mdlSystem_setTimerFunction(&timer, UPDATE_POLL_PERIOD, disciplines_updatePollTimer, nullptr, true) != SUCCESS)
        return false;
    state.timerId = timer;
    // Cleared before CreateThread; cleared after it, the flag could wipe out the true of a worker
    // that had already finished.
    state.done = false;
    state.worker = CreateThread(nullptr, 0, updateWorkerThread, nullptr, 0, nullptr);
    if (!state.worker)
    {
        // No worker will set done now, and left clear it would refuse every later start.
        state.done = true;
        mdlSystem_cancelTimer(timer);
        state.timerId = 0;
        return false;
    }
    return true;
}
