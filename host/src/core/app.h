/* A loaded application. */
#pragma once
#include <map>
#include <string>
#include "mdlTypes.h"

struct MdlResourceTable;
typedef void (*PFDialogHook)(void* message);

struct MdlDesc
{
    std::string   path;       /* the shared library; empty for an attached application */
    std::wstring  taskId;     /* its file name without folder and extension */
    void*         handle = nullptr;
    VersionNumber version{};  /* from the library's exported "mdlAppVersion", when it has one */
    const MdlResourceTable* resources = nullptr;   /* its exported resource table */
    std::map<long, PFDialogHook> hooks;            /* published dialog hooks by id */
    bool          loaded = true;                   /* false once unloaded */
};
