/*
 * Converts colours of a model between raw, RGB and element form, and between element colours and
 * the values behind the rows of a colour combo. The plain conversions check their pointers and
 * pass the host's answer on. The two combo conversions run in opposite directions and depend on
 * the same row text: one writes an RGB as "(r,g,b)" to find its row, the other parses that text
 * back into an RGB. Both first need a model whose design file has a colour map. Nothing is kept
 * between calls.
 */
#include <cwchar>
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlView.h"
#include "qxColour.h"

int qxColour_rgbColourFromRaw(RgbColorDef* rgb, UInt32 rawColour, DgnModelRefP model)
{
    if (!rgb)
        return QX_ERROR;
    return mdlColor_rgbColorFromRawColor(rgb, rawColour, model);
}

int qxColour_rgbColourToRaw(UInt32* rawColour, const RgbColorDef* rgb, DgnModelRefP model)
{
    if (!rawColour || !rgb)
        return QX_ERROR;
    return mdlColor_rawColorFromRGBColor(rawColour, rgb, model);
}

const MSColorDescr* qxColour_getCurrentBackgroundCD()
{
    for (int view = 0; view < 8; ++view)
        if (mdlView_isActive(view))
        {
            if (const MSColorDescr* background = mdlView_getColorDescr(view, VIEWCOLOR_BACKGROUND))
                return background;
            // The search ends at the first active view even when it has no background descriptor;
            // later views are not tried and the host's default serves.
            break;
        }
    return mdlColorDescr_getDefaultBackground();
}

int qxColour_rgbToElementColour(unsigned* colour, const RgbColorDef* rgb, DgnModelRefP model)
{
    if (!colour || !rgb || !model)
        return QX_ERROR;
    Int32 made = mdlColor_elementColorFromRGB(rgb, model);
    // -256 is the host's answer for no colour; the output stays unwritten then.
    if (made == -256)
        return QX_ERROR;
    *colour = unsigned(made);
    return QX_SUCCESS;
}

/* A colour combo can only be read through the model's colour map. */
static bool hasColourMap(RawItemHdr* combo, DgnModelRefP model)
{
    return combo && model && mdlModelRef_getDgnFile(model) && mdlColor_hasColorMap(model);
}

// These values mean the same in an element and in the combo, so they pass through without a
// search.
static bool isOwnComboValue(unsigned colour)
{
    return colour < 256 || colour == QXCOLOUR_COMBO_BYLEVEL || colour == QXCOLOUR_COMBO_BYCELL;
}

/* An element colour as RGB: a colour that is no true colour is shown by its map entry. */
static bool decodeColour(RgbColorDef* rgb, unsigned colour, DgnModelRefP model)
{
    bool isTrueColour = false;
    if (mdlColor_extractColorInfo(rgb, &isTrueColour, nullptr, nullptr, colour, model) != SUCCESS)
        return false;
    // Without this step an index would be shown by whatever the host extracted; the limit of 256
    // also keeps the subscript inside map.
    if (!isTrueColour && colour < 256)
    {
        RgbColorDef map[256];
        if (mdlColor_getColorTable(map, model) != SUCCESS)
            return false;
        *rgb = map[colour];
    }
    return true;
}

int qxColour_elementColourToComboValue(unsigned* value, RgbColorDef* rgb, unsigned colour, RawItemHdr* combo,
                                       DgnModelRefP model)
{
    if (!hasColourMap(combo, model))
        return QX_ERROR;
    // This path needs value and leaves rgb unwritten; in the row search below either output may be
    // null.
    if (isOwnComboValue(colour))
    {
        if (!value)
            return QX_ERROR;
        *value = colour;
        return QX_SUCCESS;
    }
    RgbColorDef found{};
    ListModel* list = mdlDialog_comboBoxGetListModelP(combo);
    if (!list || !decodeColour(&found, colour, model))
        return QX_ERROR;
    // The text has to match the row's form exactly, without blanks. The longest, "(255,255,255)",
    // takes 13 characters and a terminator.
    wchar_t text[32];
    swprintf(text, 32, L"(%d,%d,%d)", found.red, found.green, found.blue);
    MSValueDescr key{};
    key.formatType = FMT_WSTRING;
    key.value.wStr = text;
    int row = 0, column = 0;
    if (mdlListModel_search(&row, &column, list, &key, 0, -1) != SUCCESS)
        return QX_ERROR;
    long rowValue = 0;
    mdlListCell_getLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0), &rowValue);
    if (value)
        *value = unsigned(rowValue);
    if (rgb)
        *rgb = found;
    return QX_SUCCESS;
}

