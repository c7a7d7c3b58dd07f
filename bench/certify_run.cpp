// Certification and verification over a generated drawing against the bare descriptor walk
// of the same models, in one run: a master model of lines, shapes, texts, cells and
// dimensions and four attached references of lines. Printed: elements a second of each and
// its ratio to the bare walk (best of three each); then each one's ratio to the whole conform
// run of the master model with every element matching (as conform_scan's first run; it
// walks no references, so the ratio is of the time an element). Arguments: master elements
// (1,000,000), elements per reference (100,000), features (1,000).
#include <cstdlib>
#include "certify.h"
#include "conformBench.h"
#include "dgnBench.h"
#include "qxDgnFile.h"

using namespace conformbench;

namespace {

constexpr int kReferences = 4;
constexpr int kRounds = 3;

/* the master model and every reference, each element's descriptor read once */
double bareWalkOfModels(size_t* count)
{
    double best = 0, sum = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        size_t n = 0;
        auto   start = std::chrono::steady_clock::now();
        struct Visit
        {
            size_t* n;
            double* sum;
        } visit{&n, &sum};
        qxDgnFile_processRefModels(
            [](DgnModelRefP model, va_list args) {
                Visit*        v = va_arg(args, Visit*);
                ScanCriteriaP c = mdlScanCriteria_create();
                mdlScanCriteria_setModel(c, model);
                mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
                mdlScanCriteria_setElmDscrCallback(
                    c,
                    [](MSElementDescr* d, void* u, ScanCriteriaP) {
                        Visit* w = static_cast<Visit*>(u);
                        *w->sum += d->el.hdr.dhdr.range.low.x;
                        ++*w->n;
                        return 0;
                    },
                    v);
                mdlScanCriteria_scan(c, nullptr, nullptr, nullptr);
                mdlScanCriteria_free(c);
                return 0;
            },
            mdlModelRef_getActive(), 5, &visit);
        const double t = seconds(start);
        if (!round || t < best)
            best = t;
        *count = n;
    }
    std::printf("%s", sum == -1 ? " " : "");
    return best;
}

/* the certification walk of every model as a placing run (checksums A and B) or a
   verifying one (B only); elements counted in *count */
double certifyWalk(bool place, const QXLIB_CHECKSUMOPTIONS& options, size_t* count)
{
    double best = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        auto run = std::make_unique<CERTIFY_RUN>();
        run->root = mdlModelRef_getActive();
        wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"";
        mdlModelRef_getFileName(run->root, file, QXDGNFILE_FILENAME_SIZE);
        run->certifiedFile = file;
        run->watermarkCell = L"WMCELL";
        run->markerCell = L"MARKER";
        run->currentExclusions = L"DOOR_1,\"DOOR_2\"";
        run->options.references = true;
        run->checksum = options;
        run->place = place;
        run->withA = place;
        auto start = std::chrono::steady_clock::now();
        qxDgnFile_processRefModels(certify_checksumModelFunc, run->root, 5, run.get());
        const double t = seconds(start);
        if (!round || t < best)
            best = t;
        size_t n = 0;
        for (int i = 0; i < run->slots; ++i)
            n += size_t(run->slot[i].countCellsOnce) + size_t(run->slot[i].matchingAny);
        *count = n;
        certify_freeRun(run.get());
    }
    return best;
}

/* the conform run of the master model from the start to the end, every element matching;
   the best of three */
double conformRun(int features, size_t* matched)
{
    Forest forest(features, 1, 40);
    addCatchAll(forest.tree.table("EXTRA"));
    forest.tree.renumber();
    double best = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        size_t     stops = 0;
        const double t = conformRunToEnd(forest.head, &stops);
        if (!round || t < best)
            best = t;
        *matched = size_t(gSettings.dialog.tools.scanStats.counts[SCAN_STAT_MATCHED]);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const size_t perRef = argc > 2 ? size_t(std::atol(argv[2])) : 100000;
    const int    features = argc > 3 ? std::atoi(argv[3]) : 1000;
    workspace();
    configureConformRun();
    for (int r = 0; r < kReferences; ++r)
        dgnbench::writeLines((workspace().dir / ("ref" + std::to_string(r) + ".dgn")).wstring(), perRef);
    workspace().newDrawing();
    Drawing drawing(40);
    drawing.placeAll(n);
    for (int r = 0; r < kReferences; ++r)
    {
        DgnModelRefP ref = nullptr;
        mdlRefFile_attach(&ref, mdlModelRef_getActive(),
                          (workspace().dir / ("ref" + std::to_string(r) + ".dgn")).wstring().c_str(), nullptr,
                          (L"R" + std::to_wstring(r)).c_str(), nullptr, 1.0, 0);
    }
    QXLIB_CHECKSUMOPTIONS options{};
    watermark_setCurrentChecksumOptions(&options);

    size_t       walked = 0, counted = 0;
    const double bare = bareWalkOfModels(&walked);
    double certified[2] = {0, 0};
    for (bool place : {true, false})
    {
        const double t = certifyWalk(place, options, &counted);
        certified[place ? 0 : 1] = t;
        std::printf("%s, %zu elements in %d models (%zu counted): %.1f ms, %.0f elements a second; bare walk "
                    "%.1f ms, %.0f elements a second; %.2f times the walk\n",
                    place ? "certify (checksums A and B)" : "verify (checksum B)", walked, 1 + kReferences, counted,
                    t * 1e3, double(walked) / t, bare * 1e3, double(walked) / bare, t / bare);
    }

    size_t       matched = 0;
    const double conform = conformRun(features, &matched);
    const double conformPerElement = conform / double(n);
    for (bool place : {true, false})
    {
        const double t = certified[place ? 0 : 1];
        std::printf("%s: %.2f times the conform run, by the time an element (the conform run covers the master "
                    "model only: %zu elements x %d features, all matching (%zu matched), %.1f ms, %.0f elements a "
                    "second)\n",
                    place ? "certify (checksums A and B)" : "verify (checksum B)",
                    t / double(walked) / conformPerElement, n, features, matched, conform * 1e3, double(n) / conform);
    }
    return 0;
}
