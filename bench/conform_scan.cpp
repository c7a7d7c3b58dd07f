// The conform run over a generated drawing against the bare descriptor walk of the same
// drawing, in one run: first with every element matching, conformed from the start to the
// end; then with scan borders and one unmatched element every 1,000, resumed to the end,
// counting the border collections; last, the cost of stops: a drawing with a number of
// line strings spread through it, run with them unmatched (a stop at each, resumed) against
// the same run with a feature that takes them. Arguments: elements (1,000,000), features
// (1,000), stops (1,000) and rounds (1): with more rounds the last two runs are repeated in
// turn and each one's best time is given, steadier on a loaded machine.
#include <algorithm>
#include <cstdlib>
#include "conformBench.h"
#include "mdlElement.h"

using namespace conformbench;

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    const size_t stopCount = argc > 3 ? size_t(std::atol(argv[3])) : 1000;
    const int    rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    workspace();
    configureConformRun();
    Drawing drawing(40);
    drawing.placeAll(n);
    Forest forest(features, 1, 40);
    foresttest::Feature* extra = forest.tree.table("EXTRA");
    addCatchAll(extra);
    forest.tree.renumber();

    size_t       walked = 0, stops = 0;
    const double bare = bareWalk(&walked);
    const double all = conformRunToEnd(forest.head, &stops);
    const Int32* counts = gSettings.dialog.tools.scanStats.counts;
    std::printf("conform, %zu elements x %d features, all matching (%d matched, %zu stops): %.1f ms, %.0f elements a "
                "second; bare walk %.1f ms; %.2f times the walk\n",
                walked, features, counts[SCAN_STAT_MATCHED], stops, all * 1e3, double(walked) / all, bare * 1e3,
                all / bare);

    /* a new drawing: a scan border round everything, then the elements with an unmatched line
       string after every 999 */
    foresttest::Feature* plot = foresttest::Forest::add(forest.tree.table("BORDERS"), "Plot", 0, QXFEATURE_TYPE_Shape);
    plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
    plot->dialog.checks.iLevel = 1;
    std::strcpy(plot->dialog.required.cLevelNameA, "BORDER");
    forest.tree.renumber();
    workspace().newDrawing();
    Drawing      bordered(40);
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId      borderLevel = 0;
    mdlLevel_create(model, L"BORDER", 999, &borderLevel);
    const double extent = 20.0 * double(n / 1000 + 2) * 1000;
    DPoint3d     box[5] = {{-100, -100, 0}, {extent, -100, 0}, {extent, extent, 0}, {-100, extent, 0}, {-100, -100, 0}};
    MSElement    el;
    mdlShape_create(&el, nullptr, box, 5, 0);
    mdlElement_setProperties(&el, &borderLevel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_addByModelRef(&el, model);
    for (size_t i = 0; i < n; ++i)
    {
        if (i % 1000 == 999)
        {
            DPoint3d pts[3] = {{0, 1, 0}, {5, 1, 0}, {5, 6, 0}};
            mdlLineString_create(&el, nullptr, pts, 3);
            mdlElement_addByModelRef(&el, model);
            continue;
        }
        bordered.place(i);
    }
    TChar names[] = TEXT("BORDERS.Plot");
    gSettings.config.cBorderSheetsPlotShapeP = names;
    gSettings.config.bBorderSheetsIgnoreOutside = 1;
    gSettings.config.dBorderSheetsErrorScale = 1;
    const int    collected = conform_borderCollections();
    const double bare2 = bareWalk(&walked);
    const double withBorders = conformRunToEnd(forest.head, &stops);
    std::printf("conform with scan borders, %zu elements, %zu unmatched, resumed to the end: %.1f ms; bare walk "
                "%.1f ms; %.2f times the walk; borders collected %d time(s)\n",
                walked, stops, withBorders * 1e3, bare2 * 1e3, withBorders / bare2,
                conform_borderCollections() - collected);
    gSettings.config.cBorderSheetsPlotShapeP = nullptr;
    conform_dropBorderAreas();

    /* the same elements with a line string in place of every (n / stops)th: conformed with
       a feature that takes line strings (no stop), then without it (a stop at each) */
    workspace().newDrawing();
    Drawing      spread(40);
    const size_t every = stopCount ? std::max<size_t>(1, n / stopCount) : n + 1;
    for (size_t i = 0; i < n; ++i)
    {
        if (i % every == every - 1)
        {
            DPoint3d pts[3] = {{0, 1, 0}, {5, 1, 0}, {5, 6, 0}};
            mdlLineString_create(&el, nullptr, pts, 3);
            mdlElement_addByModelRef(&el, mdlModelRef_getActive());
            continue;
        }
        spread.place(i);
    }
    foresttest::Feature* strings = foresttest::Forest::add(extra, "Any", 0, QXFEATURE_TYPE_Linear);
    strings->dialog.required.iElementType = LINE_STRING_ELM;
    strings->dialog.checks.iElmTypes[LINE_STRING_ELM] = 1;
    forest.tree.renumber();
    size_t none = 0;
    double unstopped = 0, stopped = 0;
    for (int round = 0; round < rounds; ++round)
    {
        /* edited by hand between runs from the top, which take up nothing kept before */
        strings->dialog.checks.iElmTypes[LINE_STRING_ELM] = 1;
        const double without = conformRunToEnd(forest.head, &none);
        strings->dialog.checks.iElmTypes[LINE_STRING_ELM] = 0;
        const double with = conformRunToEnd(forest.head, &stops);
        unstopped = round ? std::min(unstopped, without) : without;
        stopped = round ? std::min(stopped, with) : with;
    }
    std::printf("conform with %zu stops, each resumed, %zu elements x %d features: %.1f ms; the same run without "
                "stops (%zu) %.1f ms; %.2f times the run without stops, %.3f ms a stop\n",
                stops, n, features, stopped * 1e3, none, unstopped * 1e3, stopped / unstopped,
                stops ? (stopped - unstopped) * 1e3 / double(stops) : 0.0);
    return 0;
}
