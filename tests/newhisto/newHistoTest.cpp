// The history graph: its texts, axes, charts, marks, the large-dataset question, what it
// gathers from and the dialog's size.
#include <chrono>
#include <filesystem>
#include <fstream>
#include "mdlModelRef.h"
#include "newHistoFixture.h"
#include "wmwrite/wmwriteFixture.h"

namespace newhistotest {

namespace fs = std::filesystem;

// The saved file is overwritten with plain text, so the dialog has no stored creation time to read
// and must fall back on the file system. Only the write time is set by the test, so the
// modification text is compared in full, while the creation text is checked just for its opening
// "On " and its ending.
TEST_F(HistoryGraph, AFileWithoutCreatedShowsItsFileSystemTimes)
{
    addAt(utc(2021, 6, 5));
    {
        // The inner block closes the stream before the write time is set. A stream still open
        // would flush its text later and replace the time with the current one.
        std::ofstream plain(fs::path(path), std::ios::binary | std::ios::trunc);
        plain << "no property sets here";
    }
    const auto written = std::chrono::system_clock::from_time_t(time_t(utc(2021, 6, 5, 10, 20, 30)));
    // The file clock may count from another epoch than the system clock, so the time is converted
    // and not cast.
    fs::last_write_time(fs::path(path), std::chrono::file_clock::from_sys(written));

    ASSERT_NE(nullptr, open());
    const DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
    EXPECT_STREQ("On 05 Jun 2021 at 10:20:30", h.cModifyDateA);
    const std::string created = h.cCreationDateA;
    EXPECT_EQ(0u, created.find("On ")) << created;
    EXPECT_NE(std::string::npos, created.find(" from a MicroStation v8 seed file")) << created;
}

TEST_F(HistoryGraph, TheCreationTextNamesTheFormatTheFileCameFrom)
{
    addAt(utc(2021, 6, 5));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(file, path.c_str(), 0));
    UInt64 created = 0;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_getTimes(&created, nullptr, file));
    // The file object counts in steps of 100 nanoseconds from an earlier origin. Subtracting the
    // offset moves the origin to 1970, and dividing by ten million gives whole seconds: 15,000,000
    // steps past the offset become 1 second. The fraction is dropped, which matches the whole
    // seconds in the dialog text.
    const time_t at = time_t((created - 116444736000000000ull) / 10000000ull);
    char when[64];
    std::strftime(when, sizeof when, "On %d %b %Y at %H:%M:%S", std::gmtime(&at));
    long long createdAt = 0, savedAt = 0;
    EXPECT_EQ(0, newHisto_getFileCreateAndModifiedTime(&createdAt, &savedAt));
    EXPECT_EQ(at, createdAt);
    EXPECT_LE(createdAt, savedAt);

    struct Case
    {
        int         format;
        const char* ending;
    };
    // One file serves all three formats. Its creation time stays the same, so the part of the text
    // before the ending must not change from case to case.
    for (const Case& c : {Case{DGNFILE_FORMAT_V7, " from a MicroStation v7 design or seed file"},
                          Case{DGNFILE_FORMAT_DWG, " from an AutoCAD DWG/DXF file or seed"},
                          Case{DGNFILE_FORMAT_V8, " from a MicroStation v8 seed file"}})
    {
        SCOPED_TRACE(c.format);
        hostTesting::setOriginalFormat(file, c.format);
        ASSERT_NE(nullptr, open());
        EXPECT_EQ(std::string(when) + c.ending, gSettings.dialog.histo.cCreationDateA);
        // The dialog is closed so that the next round opens it again and builds the text for the
        // newly set format.
        newHisto_closeDialog();
    }
}

