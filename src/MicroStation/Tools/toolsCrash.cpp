/*
 * Sends a crash report by mail, made of a short text about the machine and a temporary listing of
 * configuration variables. tools_generateCrashReportEmail drives it: it writes the listing, builds
 * and shows the text, passes both to the mail interface and removes the temporary file. During the
 * listing each variable reaches toolsCrash_listing, which drops names with a secret part and cuts
 * user and password out of URLs before the base class gets the value. No state is kept between
 * calls.
 */
#include <string>
#include "toolsCrash.h"
#include "mdlDialog.h"
#include "mdlNativeWindow.h"
#include "msConfiguration.h"
#include "ovMAPI.h"
#include "qxConfig.h"
#include "qxConfigFile.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileTemp.h"
#include "qxMSWChar.h"
#include "qxStringMatchWildcards.h"
#include "qxSystem.h"
#include "qxTChar.h"

namespace {

const size_t kCrashBodyMax = 2047;
const size_t kCrashVariableMax = 255;

const MSWChar* const kCrashIntro =
    L"A new email will be created with the crash report data included will opened using the 'sendto' MAPI "
    L"protocol.\nIf your current email software does not support this directive, you will need to send an email "
    L"manually and include the details as shown below using copy/paste. This info helps us to improve "
    L"Quillmarsh:\n\n";

/* The listing of the report: the ordinary variable listing, less what must not leave the machine. */
class toolsCrash_listing : public qxConfig_iterateClass
{
public:
    using qxConfig_iterateClass::qxConfig_iterateClass;
    void EachConfigVariable(const MSWChar* name, const MSWChar* value, ConfigurationVariableLevel level,
                            bool locked) override
    {
        if (!name || toolsCrash_isSecretName(name))
            return;
        // A null value is passed on as null, since the URL step would turn it into an empty
        // string.
        if (!value)
        {
            qxConfig_iterateClass::EachConfigVariable(name, value, level, locked);
            return;
        }
        std::wstring clean = toolsCrash_withoutUrlCredentials(value);
        qxConfig_iterateClass::EachConfigVariable(name, clean.c_str(), level, locked);
    }
};

/* The host variable, at most 255 characters; empty when undefined. */
std::wstring toolsCrash_variable(const WChar* name)
{
    /* the report shows the first 255 characters of a longer value */
    WChar     value[kCrashVariableMax + 1] = L"";
    // The buffer has one character more than the limit, for the terminator. A cut value is
    // accepted like a complete one; any other failure gives an empty string, so the report line
    // keeps its label.
    const int status = qxConfig_getStringW(name, value, kCrashVariableMax);
    if (status != QX_SUCCESS && status != QXCONFIG_VALUE_CUT)
        return std::wstring();
    return value;
}

std::wstring toolsCrash_body(const WChar* reason)
{
    char computer[256] = "";
    qxSystem_getComputerName(computer);
    MSWChar computerW[256] = L"";
    qxMSWChar_fromMonoN(computerW, computer, 256);
    std::wstring body = L"Computer=" + std::wstring(computerW) + L"\r\n";
    body += L"CAD Platform=" + toolsCrash_variable(L"_ENGINENAME") + L"\r\n";
    body += L"Platform Version=" + toolsCrash_variable(L"_USTN_PRODUCT_FULLMARKETINGNAME") + L"\r\n";
    body += L"Operating System=" + toolsCrash_variable(L"OS") + L"\r\n";
    if (reason)
        body += L"Reason=" + std::wstring(reason) + L"\r\n";
    // The reason is appended last, so an overlong one loses its own tail while the machine lines
    // before it stay whole.
    if (body.size() > kCrashBodyMax)
        body.resize(kCrashBodyMax);
    return body;
}

/* The 8-bit form the mail interface takes. */
std::string toolsCrash_mono(const std::wstring& text)
{
    // Room for four bytes per character plus the terminator; the string is then shortened to the
    // length actually written.
    std::string out(text.size() * 4 + 1, '\0');
    qxMSWChar_toMonoN(out.data(), text.c_str(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool toolsCrash_writeListing(const TChar* path)
{
    FILE* output = qxFile_fopen(path, TEXT("w"));
    if (!output)
        return false;
    toolsCrash_listing listing(L"[QUILLMARSH_*,_QUILLMARSH_*]", nullptr, QXSTRING_WILDCARD_Extended, false, false,
                               false, true, output);
    ConfigurationManager::IterateThroughVariables(&listing);
    // Buffered output may fail only when it is flushed, so the result of closing decides whether
    // the listing counts as written.
    return qxFile_fclose(output) == 0;
}

} // namespace

// Compares whole parts between underscores, not substrings: QUILLMARSH_DB_PWD is split into
// QUILLMARSH, DB and PWD and matches on the last, while MONKEY does not match KEY. Empty parts, as
// before a leading underscore, are skipped.
bool toolsCrash_isSecretName(const MSWChar* name)
{
    static const MSWChar* const kSecretParts[] = {L"PASSWORD", L"PASSWD", L"PWD",   L"PASS",       L"SECRET",
                                                  L"TOKEN",    L"KEY",    L"APIKEY", L"CREDENTIAL", L"CREDENTIALS"};
    if (!name)
        return false;
    std::wstring_view rest(name);
    for (;;)
    {
        size_t end = rest.find(L'_');
        std::wstring part(rest.substr(0, end));
        for (const MSWChar* secret : kSecretParts)
            if (!part.empty() && qxMSWChar_cmpi(part.c_str(), secret) == 0)
                return true;
        if (end == std::wstring_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}

std::wstring toolsCrash_withoutUrlCredentials(const MSWChar* value)
{
    std::wstring text(value ? value : L"");
    size_t from = 0;
    for (size_t scheme; (scheme = text.find(L"://", from)) != std::wstring::npos;)
    {
        size_t authority = scheme + 3;
        size_t authorityEnd = text.find_first_of(L"/?#; \t\"'", authority);
        if (authorityEnd == std::wstring::npos)
            authorityEnd = text.size();
        size_t at = text.rfind(L'@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::wstring::npos && at >= authority && at < authorityEnd &&
            text.find(L':', authority) < at)
        {
            text.erase(authority, at + 1 - authority);
            // The end moves back by the erased length, here from 19 to 11, so the search for a
            // further URL in the same value resumes right after this host.
            authorityEnd -= at + 1 - authority;
        }
        from = authorityEnd;
    }
    return text;
}

void tools_generateCrashReportEmail(const WChar* reason)
{
    TChar path[MAXFILELENGTH] = TEXT("");
    bool listed = qxFile_getTemporaryFilename(path, nullptr, TEXT("cfg")) == QX_SUCCESS;
    // Without a listing no mail is sent, but the text is still shown. The removal at the end
    // depends on path instead of listed, so a half-written file is removed too.
    if (listed && !toolsCrash_writeListing(path))
        listed = false;

    std::wstring body = toolsCrash_body(reason);
    qxDialog_openMessageBox(MSGBOX_OK_120, (kCrashIntro + body).c_str(), MSGBOX_ICON_INFORMATION);

    char pathA[MAXFILELENGTH] = "";
    if (path[0])
        qxTChar_tombs(pathA, path, MAXFILELENGTH - 1);
    /* the mail system's answer is not reported: the body was shown above */
    if (listed)
        ovMAPI_sendFileToMailRecipient(static_cast<HWND>(mdlNativeWindow_getMainHandle(0)), pathA,
                                       "Quillmarsh crash report", toolsCrash_mono(body).c_str());
    /* the outbox keeps its own copy of the listing */
    if (path[0])
        qxFile_remove(path, 0, false, nullptr, nullptr);
}
