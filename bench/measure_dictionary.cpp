// Saving and loading a dictionary file of a generated table, in features per second, each
// against the bare walk of the same tree timed in the same run; a table of twice the size
// shows whether a load stays linear. Arguments: features (20,000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <filesystem>
#include <string>
#include "fDict.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "qxFeatureTable.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using Clock = std::chrono::steady_clock;

Feature* addChild(Feature* parent, Feature*& last, const char* name, UInt32 flags, int type, int element)
{
    Feature* node = featureTable_createList(nullptr);
    if (!node)
        throw std::bad_alloc();
    std::snprintf(node->dialog.cNameA, sizeof node->dialog.cNameA, "%s", name);
    std::snprintf(node->dialog.cKeyinA, sizeof node->dialog.cKeyinA, "place smartline;lv=Kerb;co=3;wt=2");
    node->iFlags = flags;
    node->dialog.iType = type;
    node->dialog.required.iElementType = element;
    node->dialog.iCustomKeyinOrder = -1;
    node->pParent = parent;
    if (last)
    {
        last->pNext = node;
        node->pPrevious = last;
    }
    else
        parent->pFirstChild = node;
    last = node;
    return node;
}

/* groups of groups of 50 features, with as many nodes as asked */
Feature* generate(int features)
{
    Feature* root = featureTable_createList(L"Bench");
    Feature* lastTop = nullptr;
    int made = 0;
    char name[64];
    for (int g = 0; made < features; ++g)
    {
        std::snprintf(name, sizeof name, "Group %d", g);
        Feature* group = addChild(root, lastTop, name, QXFEATURE_FLAG_Group, 0, 0);
        ++made;
        Feature* lastSub = nullptr;
        for (int s = 0; s < 4 && made < features; ++s)
        {
            std::snprintf(name, sizeof name, "Sub %d.%d", g, s);
            Feature* sub = addChild(group, lastSub, name, QXFEATURE_FLAG_Group, 0, 0);
            ++made;
            Feature* lastFeature = nullptr;
            for (int f = 0; f < 50 && made < features; ++f, ++made)
            {
                std::snprintf(name, sizeof name, "Feature %d.%d.%d", g, s, f);
                addChild(sub, lastFeature, name, 0, QXFEATURE_TYPE_Linear, 4);
            }
        }
    }
    featureTable_addListIds(root);
    return root;
}

int visit(Feature*, void* count)
{
    ++*static_cast<long*>(count);
    return 0;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Figures
{
    double walk, save, load;
};

Figures measure(int features, const std::filesystem::path& path)
{
    Feature* root = generate(features);
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, "Bench");
    std::strcpy(info.cVersionA, "1.0");
    info.pRoot = root;
    Figures f{};
    long count = 0;
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i)
        featureTable_modifyFeatureList(root->pFirstChild, visit, &count);
    f.walk = seconds(start) / 10;
    start = Clock::now();
    if (fDict_saveDictionary(&info, path.wstring().c_str(), "Bench", FDICT_FORMAT) != 0)
        std::fprintf(stderr, "save failed\n");
    f.save = seconds(start);
    Feature* target = featureTable_createList(L"Target");
    start = Clock::now();
    if (fDict_loadDictionary(target, 0, path.wstring().c_str(), nullptr, nullptr, nullptr) != 0)
        std::fprintf(stderr, "load failed\n");
    f.load = seconds(start);
    featureTable_destroyList(&target);
    featureTable_destroyList(&root);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "qm_measure_dictionary.dict";
    const Figures one = measure(n, path);
    const Figures two = measure(2 * n, path);
    std::filesystem::remove(path);
    std::printf("dictionary of %d features: save %.1f ms (%.0f features/s, %.0f times the walk), "
                "load %.1f ms (%.0f features/s, %.0f times the walk)\n",
                n, one.save * 1e3, n / one.save, one.save / one.walk, one.load * 1e3, n / one.load,
                one.load / one.walk);
    std::printf("twice the features: save %.2f times as long, load %.2f times as long\n", two.save / one.save,
                two.load / one.load);
    return 0;
}
