/* Tool services the whole add-in calls: the tolerance of size comparisons, the permission
   to edit features and the drawing scale in use. */
#include "toolsServices.h"
#include "fteDialog.h"
#include "users.h"
#include "mainSettings.h"
#include "qxDgnFile.h"

double tools_getErrorScale(DgnModelRefP model)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    if (c.dMaxErrorScale > 0)
        return c.dMaxErrorScale;
    if (c.dMinMuErrorScale > 0 && c.dMaxErrorUors > qxDgnFile_getUorsByModelRef(model) * c.dMinMuErrorScale)
        return c.dMinMuErrorScale;
    return 0.0;
}

double toolsDrawingScale_getEffective()
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    return ds.UseScale ? ds.ActiveScale : 1.0;
}

bool tools_allowFeatureEdit()
{
    return (gSettings.currentUser.iRights & USERS_RIGHT_EditStandard) && !gSettings.dialog.ftm.biOpenReadOnly &&
           !fteDialog_openedReadOnly(nullptr);
}
