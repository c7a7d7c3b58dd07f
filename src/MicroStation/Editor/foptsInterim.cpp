/* Stand-in until the editor's option dialogs exist: no feature options dialog is open. */
#include "fteDialog.h"

MSDialog* fteDialog_getFeatureOptions()
{
    return nullptr;
}
