// Saving and loading a dictionary file of a generated table, in features per second, each
// against the bare walk of the same tree timed in the same run; a table of twice the size
// shows whether a load stays linear (each load the fastest of five). The load's peak and
// resident memory are set against what the loaded tree holds and against the host heap's
// zeroed blocks for as many records, untouched; its time against allocating them, and
// against allocating and clearing them. Arguments: features (20,000).
#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "fDict.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "mdlHeap.h"
#include "procMemory.h"
#include "qxFeatureTable.h"

using qmbench::resetPeak;
using qmbench::statusBytes;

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

int collect(Feature* node, void* nodes)
{
    static_cast<std::vector<Feature*>*>(nodes)->push_back(node);
    return 0;
}

/* bytes of the distinct pages under the records that hold a page of their own: what the
   process's resident figure hides when a load reuses pages that were resident before it */
double ownPageBytes(const std::vector<Feature*>& nodes)
{
    std::FILE* map = std::fopen("/proc/self/pagemap", "rb");
    if (!map)
        return 0;
    const uintptr_t page = 4096;
    std::set<uintptr_t> pages;
    for (const Feature* node : nodes)
        for (uintptr_t p = uintptr_t(node) & ~(page - 1); p < uintptr_t(node) + sizeof(Feature); p += page)
            pages.insert(p);
    long present = 0;
    for (uintptr_t p : pages)
    {
        uint64_t entry = 0;
        if (std::fseek(map, long(p / page * 8), SEEK_SET) == 0 && std::fread(&entry, 8, 1, map) == 1)
            present += (entry >> 63 & 1) && (entry >> 56 & 1);   /* present, mapped here alone */
    }
    std::fclose(map);
    return double(present) * double(page);
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Figures
{
    double walk = 0, save = 0, load = 0;
    double peak = 0;     /* bytes the load added at its highest */
    double resident = 0; /* bytes the load added, resident after it */
    double forest = 0;   /* bytes the loaded tree's nodes hold */
    double bare = 0;     /* allocating and clearing as many records */
    double zeroed = 0;   /* allocating as many zeroed records, untouched */
    double zeroedResident = 0;
    double ownPages = 0; /* bytes of the pages the loaded records lie on that are in memory */
    bool peakKnown = false;
};

void measureSave(int features, const std::filesystem::path& path, Figures& f)
{
    Feature* root = generate(features);
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, "Bench");
    std::strcpy(info.cVersionA, "1.0");
    info.pRoot = root;
    long count = 0;
    auto start = Clock::now();
    for (int i = 0; i < 10; ++i)
        featureTable_modifyFeatureList(root->pFirstChild, visit, &count);
    f.walk = seconds(start) / 10;
    start = Clock::now();
    if (fDict_saveDictionary(&info, path.wstring().c_str(), "Bench", FDICT_FORMAT) != 0)
        std::fprintf(stderr, "save failed\n");
    f.save = seconds(start);
    featureTable_destroyList(&root);
}

/* one load: the fastest so far kept */
void measureLoad(const std::filesystem::path& path, Figures& f)
{
    Feature* target = featureTable_createList(L"Target");
    f.peakKnown = resetPeak();
    const double before = statusBytes("VmRSS:");
    const auto start = Clock::now();
    if (fDict_loadDictionary(target, 0, path.wstring().c_str(), nullptr, nullptr, nullptr) != 0)
        std::fprintf(stderr, "load failed\n");
    const double load = seconds(start);
    f.load = f.load == 0 ? load : std::min(f.load, load);
    f.peak = std::max(f.peak, statusBytes("VmHWM:") - before);
    f.resident = std::max(f.resident, statusBytes("VmRSS:") - before);
    std::vector<Feature*> nodes;
    featureTable_modifyFeatureList(target, collect, &nodes);
    f.forest = double(nodes.size()) * double(sizeof(Feature));
    f.ownPages = std::max(f.ownPages, ownPageBytes(nodes));
    featureTable_destroyList(&target);
}

/* what no load can save: fresh zeroed memory for as many records from the host's heap,
   untouched, then each cleared once; the fastest kept */
void measureBare(Figures& f)
{
    std::vector<void*> blocks(size_t(f.forest / double(sizeof(Feature))));
    resetPeak();
    const double before = statusBytes("VmRSS:");
    auto start = Clock::now();
    for (void*& block : blocks)
        block = dlmSystem_mdlCalloc(1, sizeof(Feature));
    const double zeroed = seconds(start);
    f.zeroedResident = std::max(f.zeroedResident, statusBytes("VmRSS:") - before);
    for (void* block : blocks)
        std::memset(block, 0, sizeof(Feature));
    const double bare = seconds(start);
    f.zeroed = f.zeroed == 0 ? zeroed : std::min(f.zeroed, zeroed);
    f.bare = f.bare == 0 ? bare : std::min(f.bare, bare);
    for (void* block : blocks)
        dlmSystem_mdlFree(block);
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::filesystem::path pathOne = dir / "qm_measure_dictionary_1.dict";
    const std::filesystem::path pathTwo = dir / "qm_measure_dictionary_2.dict";
    Figures one, two;
    /* the tables are saved and freed first, so the loads' peaks hold only what they load */
    measureSave(n, pathOne, one);
    measureSave(2 * n, pathTwo, two);
    /* rounds alternate the sizes, so that the shared machine's load weighs on both alike */
    for (int round = 0; round < 5; ++round)
        for (Figures* f : {&one, &two})
            measureLoad(f == &one ? pathOne : pathTwo, *f);
    for (int round = 0; round < 5; ++round)
        for (Figures* f : {&one, &two})
            measureBare(*f);
    std::filesystem::remove(pathOne);
    std::filesystem::remove(pathTwo);
    std::printf("dictionary of %d features: save %.1f ms (%.0f features/s, %.0f times the walk), "
                "load %.1f ms (%.0f features/s, %.0f times the walk)\n",
                n, one.save * 1e3, n / one.save, one.save / one.walk, one.load * 1e3, n / one.load,
                one.load / one.walk);
    for (const Figures* f : {&one, &two})
        if (f->peakKnown)
            std::printf("load of %d features: peak memory %.1f MB, %.2f times the %.1f MB the loaded tree holds; "
                        "%.2f times as long as allocating and clearing as many records (%.1f ms)\n",
                        f == &one ? n : 2 * n, f->peak / 1e6, f->peak / f->forest, f->forest / 1e6, f->load / f->bare,
                        f->bare * 1e3);
        else
            std::printf("load of %d features: peak memory not measured (the high-water mark cannot be reset)\n",
                        f == &one ? n : 2 * n);
    for (const Figures* f : {&one, &two})
        std::printf("load of %d features: resident after it %.1f MB, %.2f times the tree's %.1f MB, %.2f times the "
                    "%.1f MB of as many zeroed records untouched; %.2f times as long as allocating them (%.1f ms)\n",
                    f == &one ? n : 2 * n, f->resident / 1e6, f->resident / f->forest, f->forest / 1e6,
                    f->resident / std::max(f->zeroedResident, 1.0), f->zeroedResident / 1e6, f->load / f->zeroed,
                    f->zeroed * 1e3);
    for (const Figures* f : {&one, &two})
        std::printf("load of %d features: the records' own pages in memory %.1f MB, %.2f times the tree's %.1f MB\n",
                    f == &one ? n : 2 * n, f->ownPages / 1e6, f->ownPages / f->forest, f->forest / 1e6);
    std::printf("twice the features: save %.2f times as long, load %.2f times as long\n", two.save / one.save,
                two.load / one.load);
    return 0;
}
