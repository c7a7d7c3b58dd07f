/* The cell selector of the Drafting menu. */
#pragma once

/* Frees the selector's preview images. */
void draftChooseCell_freeAllImages();
