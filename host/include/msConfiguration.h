/* The host's configuration and workspace managers. */
#pragma once
#include "mdlSystem.h"

struct IConfigVariableIteratorDelegate
{
    virtual ~IConfigVariableIteratorDelegate() = default;
    virtual void EachConfigVariable(const MSWChar* name, const MSWChar* value,
                                    ConfigurationVariableLevel level, bool locked) = 0;
};

struct ConfigurationManager
{
    /* Calls the delegate once per defined variable, in name order, with the definition in effect. */
    static void IterateThroughVariables(IConfigVariableIteratorDelegate* delegate);
};

class MSWorkSpaceManager
{
public:
    static MSWorkSpaceManager& GetManager();
    WString GetActiveWorkSpaceName() const;   /* _USTN_WORKSPACENAME */
    WString GetActiveWorkSetName() const;     /* _USTN_WORKSETNAME */
};
