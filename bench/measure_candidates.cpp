// The candidate list of an unmatched element as the conform engine builds it at a stop:
// inside the scan's scope over the forest, the list for the element's feature type scored
// by one method (the weighted one, or the simple count); then the weighted list outside any
// scope, as a caller outside conform checking builds it. Each per element, and as a ratio to
// the bare walk's cost per element in the same run. Arguments: features (1,000) and
// elements (200).
#include <cstdlib>
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "conformBench.h"
#include "qxList.h"

int main(int argc, char** argv)
{
    using namespace conformbench;
    const int    features = argc > 1 ? std::atoi(argv[1]) : 1000;
    const size_t wanted = argc > 2 ? size_t(std::atol(argv[2])) : 200;
    workspace();
    Drawing(40).placeAll(wanted * 10);
    Forest       forest(features, 1, 40);
    DgnModelRefP model = mdlModelRef_getActive();
    std::vector<QXLIB_ELEMENTSYMBOLOGY> unmatched;
    auto rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    walk([&](MSElementDescr* d) {
        if (unmatched.size() >= wanted)
            return;
        qxSymb_readFromElementExt(d, &d->el, 0, model, rec.get(), QXSYMB_READ_NOCELLCHECKSUMS);
        if (!firstMatch(forest.head, *rec, model))
            unmatched.push_back(*rec);
    });
    long long total = 0;
    /* every unmatched element's list built and scored by one method, as the engine does */
    auto pass = [&](bool weighted) {
        auto start = std::chrono::steady_clock::now();
        for (QXLIB_ELEMENTSYMBOLOGY& e : unmatched)
        {
            QXLIB_LINKEDLISTNODE* list = flatList_createList(forest.head, feature_getFeatureTypeBySym(&e));
            gSettings.dialog.conform.elementSymbology = e;   // as conform checking holds it
            qxList_processMembers(list, weighted ? advancedScore : simpleScore, &e);
            if (list && list->next)
                total += static_cast<QXLIB_FLATFEATURE*>(list->next->member)->score.iScore;
            flatList_destroyList(&list);
        }
        return unmatched.empty() ? 0.0 : seconds(start) / double(unmatched.size());
    };
    double engineWeighted, engineSimple;
    {
        ComSymbScanScope scope(forest.head);
        engineWeighted = pass(true);
        engineSimple = pass(false);
    }
    const double outside = pass(true);
    size_t       walked = 0;
    const double walk = bareWalk(&walked) / double(walked ? walked : 1);
    std::printf("candidates of %zu unmatched elements x %d features (%lld): in the scan's scope %.3f ms per element "
                "weighted (%.0f times the walk), %.3f simple (%.0f times); outside any scope %.3f weighted (%.0f "
                "times); bare walk %.5f ms per element\n",
                unmatched.size(), features, total, engineWeighted * 1e3, engineWeighted / walk, engineSimple * 1e3,
                engineSimple / walk, outside * 1e3, outside / walk, walk * 1e3);
    return 0;
}
