// Certification and verification over a generated drawing against the bare descriptor walk
// of the same models, in one run: a master model of lines, shapes, texts, cells and
// dimensions and four attached references of lines. Printed: elements a second of each and
// its ratio to the bare walk (best of three each). Arguments: master elements (1,000,000),
// elements per reference (100,000).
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

} // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const size_t perRef = argc > 2 ? size_t(std::atol(argv[2])) : 100000;
    workspace();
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
    for (bool place : {true, false})
    {
        const double t = certifyWalk(place, options, &counted);
        std::printf("%s, %zu elements in %d models (%zu counted): %.1f ms, %.0f elements a second; bare walk "
                    "%.1f ms, %.0f elements a second; %.2f times the walk\n",
                    place ? "certify (checksums A and B)" : "verify (checksum B)", walked, 1 + kReferences, counted,
                    t * 1e3, double(walked) / t, bare * 1e3, double(walked) / bare, t / bare);
    }
    return 0;
}
