// The history graph over a drawing whose elements carry chosen modification times, with
// the product's dialogs and hooks, in UTC.
#pragma once
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "newHisto.h"

// Programs that use the fixture below must link a definition of this table with C linkage, since
// the application is attached with its address.
extern "C" const MdlResourceTable mdlAppResources;

namespace newhistotest {

using Shape = hostTesting::WindowShape;

// seconds since 1970 of a UTC date and time
inline double utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    // The structure is zeroed so that the fields not set here, such as the daylight saving flag,
    // are defined.
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 1 March 2020 is stored as 120, 2, 1.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm takes the fields as UTC whatever the process time zone is.
    return double(timegm(&t));
}

// The application is attached once, while each test gets its own drawing and known settings. A
// test adds stamped lines, opens the dialog, draws, and then filters the recorded shapes by kind
// and colour.
class HistoryGraph : public dgntest::DgnFixture
{
protected:
    static inline MdlDescP app = nullptr;
    DICTIONARY_SETTINGS saved;

    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        // The C library picks up the changed TZ here.
        tzset();
        if (!app)
        {
            app = hostTesting::attachApplication(L"NEWHISTOTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // The settings are published by address, so tests change fields of this one object.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        DgnFixture::SetUp();
        // A fatal failure in the base only returns from the base, so it is checked here.
        if (HasFatalFailure())
            return;
        saved = gSettings;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.dialog.histo = DICTIONARY_SETTINGS_HISTO{};
        // Set after the reset above, which would overwrite it.
        gSettings.dialog.histo.iChartType = 1;
        gSettings.dialog.conform.period = DICTIONARY_SETTINGS_PERIOD{};
        hostTesting::clearMessageBoxes();
        hostTesting::clearWindowShapes();
    }

    void TearDown() override
    {
        // The graph is closed and released while its drawing still exists.
        newHisto_closeDialog();
        newHisto_releaseAll();
        hostTesting::clearAnswers();
        DgnFixture::TearDown();
        gSettings = saved;
    }

    // a new drawing for the next case of a table
    void restart()
    {
        // TearDown restores the settings before SetUp saves them again, so the saved copy stays
        // the original.
        TearDown();
        SetUp();
    }

    // a line in the model stamped with the time (seconds since 1970)
    UInt32 addAt(double seconds, DgnModelRefP model = nullptr)
    {
        // Static, so it grows across tests and each line gets a new place: the first runs from 1
        // to 2, the next from 2 to 3.
        static double x = 0;
        x += 1;
        UInt32 pos = addLine({x, 0, 0}, {x + 1, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model);
        stamp(pos, seconds, model);
        return pos;
    }
    void stamp(UInt32 pos, double seconds, DgnModelRefP model = nullptr)
    {
        const double ms = seconds * 1000.0;
        // The time is written straight into the record as a double in milliseconds, at byte 24; a
        // null model means the active one.
        std::memcpy(hostTesting::recordBytes(model ? model : mdlModelRef_getActive(), pos) + 24, &ms, sizeof ms);
    }

    static MSDialog* dialog() { return mdlDialog_find(NEWHISTO_DIALOGID, nullptr); }

    // opens the graph as its key-in does; the dialog
    MSDialog* open()
    {
        cmd_quillmarsh_tools_filehistory(L"");
        return dialog();
    }

    // the chart drawn again with the settings' chart type and level
    std::vector<Shape> draw(MSDialog* db)
    {
        // Earlier shapes are dropped, so the result holds this drawing only.
        hostTesting::clearWindowShapes();
        DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
        newHisto_draw(db, h.iChartType, &h.iXMajorInterval, &h.iXMinorInterval, h.iAllModels);
        return hostTesting::windowShapes();
    }

    // A colour of -2 matches any colour, and the drawing order is kept.
    static std::vector<Shape> of(const std::vector<Shape>& shapes, Shape::Kind kind, int colour = -2)
    {
        std::vector<Shape> out;
        for (const Shape& s : shapes)
            if (s.kind == kind && (colour == -2 || s.colour == colour))
                out.push_back(s);
        return out;
    }

    static std::vector<std::wstring> texts(const std::vector<Shape>& shapes)
    {
        std::vector<std::wstring> out;
        for (const Shape& s : of(shapes, Shape::Text))
            out.push_back(s.text);
        return out;
    }

    // The conversion needs the graph's dialog to be open.
    static int px(int dcoord) { return mdlDialog_toPixels(dialog(), dcoord); }

    static bool visible(UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog(), type, id, 0);
        return item && mdlDialog_itemIsVisible(dialog(), item->itemIndex);
    }
};

} // namespace newhistotest