// The times are added out of order on purpose. Sorted, the first case reads 1998, 1999, 2005,
// 2010, 2020: five points joined by four segments. Only the segment from 1998 to 1999 lies wholly
// before 2000 and is red, and the one that crosses into 2005 is plain. Two of five elements give
// the 40.00% in the text.
TEST_F(HistoryGraph, ElementsBefore2000AreCountedAndDrawnInRed)
{
    struct Case
    {
        std::vector<double> times;
        const char*         notWritten;   // null: the text is hidden
        size_t              redSegments, plainSegments;
        bool                redBar;
    };
    const Case cases[] = {
        {{utc(2020, 1, 1), utc(1998, 5, 1), utc(2005, 1, 1), utc(1999, 12, 31, 23), utc(2010, 1, 1)},
         "2 (40.00% of all elements, shown in red)", 1, 3, true},
        {{utc(2001, 1, 1), utc(2005, 1, 1), utc(2010, 1, 1)}, nullptr, 0, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.times.size());
        // The loop variable is a reference into the array, so comparing addresses finds the first
        // case. That one uses the state the fixture has just set up, and later cases start over so
        // that earlier elements are not counted again.
        if (&c != cases)
            restart();
        for (double t : c.times)
            addAt(t);
        MSDialog* db = open();
        ASSERT_NE(nullptr, db);
        const DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
        EXPECT_EQ(Int32(c.times.size()), h.iTotalElmCount);
        EXPECT_EQ(c.notWritten != nullptr, visible(RTYPE_Text, NEWHISTO_ITEM_NotWritten));
        if (c.notWritten)
        {
            EXPECT_STREQ(c.notWritten, h.cElmsNotWrittenA);
            EXPECT_STREQ("On 01 May 1998 at 12:00:00", h.cFirstElmCreateDateA);
            EXPECT_STREQ("On 01 Jan 2020 at 12:00:00", h.cLastElmModifyDateA);
        }

        // The first drawing uses the chart type in force after opening, which gives the line
        // chart. Its segments are told apart by colour, 4 for red and 1 for plain.
        std::vector<Shape> shapes = draw(db);
        EXPECT_EQ(c.redSegments, of(shapes, Shape::Line, 4).size());
        EXPECT_EQ(c.plainSegments, of(shapes, Shape::Line, 1).size());

        // Type 0 switches to bars. The setting is read when drawing, so the open dialog needs no
        // reopening. Red bars are filled with colour 4 and the others with 3, but the frame is the
        // same for both.
        gSettings.dialog.histo.iChartType = 0;
        shapes = draw(db);
        EXPECT_EQ(c.redBar, !of(shapes, Shape::Fill, 4).empty());
        EXPECT_FALSE(of(shapes, Shape::Fill, 3).empty());
        for (const Shape& bar : of(shapes, Shape::Frame))
        {
            EXPECT_EQ(0, bar.colour);
            EXPECT_EQ(2, bar.weight);
        }
    }
}

