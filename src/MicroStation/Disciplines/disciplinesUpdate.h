/* The download of disciplines: the update manager (one per process), its proxy settings,
   the download every discipline download uses, and the worker thread of the add-in's own
   that fetches the list of available disciplines while a host timer polls for its end. */
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>
#include "winBase.h"

struct UpdateDownloadState
{
    std::wstring      url;        /* the endpoint, trimmed */
    std::wstring      targetFile; /* the temporary folder and "available.xml" */
    int               timerId;    /* the poll timer, 0: none */
    HANDLE            worker;     /* the worker thread, or null */
    std::atomic<bool> done;       /* clear only while the worker runs */
    volatile LONG     succeeded;  /* set by interlocked exchange before done */
    volatile LONG     polls;      /* polls that found the worker running */
};

extern UpdateDownloadState disciplines_updateDownload;

/* One discipline as "available.xml" lists it or as it is installed. */
struct DisciplinePackage
{
    std::wstring name;
    std::wstring description;
    std::wstring version;
    std::wstring company;
    std::wstring url;
    bool         modified = false;
    long long    crc      = 0;
};

struct DisciplineChoice
{
    std::wstring name;
    std::wstring version;
};

struct ProxySettings
{
    bool         proxySet       = false;
    bool         credentialsSet = false;
    std::wstring host;
    std::wstring port;
    std::wstring user;
    std::wstring password;
};

class DisciplineUpdateManager
{
public:
    /* Get-or-create; destroyInstance deletes it and clears the pointer. */
    static DisciplineUpdateManager* instance();
    static void                     destroyInstance();

    /* "host[:port][;username=user[;password=password]]"; false (settings cleared) when invalid. */
    bool setProxy(const std::wstring& text);
    /* One HTTP download into targetFile; errorText tells a failure that has a status. */
    bool download(const std::wstring& url, const std::wstring& targetFile, std::wstring& errorText);

    std::multimap<std::wstring, DisciplinePackage> available;
    std::vector<DisciplineChoice>                  chosen;
    ProxySettings                                  proxy;
    /* bounds of every download (HttpClient::setLimits) */
    unsigned downloadDeadlineMs = 300000;
    unsigned downloadMaxBytes   = 512u << 20;

private:
    DisciplineUpdateManager()  = default;
    ~DisciplineUpdateManager() = default;
    static DisciplineUpdateManager* s_instance;

    /* ---- the catalogue and the Update Disciplines dialog (disciplineCatalogue.h,
       disciplineInstall.h) ---- */
public:
    bool                                    readAvailable(const std::wstring& file);
    std::vector<DisciplinePackage>          readInstalled();
    std::vector<struct DisciplineUpdateRow> buildUpdateRows();
    std::vector<struct DisciplineUpdateRow> chosenPackages();
    std::wstring                            readTableFileCrc(const std::wstring& file);
    void                                    fillListBox(struct RawItemHdr* listBox);
    void                                    updateListIcons(struct RawItemHdr* listBox);
    bool                                    takeChoice(struct RawItemHdr* listBox, std::wstring& errorText);
    /* ---- end of the catalogue and dialog block ---- */
};

/* Starts the download of the list of disciplines from url through proxy (may be empty):
   true when the worker runs. */
bool disciplines_updateHttpStart(const wchar_t* url, const wchar_t* proxy);
/* The client's temporary folder (at most 256 characters, '/'-separated, trailing '/'),
   created when missing; false when it cannot be built. */
bool disciplines_getTempDir(wchar_t* out);
unsigned long disciplines_updateWorker(void* parameter);
void          disciplines_updatePollTimer(void* arg, int timerHandle);
