// The report's element scan of one generated model with all three report lists on
// (individual errors, error summary, feature summary: the engine then stops at every
// element and the report finds each one's feature), written as native XML report rows,
// against the conform run of the same model and forest to its end, in one run. Printed as
// elements per second and the ratio report scan / conform run; then the run's peak memory
// against what the process holds with the drawing and forest alone (Linux: /proc).
// Arguments: elements (100,000), features (1,000), rounds (3; the best of each is kept),
// levels (40; under 40 the features cover the first `levels` of the drawing's 40 levels,
// with a feature taking any element on each of them: 36 leaves a tenth of the elements
// unmatched).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include "conformBench.h"
#include "procMemory.h"
#include "conformEngine.h"
#include "reportScan.h"
#include "reportTables.h"
#include "reportXml.h"

using namespace conformbench;
using qmbench::resetPeak;
using qmbench::statusBytes;

namespace {

void configure()
{
    std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                sizeof gSettings.supportedElementTypes);
    gSettings.config.bCheckCells = 1;
    DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    on.iLinear = on.iShape = on.iText = on.iCells = on.iDim = 1;
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
}

double conformToEnd(QXLIB_SYMBOLOGYFEATURE* forest)
{
    DgnModelRefP     model = mdlModelRef_getActive();
    ConformPositionS pos{};
    auto             start = std::chrono::steady_clock::now();
    conform_dropBorderAreas();
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    do
        conform_findNextError(forest, model, &pos, nullptr, false);
    while (pos.resumeFilePos);
    return seconds(start);
}

/* the report's three documents opened afresh with their column names */
void openDocuments(const wchar_t* report)
{
    for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary, REPORT_TABLE_FeatureSummary})
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report, kind);
        reportXMl_destroyDomRefAndRootNode(kind);
        reportXml_initDomRefAndRootNode(kind, name, true);
        if (kind == REPORT_TABLE_AllErrors)
            report_createDetailedErrorTable(nullptr, name);
        else if (kind == REPORT_TABLE_ErrorSummary)
            report_createErrorSummaryTable(nullptr, name);
        else
            report_createFeatureSummaryTable(nullptr, name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 100000;
    const int    features = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int    rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const int    levels = argc > 4 ? std::atoi(argv[4]) : 40;
    if (n < 1 || features < 1 || levels < 1 || levels > 40)
    {
        std::fprintf(stderr, "usage: report_run [elements] [features] [rounds] [levels, 1 to 40]\n");
        return 2;
    }
    Workspace& space = workspace();
    configure();
    Drawing drawing(40);
    drawing.placeAll(n);
    Forest forest(features, 1, levels);
    if (levels < 40)
    {
        QXLIB_SYMBOLOGYFEATURE* group = foresttest::Forest::group(forest.tree.table("ANY"), "Group");
        auto                    any = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        for (int l = 0; l < levels; ++l)
        {
            std::memset(any.get(), 0, sizeof *any);
            any->iType = QXFEATURE_TYPE_AnyElement;
            any->checks.iLevel = 1;
            for (Int32& type : any->checks.iElmTypes)
                type = 1;
            std::snprintf(any->required.cLevelNameA, sizeof any->required.cLevelNameA, "LEVEL_%02d", l);
            std::snprintf(any->cNameA, sizeof any->cNameA, "ANY%d", l);
            foresttest::Forest::add(group, "", 0, QXFEATURE_TYPE_AnyElement)->dialog = *any;
        }
        forest.tree.renumber();
        forest.head = forest.tree.head;
    }
    gSettings.featureForest = forest.head;

    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r = DICTIONARY_SETTINGS_REPORT{};
    r.iType = 1;
    r.iAllErrors = r.iErrorSummary = r.iFeatureSummary = 1;
    std::strcpy(r.cDatabaseNameA, "Bench");
    std::swprintf(gSettings.config.cReportDisciplinesDirW, 256, L"%ls", space.dir.wstring().c_str());
    fs::create_directories(space.dir / "Bench");
    r.detail.error.iElementID = r.detail.error.iFullDescription = 1;
    r.summary.error.iElementLevel = r.summary.error.iLineColour = r.summary.error.iLineWeight = 1;
    r.summary.feature.iFullPath = r.summary.feature.iElementLevel = 1;

    DgnModelRefP model = mdlModelRef_getActive();
    /* freed memory the heap keeps for reuse is given back first: it is not the drawing's */
    const bool   peakKnown = resetPeak();
    const double drawingAlone = statusBytes("VmRSS:");
    double       scanBest = 1e300, conformBest = 1e300;
    int          errors = 0;
    UInt32       numErrors = 0, passed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        openDocuments(L"1");
        errors = 0;
        numErrors = passed = 0;
        bool aborted = false;
        auto start = std::chrono::steady_clock::now();
        report_scanModel(model, TEXT("1"), TEXT("Bench 1"), &errors, &numErrors, &passed, nullptr, nullptr, false,
                         &aborted, L"bench.dgn", nullptr, 0, 1);
        scanBest = std::min(scanBest, seconds(start));
        conformBest = std::min(conformBest, conformToEnd(forest.head));
    }
    for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary, REPORT_TABLE_FeatureSummary})
        reportXMl_destroyDomRefAndRootNode(kind);
    gSettings.featureForest = nullptr;
    std::printf("report scan, %zu elements x %d features, all three lists (%u passed, %u errors): %.1f ms, %.0f "
                "elements a second; conform run %.1f ms; %.2f times the conform run\n",
                n, features, passed, numErrors, scanBest * 1e3, double(n) / scanBest, conformBest * 1e3,
                scanBest / conformBest);
    const double peak = statusBytes("VmHWM:");
    if (peakKnown && drawingAlone > 0)
        std::printf("peak memory %.1f MB, %.2f times the %.1f MB the process holds with the drawing and forest "
                    "alone\n",
                    peak / 1e6, peak / drawingAlone, drawingAlone / 1e6);
    else
        std::printf("peak memory not measured (the high-water mark cannot be reset)\n");
    return 0;
}
