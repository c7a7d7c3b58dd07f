/*
 * Passes selection requests on to the host along two routes: file positions go to the mdlSelect
 * calls, element refs to the SelectionSetManager.
 */
#include "mdlSelect.h"
#include "qxSelect.h"

int qxSelect_addElement(unsigned filePos, DgnModelRefP model, bool display)
{
    return mdlSelect_addElement(filePos, model, display);
}

int qxSelect_removeElement(unsigned filePos, DgnModelRefP model, bool display)
{
    return mdlSelect_removeElement(filePos, model, display);
}

bool qxSelect_isElementSelected(unsigned filePos, DgnModelRefP model)
{
    return mdlSelect_isElementSelected(filePos, model);
}

int qxSelect_addByElementRef(ElementRefP ref, DgnModelRefP model, bool)
{
    return SelectionSetManager::GetManager().AddElement(ref, model);
}

int qxSelect_removeByElementRef(ElementRefP ref, DgnModelRefP model, bool)
{
    return SelectionSetManager::GetManager().RemoveElement(ref, model);
}

bool qxSelect_isSelectedByElementRef(ElementRefP ref, DgnModelRefP)
{
    // IsSelected is asked only after IsActive has answered true, so an inactive set reports false.
    SelectionSetManager& manager = SelectionSetManager::GetManager();
    return manager.IsActive() && manager.IsSelected(ref);
}

int qxSelect_setElements(unsigned positions[], DgnModelRefP models[], int count, bool add)
{
    if (!positions || !models || count <= 0)
        return QX_ERROR;
    // The host's status for each element is dropped, so QX_SUCCESS tells only that the arguments
    // passed the test above.
    for (int i = 0; i < count; ++i)
    {
        if (add)
            mdlSelect_addElement(positions[i], models[i], false);
        else
            mdlSelect_removeElement(positions[i], models[i], false);
    }
    return QX_SUCCESS;
}