/* The value held in the first cell of a row; 0 when it holds none. */
static unsigned rowValue(ListModel* list, int row)
{
    long value = 0;
    if (mdlListCell_getLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0), &value) != SUCCESS)
        return 0;
    // The cast restores the special values from a signed cell: -1 becomes 0xFFFFFFFF (ByLevel), -2
    // becomes 0xFFFFFFFE (ByCell).
    return unsigned(value);
}

/* "(r,g,b)": the numbers after "(", after the first comma and after the second. */
static bool rgbFromRowText(RgbColorDef* rgb, const MSWChar* text)
{
    size_t length = text ? wcslen(text) : 0;
    if (length < 2 || text[0] != L'(' || text[length - 1] != L')')
        return false;
    // For "(10,20,30)" the numbers are read from "10,20,30)", "20,30)" and "30)"; wcstol stops at
    // the comma or bracket.
    const MSWChar* first = wcschr(text, L',');
    const MSWChar* second = first ? wcschr(first + 1, L',') : nullptr;
    if (!second)
        return false;
    *rgb = {UInt8(wcstol(text + 1, nullptr, 10)), UInt8(wcstol(first + 1, nullptr, 10)),
            UInt8(wcstol(second + 1, nullptr, 10))};
    return true;
}

int qxColour_comboValueToElementColour(unsigned* colour, RgbColorDef* rgb, RawItemHdr* combo, unsigned levelId,
                                       DgnModelRefP model)
{
    if (!hasColourMap(combo, model))
        return QX_ERROR;
    ListModel* list = mdlDialog_comboBoxGetListModelP(combo);
    int current = mdlDialog_comboBoxGetIndex(combo);
    unsigned value = list && current >= 0 ? rowValue(list, current) : 0;
    // An output that was not asked for counts as done, so it cannot turn the result into an error.
    bool colourDone = !colour, rgbDone = !rgb;
    RgbColorDef found{};
    if (value == QXCOLOUR_COMBO_BYLEVEL)
    {
        // The element keeps the ByLevel value itself; the level's colour is looked up just for the
        // RGB, and not at all when rgb is null.
        colourDone = true;
        UInt32 levelColour = 0;
        rgbDone = rgbDone || (mdlLevel_getSymbology(&levelColour, nullptr, nullptr, model, levelId) == SUCCESS &&
                              decodeColour(&found, levelColour, model));
    }
    else if (value == QXCOLOUR_COMBO_BYCELL)
        colourDone = true;
    else if (value > 255)
    {
        // The value of a true colour row is not itself the element colour: the row's text gives
        // the RGB, and the model makes the element colour from that.
        int rows = list ? mdlListModel_getRowCount(list) : 0;
        for (int row = 0; row < rows; ++row)
            if (rowValue(list, row) == value)
            {
                const MSWChar* text = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0));
                if (rgbFromRowText(&found, text))
                {
                    rgbDone = true;
                    Int32 made = mdlColor_elementColorFromRGB(&found, model);
                    colourDone = colourDone || made != -256;
                    value = unsigned(made);
                }
                break;
            }
    }
    else
    {
        // The index is the element colour already, so a colour table that cannot be read costs the
        // RGB alone.
        colourDone = true;
        RgbColorDef map[256];
        if (mdlColor_getColorTable(map, model) == SUCCESS)
        {
            found = map[value];
            rgbDone = true;
        }
    }
    // Each output is written on its own, so an error can still leave one filled. With ByCell and
    // both asked for, colour receives 0xFFFFFFFE, rgb stays as it was and the result is QX_ERROR.
    if (colour && colourDone)
        *colour = value;
    if (rgb && rgbDone)
        *rgb = found;
    return colourDone && rgbDone ? QX_SUCCESS : QX_ERROR;
}
