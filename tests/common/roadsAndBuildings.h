// The two small feature tables of the end-to-end drawing and the example standard:
// ROADS (a Kerbs group of two kerb lines, and a centre line) and BUILDINGS (a door cell
// and a label text), on the levels KERB, CL, DOORS and TEXT.
#pragma once
#include <cstring>
#include "forestFixture.h"
#include "DgnPlatform.h"
#include "featureKeyinBuild.h"
#include "featureRecord.h"

namespace roadsandbuildings {

using foresttest::Feature;
using foresttest::Forest;

// a line feature on the level; a negative colour or weight, or a null style, is not checked
inline Feature* linear(Feature* parent, const char* name, const char* level, int colour, int weight,
                       const char* style)
{
    Feature* n = Forest::add(parent, name);
    QXLIB_SYMBOLOGYDIALOG& d = n->dialog;
    d.required.iElementType = LINE_ELM;
    d.checks.iElmTypes[LINE_ELM] = 1;
    d.checks.iLevel = 1;
    std::strcpy(d.required.cLevelNameA, level);
    if (colour >= 0)
    {
        d.checks.iColour = 1;
        d.required.iColour = UInt32(colour);
    }
    if (weight >= 0)
    {
        d.checks.iWeight = 1;
        d.required.iWeight = UInt32(weight);
    }
    if (style)
    {
        d.checks.iStyle = 1;
        std::strcpy(d.required.cLineStyleA, style);
    }
    return n;
}

// both tables appended to the forest, ids renumbered, each key-in text built from its
// settings as the editor keeps it
inline void build(Forest& f)
{
    Feature* roads = f.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    linear(kerbs, "Kerb", "KERB", 3, 2, nullptr);
    linear(kerbs, "Kerb Dashed", "KERB", 3, 2, "2");
    linear(roads, "Centre Line", "CL", -1, -1, nullptr);

    Feature* buildings = f.table("BUILDINGS");
    QXLIB_SYMBOLOGYDIALOG& door = Forest::add(buildings, "Door", 0, QXFEATURE_TYPE_Cell)->dialog;
    door.required.iElementType = CELL_HEADER_ELM;
    door.required.iGraphicCell = 1;
    door.checks.iElmTypes[CELL_HEADER_ELM] = 1;
    door.checks.iCellName = 1;
    std::strcpy(door.required.cCellNameA, "DOOR*");
    door.checks.iLevel = 1;
    std::strcpy(door.required.cLevelNameA, "DOORS");
    QXLIB_SYMBOLOGYDIALOG& label = Forest::add(buildings, "Label", 0, QXFEATURE_TYPE_Text)->dialog;
    label.required.iElementType = TEXT_ELM;
    label.checks.iElmTypes[TEXT_ELM] = 1;
    label.checks.iLevel = 1;
    std::strcpy(label.required.cLevelNameA, "TEXT");
    label.checks.iTextStyle = 1;
    std::strcpy(label.required.cTextStyleA, "STD");
    label.required.iTextStyleDifferences = 0;
    f.renumber();
    featureTable_modifyFeatureList(f.head, [](Feature* node, void*) {
        if (!feature_isGroup(node))
            featureKeyin_getKeyinFromDialog(&node->dialog, node->dialog.cKeyinA);
        return 0;
    }, nullptr);
}

} // namespace roadsandbuildings
