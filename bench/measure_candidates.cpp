// The candidate list of an unmatched element as the conform engine makes it at a stop:
// inside the scan's scope over the forest, the list for the element's feature type scored
// by one method (the weighted one, or the simple count) and kept, since a stop's rows
// outlive it; then the weighted list outside any scope, as a caller outside conform checking
// builds, scores and reads it within one call (its members borrow the forest's settings).
// Each per element, and as a ratio to the bare walk's cost per element in the same run. The
// copies a stop takes when it keeps its list are timed alone, per stop, against a baseline
// of copying as many settings records in a plain loop into records already held. Measured twice: over
// the shared forest (its unmatched elements of every kind), and over a forest of cell
// features each checked against its definition in one of four libraries (its unmatched
// cells). Arguments: features (1,000) and elements (200).
#include <cstdlib>
#include <cstring>
#include <thread>
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "conformBench.h"
#include "qxList.h"

namespace {

using namespace conformbench;

struct Figures
{
    double engineWeighted = 0, engineSimple = 0, outside = 0, building = 0, scoring = 0, keeping = 0, copying = 0;
    size_t elements = 0, candidates = 0;
    long long total = 0;
};

/* the first `wanted` elements (of elementType, or any when 0) the forest leaves unmatched */
std::vector<QXLIB_ELEMENTSYMBOLOGY> unmatchedElements(QXLIB_SYMBOLOGYFEATURE* forest, size_t wanted, int elementType)
{
    DgnModelRefP model = mdlModelRef_getActive();
    std::vector<QXLIB_ELEMENTSYMBOLOGY> unmatched;
    auto rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    walk([&](MSElementDescr* d) {
        if (unmatched.size() >= wanted || (elementType && mdlElement_getType(&d->el) != elementType))
            return;
        qxSymb_readFromElementExt(d, &d->el, 0, model, rec.get(), QXSYMB_READ_NOCELLCHECKSUMS);
        if (!firstMatch(forest, *rec, model))
            unmatched.push_back(*rec);
    });
    return unmatched;
}

Figures measure(QXLIB_SYMBOLOGYFEATURE* forest, std::vector<QXLIB_ELEMENTSYMBOLOGY>& unmatched)
{
    Figures f;
    f.elements = unmatched.size();
    /* every unmatched element's list built and scored by one method, and kept at a stop as
       the engine does */
    double scored = 0;   // the last pass's time in the scores alone
    auto pass = [&](bool weighted, bool keep) {
        auto start = std::chrono::steady_clock::now();
        scored = 0;
        for (QXLIB_ELEMENTSYMBOLOGY& e : unmatched)
        {
            QXLIB_LINKEDLISTNODE* list = flatList_createList(forest, feature_getFeatureTypeBySym(&e));
            gSettings.dialog.conform.elementSymbology = e;   // as conform checking holds it
            auto scoring = std::chrono::steady_clock::now();
            if (weighted)
            {
                FLATLIST_SCORING shared;   // worked out once for the element, as a stop does
                flatList_beginScoring(&shared, &e);
                qxList_processMembers(list, advancedScoreFor, &shared);
            }
            else
                qxList_processMembers(list, simpleScore, &e);
            scored += seconds(scoring);
            if (keep)
                flatList_keepList(&list);
            if (list && list->next)
                f.total += static_cast<QXLIB_FLATFEATURE*>(list->next->member)->score.iScore;
            flatList_destroyList(&list);
        }
        return unmatched.empty() ? 0.0 : seconds(start) / double(unmatched.size());
    };
    pass(true, true);   // the libraries' cache files built, as at a run's later stops
    /* files and folders count as unchanged two seconds after their time, as in use */
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    {
        ComSymbScanScope scope(forest);
        f.engineWeighted = pass(true, true);
        f.engineSimple = pass(false, true);
    }
    f.outside = pass(true, false);
    f.scoring = unmatched.empty() ? 0.0 : scored / double(unmatched.size());
    /* the lists alone, built and destroyed: no copies */
    auto start = std::chrono::steady_clock::now();
    for (QXLIB_ELEMENTSYMBOLOGY& e : unmatched)
    {
        QXLIB_LINKEDLISTNODE* list = flatList_createList(forest, feature_getFeatureTypeBySym(&e));
        flatList_destroyList(&list);
    }
    f.building = unmatched.empty() ? 0.0 : seconds(start) / double(unmatched.size());
    /* a stop's keeping of its list alone, and the baseline: as many records copied from the
       same features in a plain loop into records held for it */
    std::vector<const QXLIB_SYMBOLOGYDIALOG*> sources;
    std::vector<std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>> copies;   // held: the copying alone
    bool                                      keepFirst = true;   // each goes first in turn: neither reads warmer
    for (QXLIB_ELEMENTSYMBOLOGY& e : unmatched)
    {
        QXLIB_LINKEDLISTNODE* list = flatList_createList(forest, feature_getFeatureTypeBySym(&e));
        sources.clear();
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
            sources.push_back(static_cast<QXLIB_FLATFEATURE*>(n->member)->dialog);
        f.candidates += sources.size();
        auto keep = [&] {
            auto start = std::chrono::steady_clock::now();
            flatList_keepList(&list);
            f.keeping += seconds(start);
            flatList_destroyList(&list);
        };
        while (copies.size() < sources.size())
            copies.push_back(std::make_unique<QXLIB_SYMBOLOGYDIALOG>());
        auto copy = [&] {
            auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < sources.size(); ++i)
                std::memcpy(copies[i].get(), sources[i], sizeof *sources[i]);
            f.copying += seconds(start);
        };
        keepFirst ? (keep(), copy()) : (copy(), keep());
        keepFirst = !keepFirst;
    }
    if (!unmatched.empty())
    {
        f.keeping /= double(unmatched.size());
        f.copying /= double(unmatched.size());
    }
    return f;
}

