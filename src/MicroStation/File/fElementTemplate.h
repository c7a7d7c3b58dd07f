/* The element templates of a DGN library imported as groups and features: the template
   tree's groups become groups, each template a feature requiring the template's symbology.
   The command body fElementTemplate_importDgnLib is declared with the other imports in
   fileImportReaders.h; in the V8i builds it does nothing and returns 0. */
#pragma once
#include "fileImportReaders.h"
#include "mdlElementTemplate.h"
#include "qxFeature.h"

/* Adds the editor's working feature, cleared and named after the group node, as a group
   under the parent feature (whose table is marked modified, and which is opened when it is
   a group), with the next id of the import's counter. That id; -1 without the right to edit
   features, for a negative parent id or a parent that does not exist. */
int fElementTemplate_addGroupFeature(int parentId, ElementTemplateNodeCP node);

/* Reads the template into the editor's working feature and adds it under the parent group
   (no flags, the counter's next id), or after a parent that is no group (with the parent's
   auto-named flag only). model is the library's, for its fonts, line styles and units.
   Always -1. */
int fElementTemplate_addTemplateFeature(int parentId, ElementTemplateNodeCP node, DgnModelRefP model);

/* The template's settings from cleared ones: its name, the symbology of its default
   instance (entry 0 the value, further entries the ranges) and the feature type the first
   of fill, cell, text, dimension and pattern parameters decides (Any Element without
   them). Fonts, line styles and units are those of the library that the last call of
   fElementTemplate_addTemplateFeature named, else of the active model. Returns 1. */
int fElementTemplate_readTemplate(QXLIB_SYMBOLOGYDIALOG* settings, ElementTemplateNodeCP node);