// A stored level of 0 leaves the choice to the drawing: a single moment gives level 1 and eleven
// days give level 7. A stored 12 is kept even though the span is only eleven days. In these rows
// the label code is one less than the level.
TEST_F(HistoryGraph, TheAxesFollowTheSpanTheStoredLevelAndTheLargestCount)
{
    const double t = utc(2022, 3, 14, 9, 26, 53);
    struct Case
    {
        const char*         name;
        std::vector<double> times;
        int                 chartType, storedLevel;
        int                 level, labelCode, countCode;
        std::vector<std::wstring> countLabels;   // empty: not checked
    };
    const std::vector<double> seven(7, t);
    std::vector<double> barOf7 = seven;
    // Seven elements share one moment and two more lie twenty days later, so nine elements are
    // present but the highest bar holds 7. The count axis then runs in ones up to 9, and for a bar
    // of 250 it runs in hundreds up to 400.
    barOf7.insert(barOf7.end(), {t + 86400 * 20, t + 86400 * 20});
    const Case cases[] = {
        {"one time", std::vector<double>(4, t), 1, 0, 1, 0, 0, {L"0", L"1", L"2", L"3", L"4"}},
        {"eleven days", {t, t + 86400 * 11}, 1, 0, 7, 6, 0, {}},
        {"eleven days, yearly stored", {t, t + 86400 * 11}, 1, 12, 12, 11, 0, {}},
        {"largest bar 7", barOf7, 0, 0, 7, 6, 1,
         {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"}},
        {"largest bar 250", std::vector<double>(250, t), 0, 0, 1, 0, 6, {L"0", L"100", L"200", L"300", L"400"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            restart();
        for (double time : c.times)
            addAt(time);
        MSDialog* db = open();
        ASSERT_NE(nullptr, db);
        DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
        h.iChartType = c.chartType;
        // The setting is both input and output. Drawing replaces the value put in here with the
        // level it used, which is why the same field is compared afterwards.
        h.iXMajorInterval = c.storedLevel;
        const std::vector<Shape> shapes = draw(db);
        EXPECT_EQ(c.level, h.iXMajorInterval);
        EXPECT_EQ(c.labelCode, h.iXMinorInterval);
        EXPECT_EQ(c.countCode, h.iYInterval);

        const DialogItem* chart = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, NEWHISTO_ITEM_Chart, 0);
        const int axisX = chart->rect.origin.x + px(48);
        std::vector<std::wstring> countLabels;
        // All texts of the chart arrive in one list. Those starting 12 dialog units left of the
        // vertical axis are the count labels, and they are collected in the order drawn, from 0
        // upwards.
        for (const Shape& s : of(shapes, Shape::Text))
            if (s.rect.corner.x == axisX - px(12))
                countLabels.push_back(s.text);
        if (!c.countLabels.empty())
        {
            EXPECT_EQ(c.countLabels, countLabels);
        }
    }
}

TEST_F(HistoryGraph, ElementsOfOneMomentMakeOneCircle)
{
    // The times are 0, 10, 20 and 30 seconds after the first. They fall together into one point,
    // so there is a single circle and no segment to join it to another.
    for (int i = 0; i < 4; ++i)
        addAt(utc(2022, 3, 14) + i * 10);   // within 30 seconds
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    const std::vector<Shape> shapes = draw(db);
    const std::vector<Shape> circles = of(shapes, Shape::Circle);
    ASSERT_EQ(1u, circles.size());
    EXPECT_EQ(1, circles[0].colour);
    EXPECT_EQ(px(4), circles[0].radius);
    EXPECT_TRUE(of(shapes, Shape::Line, 1).empty());
}

TEST_F(HistoryGraph, AScanPeriodStartIsMarkedAndItsElementsCounted)
{
    for (double t : {utc(2020, 1, 10), utc(2020, 3, 20), utc(2020, 4, 1)})
        addAt(t);
    DICTIONARY_SETTINGS_PERIOD& p = gSettings.dialog.conform.period;
    p.bAllow = p.bActiveDate1 = true;
    p.iSegment1 = 1;   // after the day
    // Three zeros come first, then day, month and year, so this is 10 March 2020. The element of
    // 10 January lies before it, and those of 20 March and 1 April are the two expected in the
    // range.
    p.date1 = {0, 0, 0, 10, 3, 2020};
    gSettings.dialog.histo.iShowScanPeriod = 1;
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    const std::vector<Shape> shapes = draw(db);

    EXPECT_EQ(2, gSettings.dialog.histo.iTotalElmsInScanRange);
    const std::vector<std::wstring> all = texts(shapes);
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), L"Scan Start: 10 Mar 2020"));
    // The order of the shapes matters below: index 0 must be the vertical line and index 1 the
    // shaft. The shaft begins at the line's first point and runs 16 to the right, a length that is
    // not passed through px.
    std::vector<Shape> marks = of(shapes, Shape::Line, 14);
    ASSERT_EQ(4u, marks.size());   // the line, the arrow's shaft and two barbs
    const Shape& mark = marks[0];
    EXPECT_EQ(2, mark.weight);
    EXPECT_EQ(mark.points[0].x, mark.points[1].x);
    EXPECT_GT(mark.points[0].y, mark.points[1].y);
    const Shape& shaft = marks[1];
    EXPECT_EQ(mark.points[0].x, shaft.points[0].x);
    EXPECT_EQ(shaft.points[0].x + 16, shaft.points[1].x);   // pointing right
    EXPECT_TRUE(visible(RTYPE_ToggleButton, NEWHISTO_ITEM_ShowPeriod));
    EXPECT_TRUE(visible(RTYPE_Text, NEWHISTO_ITEM_InPeriod));

    // The dialog stays open here, so the drawing itself has to hide the toggle and the count text
    // once the date is no longer active.
    p.bActiveDate1 = false;
    EXPECT_TRUE(of(draw(db), Shape::Line, 14).empty());
    EXPECT_FALSE(visible(RTYPE_ToggleButton, NEWHISTO_ITEM_ShowPeriod));
    EXPECT_FALSE(visible(RTYPE_Text, NEWHISTO_ITEM_InPeriod));
}

// a watermark cell of that state with the certification's linkages, without its self-hash
UInt32 placeWatermark(Int16 state)
{
    wmtest::Record w;
    wmtest::fillCertification(w.get());
    w->state = state;
    MSElement header;
    mdlCell_create(&header, L"WMARK", nullptr, false);
    // The linkages are appended before the cell is added, so they are part of the stored element.
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. The
    // returned id is compared with 0 by the caller.
    for (const std::vector<UInt8>& l : wmtest::linkagesOf(w.get()))
        EXPECT_EQ(SUCCESS, mdlElement_appendAttributes(&header, int(l.size()), l.data()));
    return mdlElement_add(&header);
}

