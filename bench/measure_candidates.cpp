// The candidate list of an unmatched element: built for its feature type, scored by the
// weighted method and by the simple count, per element. Arguments: features (1,000) and
// elements (200).
#include <cstdlib>
#include "comSymbMatchScore.h"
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
    double build = 0, weighted = 0, simple = 0;
    long long total = 0;
    for (QXLIB_ELEMENTSYMBOLOGY& e : unmatched)
    {
        ComSymbElementScope scope;   // as conform checking holds one element
        auto start = std::chrono::steady_clock::now();
        QXLIB_LINKEDLISTNODE* list = flatList_createList(forest.head, feature_getFeatureTypeBySym(&e));
        build += seconds(start);
        gSettings.dialog.conform.elementSymbology = e;   // as conform checking holds it
        start = std::chrono::steady_clock::now();
        qxList_processMembers(list, conformbench::advancedScore, &e);
        weighted += seconds(start);
        if (list && list->next)
            total += static_cast<QXLIB_FLATFEATURE*>(list->next->member)->score.iScore;
        start = std::chrono::steady_clock::now();
        qxList_processMembers(list, conformbench::simpleScore, &e);
        simple += seconds(start);
        flatList_destroyList(&list);
    }
    const double k = unmatched.empty() ? 0 : 1e3 / double(unmatched.size());
    std::printf("candidates of %zu unmatched elements x %d features (%lld): %.3f ms per element (building %.3f, "
                "weighted %.3f, simple %.3f)\n",
                unmatched.size(), features, total, (build + weighted + simple) * k, build * k, weighted * k,
                simple * k);
    return 0;
}