void print(const char* what, int features, const Figures& f, double walk)
{
    const double perStop = f.elements ? double(f.candidates) / double(f.elements) : 0;
    std::printf("%s: candidates of %zu unmatched elements x %d features (%lld): in the scan's scope, kept as at a "
                "stop, %.3f ms per element weighted (%.0f times the walk), %.3f simple (%.0f times); outside any "
                "scope %.3f weighted (%.0f times), of which %.3f building the borrowing list (alone) and %.3f "
                "scoring\n",
                what, f.elements, features, f.total, f.engineWeighted * 1e3, f.engineWeighted / walk,
                f.engineSimple * 1e3, f.engineSimple / walk, f.outside * 1e3, f.outside / walk, f.building * 1e3,
                f.scoring * 1e3);
    std::printf("%s: keeping a stop's list: %.3f ms per stop for %.0f copies of %zu bytes, %.2f times the baseline "
                "of copying as many records into held ones (%.3f ms)\n",
                what, f.keeping * 1e3, perStop, sizeof(QXLIB_SYMBOLOGYDIALOG), f.copying > 0 ? f.keeping / f.copying : 0.0,
                f.copying * 1e3);
}

}

int main(int argc, char** argv)
{
    const int    features = argc > 1 ? std::atoi(argv[1]) : 1000;
    const size_t wanted = argc > 2 ? size_t(std::atol(argv[2])) : 200;
    workspace();
    Drawing(40).placeAll(wanted * 10);
    Figures shared, cells;
    {
        Forest forest(features, 1, 40);
        std::vector<QXLIB_ELEMENTSYMBOLOGY> unmatched = unmatchedElements(forest.head, wanted, 0);
        shared = measure(forest.head, unmatched);
    }
    {
        CellForest forest(features, 4, 40);
        std::vector<QXLIB_ELEMENTSYMBOLOGY> unmatched = unmatchedElements(forest.head, wanted, CELL_HEADER_ELM);
        cells = measure(forest.head, unmatched);
    }
    size_t       walked = 0;
    const double walk = bareWalk(&walked) / double(walked ? walked : 1);
    print("shared forest", features, shared, walk);
    print("cells checked against 4 libraries", features, cells, walk);
    std::printf("bare walk %.5f ms per element\n", walk * 1e3);
    return 0;
}