TEST_F(HistoryGraph, WatermarksAreMarkedAndInvalidatedOnesMarkedAgain)
{
    struct Case
    {
        std::vector<Int16>        states;
        std::vector<std::wstring> labels;
        size_t                    invalidated;
    };
    // State 2 is the invalidated one. It still gets its placed mark in colour 14 and also a second
    // circle in colour 4, so two watermarks give three labels. With a single watermark the label
    // leaves out the cell name, and with two each label carries it.
    const Case cases[] = {
        {{1}, {L"Watermark placed"}, 0},
        {{1, 2}, {L"Watermark 'WMARK' placed", L"Watermark 'WMARK' placed", L"Watermark 'WMARK' invalidated"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.states.size());
        if (&c != cases)
            restart();
        gSettings.dialog.histo.iShowWatermarks = 1;
        addAt(utc(2020, 1, 10));
        for (Int16 state : c.states)
            ASSERT_NE(0u, placeWatermark(state));
        addAt(utc(2020, 4, 1));
        MSDialog* db = open();
        ASSERT_NE(nullptr, db);
        const std::vector<Shape> shapes = draw(db);
        const std::vector<Shape> marks = of(shapes, Shape::Circle, 14);
        ASSERT_EQ(c.states.size(), marks.size());
        EXPECT_EQ(px(5), marks[0].radius);
        EXPECT_EQ(2, marks[0].weight);
        EXPECT_EQ(c.invalidated, of(shapes, Shape::Circle, 4).size());
        std::vector<std::wstring> labels;
        // Searching backwards from position 0 can match only at the start, so this keeps the
        // labels beginning with "Watermark" and drops dates and counts.
        for (const std::wstring& t : texts(shapes))
            if (t.rfind(L"Watermark", 0) == 0)
                labels.push_back(t);
        EXPECT_EQ(c.labels, labels);

        gSettings.dialog.histo.iShowWatermarks = 0;
        EXPECT_TRUE(of(draw(db), Shape::Circle, 14).empty());
    }
}

// The third element lives in another model and is missing from the first count. Choosing "All
// Models" must raise the count from 2 to 3 while the dialog is open, and move the last date from
// February to March.
TEST_F(HistoryGraph, AllModelsGathersAgainFromEveryModel)
{
    addAt(utc(2020, 1, 1));
    addAt(utc(2020, 2, 1));
    addAt(utc(2020, 3, 1), model2d);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(2, gSettings.dialog.histo.iTotalElmCount);

    std::string error;
    // The value goes in through the dialog item and not straight into the settings, because the
    // new gathering has to be set off by the item itself.
    ASSERT_TRUE(hostTesting::setItemValue(NEWHISTO_DIALOGID, RTYPE_OptionButton, NEWHISTO_ITEM_AllModels,
                                          L"All Models", &error)) << error;
    EXPECT_EQ(1, gSettings.dialog.histo.iAllModels);
    EXPECT_EQ(3, gSettings.dialog.histo.iTotalElmCount);
    EXPECT_STREQ("On 01 Mar 2020 at 12:00:00", gSettings.dialog.histo.cLastElmModifyDateA);
}

TEST_F(HistoryGraph, InvisibleElementsAreLeftOutAndReferencesAddedOnRequest)
{
    DgnFileP refFile = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "ref.dgn").wstring().c_str(), true));
    DgnModelRefP refRoot = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
    for (double t : {utc(2019, 1, 1), utc(2019, 2, 1)})
        addAt(t, refRoot);
    // The reference is saved and released before it is attached, so its two elements have to be
    // read back from disk.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
    mdlDgnFileObj_free(&refFile);

    addAt(utc(2020, 1, 1));
    const UInt32 hidden = addAt(utc(2020, 2, 1));
    // The flag is set directly in the stored record, before the dialog opens and gathers. Of the
    // two elements in the active model only the first is left to count.
    reinterpret_cast<MSElement*>(hostTesting::recordBytes(mdlModelRef_getActive(), hidden))->hdr.dhdr.props |=
        ELMPROP_INVISIBLE;
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), L"ref.dgn", L"Default", L"Ref1", nullptr,
                                         1.0, 0));
    ASSERT_NE(nullptr, open());
    const DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
    EXPECT_EQ(1, h.iTotalElmCount);

    std::string error;
    ASSERT_TRUE(hostTesting::setItemValue(NEWHISTO_DIALOGID, RTYPE_ToggleButton, NEWHISTO_ITEM_References, L"on",
                                          &error)) << error;
    // One visible element of the active model and two from the reference make 3. The reference
    // also holds the oldest element, so the first date moves back to 2019.
    EXPECT_EQ(3, h.iTotalElmCount);
    EXPECT_STREQ("On 01 Jan 2019 at 12:00:00", h.cFirstElmCreateDateA);
}

