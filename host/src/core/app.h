/* A loaded application. */
#pragma once
#include <string>
#include "mdlTypes.h"

struct MdlDesc
{
    std::string   path;       /* the shared library */
    std::wstring  taskId;     /* its file name without folder and extension */
    void*         handle = nullptr;
    VersionNumber version{};  /* from the library's exported "mdlAppVersion", when it has one */
};
