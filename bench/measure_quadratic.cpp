// Paths whose cost per item must not grow with the size, each measured at a tenth of the size
// and at the size in one run: the conform run over an orphan cell whose every component
// stops, a flat import adding features one after another under one group, and a list
// appended to through its kept last node (with the append by index -1, which walks the list,
// beside it at the smaller sizes). Printed: cost per item at each size and the ratio.
// Arguments: components (10,000), features (100,000), members (100,000).
#include <cstdlib>
#include "conformBench.h"
#include "conformEngine.h"
#include "featureCreate.h"
#include "procMemory.h"
#include "qxList.h"

using namespace conformbench;

namespace {

void configure()
{
    std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                sizeof gSettings.supportedElementTypes);
    gSettings.config.bCheckCells = 1;
    gSettings.config.bAllowUnknownConformingCells = 1;
    gSettings.config.bCheckCellComponents = 0;
    DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    on.iLinear = on.iShape = on.iText = on.iCells = on.iDim = 1;
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
}

/* a new drawing holding one orphan cell of n lines on a level no feature names */
void orphanCell(size_t n)
{
    workspace().newDrawing();
    Drawing drawing(1);
    MSElement hdr;
    DPoint3d  origin{0, 0, 0};
    mdlCell_create(&hdr, L"", &origin, false);
    MSElementDescr* cell = nullptr;
    mdlElmdscr_new(&cell, nullptr, &hdr);
    for (size_t i = 0; i < n; ++i)
    {
        const double x = double(i) * 10;
        DPoint3d     pts[2] = {{x, 0, 0}, {x + 5, 5, 0}};
        MSElement    line;
        mdlLine_create(&line, nullptr, pts);
        mdlElement_setProperties(&line, &drawing.levels[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
        mdlElmdscr_appendElement(cell, &line);
    }
    mdlElmdscr_validate(cell, nullptr);
    mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
}

/* seconds per stop of the conform run to the end of the drawing; the stops in *stops */
double conformStops(QXLIB_SYMBOLOGYFEATURE* forest, size_t* stops)
{
    DgnModelRefP     model = mdlModelRef_getActive();
    ConformPositionS pos{};
    conform_dropBorderAreas();
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    *stops = 0;
    auto start = std::chrono::steady_clock::now();
    do
    {
        conform_findNextError(forest, model, &pos, nullptr, false);
        if (pos.resumeFilePos)
            ++*stops;
    } while (pos.resumeFilePos);
    return seconds(start) / double(*stops ? *stops : 1);
}

/* a flat import's cost per feature: wall seconds, and the process's user and kernel CPU
   seconds and minor page faults over it */
struct ImportCost
{
    double wall = 0;
    qmbench::Usage used;
};

/* the cost per feature of adding n features one after another under one group */
ImportCost flatImportOnce(size_t n)
{
    foresttest::Forest      forest;
    QXLIB_SYMBOLOGYFEATURE* root = forest.table("IMPORT");
    QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(root, "Rows");
    foresttest::Forest::add(group, "first");
    forest.renumber();
    auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::strcpy(dialog->cNameA, "row");
    const qmbench::Usage before = qmbench::usage();
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < n; ++i)
        feature_addNewUnderFeature(root, dialog.get(), group, 0);
    ImportCost cost;
    cost.wall = seconds(start) / double(n);
    const qmbench::Usage after = qmbench::usage();
    cost.used = {(after.user - before.user) / double(n), (after.system - before.system) / double(n),
                 (after.faults - before.faults) / double(n)};
    return cost;
}

/* the best of three imports: the later ones reuse the pages the first one was given */
ImportCost flatImport(size_t n)
{
    ImportCost best;
    for (int round = 0; round < 3; ++round)
    {
        const ImportCost c = flatImportOnce(n);
        if (!round || c.wall < best.wall)
            best = c;
    }
    return best;
}

/* seconds per member of appending n members, the best of five lists; kept: through the
   kept last node, else by index -1 */
double listAppend(size_t n, bool kept)
{
    double best = 0;
    for (int round = 0; round < 5; ++round)
    {
        QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(int), 0, 0, 0);
        QXLIB_LINKEDLISTNODE* last = nullptr;
        auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < n; ++i)
        {
            const int v = int(i);
            if (kept)
                qxList_appendMember(list, &last, &v);
            else
                qxList_insertAfterMemberIndex(list, -1, 1, &v);
        }
        const double t = seconds(start) / double(n);
        qxList_destroy(&list);
        if (!round || t < best)
            best = t;
    }
    return best;
}

void print(const char* what, size_t n, double small, double large)
{
    std::printf("%s: %.3f us per item at %zu, %.3f us at %zu; %.2f times\n", what, small * 1e6, n / 10, large * 1e6, n,
                large / small);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t components = argc > 1 ? size_t(std::atol(argv[1])) : 10000;
    const size_t features = argc > 2 ? size_t(std::atol(argv[2])) : 100000;
    const size_t members = argc > 3 ? size_t(std::atol(argv[3])) : 100000;
    workspace();
    configure();
    {
        foresttest::Forest forest;
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(forest.table("NONE"), "Group");
        QXLIB_SYMBOLOGYFEATURE* text = foresttest::Forest::add(group, "T", 0, QXFEATURE_TYPE_Text);
        std::strcpy(text->dialog.required.cLevelNameA, "NOT_DRAWN");
        text->dialog.checks.iLevel = 1;
        forest.renumber();
        double per[2] = {};
        size_t stops[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            orphanCell(i ? components : components / 10);
            per[i] = conformStops(forest.head, &stops[i]);
        }
        std::printf("orphan cell (%zu and %zu stops): ", stops[0], stops[1]);
        print("conform run", components, per[0], per[1]);
    }
    const ImportCost small = flatImport(features / 10), large = flatImport(features);
    print("flat import", features, small.wall, large.wall);
    /* what of the difference is the kernel's: the fresh pages a larger forest is given */
    std::printf("flat import per feature: user CPU %.3f us and %.3f us (%.2f times), kernel CPU %.3f us and %.3f us, "
                "minor page faults %.2f and %.2f\n",
                small.used.user * 1e6, large.used.user * 1e6,
                small.used.user > 0 ? large.used.user / small.used.user : 0.0, small.used.system * 1e6,
                large.used.system * 1e6, small.used.faults, large.used.faults);
    print("list append through the kept last node", members, listAppend(members / 10, true),
          listAppend(members, true));
    print("list append by index -1 (walks the list)", members / 10, listAppend(members / 100, false),
          listAppend(members / 10, false));
    return 0;
}