TEST_F(HistoryGraph, TheDialogKeepsItsSmallestSizeAndStoresItsOwn)
{
    addAt(utc(2020, 1, 1));
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    EXPECT_EQ(1u, of(hostTesting::windowShapes(), Shape::Circle, 1).size());   // drawn on opening
    const DICTIONARY_SETTINGS_HISTO& h = gSettings.dialog.histo;
    EXPECT_EQ(px(462), h.iXWinSize);
    EXPECT_EQ(px(384), h.iYWinSize);

    struct Case
    {
        int width, height;       // dragged to, dialog units
        int keptW, keptH;
    };
    // Width and height are limited separately: dragging to 300 by 450 widens the dialog to 462 but
    // keeps the 450. The stored sizes are in pixels and the item extents in dialog units. At 600
    // by 500 the chart is 576 by 344 and the text below it sits at 476.
    for (const Case& c : {Case{600, 500, 600, 500}, Case{300, 200, 462, 384}, Case{300, 450, 462, 450}})
    {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(hostTesting::moveWindow(NEWHISTO_DIALOGID, px(c.width), px(c.height)));
        EXPECT_EQ(px(c.keptW), h.iXWinSize);
        EXPECT_EQ(px(c.keptH), h.iYWinSize);
        const DialogItem* chart = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, NEWHISTO_ITEM_Chart, 0);
        EXPECT_EQ(c.keptW - 24, chart->extent.width);
        EXPECT_EQ(c.keptH - 156, chart->extent.height);
        const DialogItem* notWritten = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, NEWHISTO_ITEM_NotWritten, 0);
        EXPECT_EQ(c.keptH - 24, notWritten->extent.y);
    }
}

TEST_F(HistoryGraph, ALargeDatasetAsksHowToSort)
{
    // newest first, so that a partial sort leaves the oldest away from the front
    const double newest = utc(2021, 1, 1);
    // The loop includes its upper bound, so there is one element more than the constant. They lie
    // a minute apart and the last one added is the oldest.
    for (int i = 0; i <= NEWHISTO_LARGE_DATASET; ++i)
        addAt(newest - i * 60.0);
    const double oldest = newest - NEWHISTO_LARGE_DATASET * 60.0;
    char oldestText[64];
    const time_t at = time_t(oldest);
    std::strftime(oldestText, sizeof oldestText, "On %d %b %Y at %H:%M:%S", std::gmtime(&at));

    struct Case
    {
        int  answer;
        bool opened, fullySorted;
    };
    // The same elements serve all three answers. No sorts everything and shows the true oldest
    // date, Yes sorts in part and must show another date, and Cancel opens nothing.
    for (const Case& c : {Case{ACTIONBUTTON_NO, true, true}, Case{ACTIONBUTTON_YES, true, false},
                          Case{ACTIONBUTTON_CANCEL, false, false}})
    {
        SCOPED_TRACE(c.answer);
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        // The text is emptied because the settings outlive the dialog. Otherwise the oldest date
        // left by the No case would still be there when the Yes case expects a different one.
        gSettings.dialog.histo.cFirstElmCreateDateA[0] = 0;
        MSDialog* db = open();
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(
                          L"WARNING: The current dataset is very large. Sorting all of the data could take"));
        EXPECT_EQ(c.opened, db != nullptr);
        if (db)
        {
            // Both sides are truth values, so this fails in either direction: when a full sort
            // misses the oldest date, and when a partial sort happens to show it.
            EXPECT_EQ(c.fullySorted, std::string(oldestText) == gSettings.dialog.histo.cFirstElmCreateDateA)
                << gSettings.dialog.histo.cFirstElmCreateDateA;
        }
        newHisto_closeDialog();
    }
}

} // namespace newhistotest
