#include "draftChooseCell.h"
#include "mainSettings.h"
#include "mdlHeap.h"

/* one slot per cell of the list the images were made for */
static DraftCellImage* s_images;
static int             s_imageSlots;

int draftChooseCell_setImage(int cell, UInt8* rgb, const Point2d* size)
{
    if (!rgb || !size || size->x <= 0 || size->y <= 0)
        return QX_ERROR;
    if (!s_images)
    {
        int cells = gSettings.dialog.draft.chooseCell.iNumCells;
        if (cells <= 0)
            return QX_ERROR;
        s_images = static_cast<DraftCellImage*>(dlmSystem_mdlCalloc(size_t(cells), sizeof *s_images));
        if (!s_images)
            return QX_ERROR;
        s_imageSlots = cells;
    }
    if (cell < 0 || cell >= s_imageSlots)
        return QX_ERROR;
    DraftCellImage& slot = s_images[cell];
    if (slot.rgb != rgb)
        dlmSystem_mdlFree(slot.rgb);
    slot.rgb = rgb;
    slot.size = *size;
    return QX_SUCCESS;
}

const DraftCellImage* draftChooseCell_getImage(int cell)
{
    if (!s_images || cell < 0 || cell >= s_imageSlots || !s_images[cell].rgb)
        return nullptr;
    return &s_images[cell];
}

void draftChooseCell_freeAllImages()
{
    if (!s_images)
        return;
    for (int i = 0; i < s_imageSlots; ++i)
        dlmSystem_mdlFree(s_images[i].rgb);
    dlmSystem_mdlFree(s_images);
    s_images = nullptr;
    s_imageSlots = 0;
}
