// Inputs whose cost used to grow faster than their size:
// - an armature of one chain of N bones: built, entered into a running
//   parent with a listener on the leaf bone, reordered at the root, stepped
//   once and taken out again (1,000 bones took seconds, 50,000 overflowed
//   the stack);
// - a skeleton file of one chain of N bones, read (each parent was found by
//   a linear search by name);
// - an OBJ model of one face of N corners, loaded (the face is cut into
//   triangles in time that grows with the square of its corners; past 4,096
//   corners it is refused).
// Time per input.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "3d/Bundle3D.h"
#include "base/AutoreleasePool.h"
#include "base/EventListenerCustom.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/sinew/AttachmentLoader.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/SkeletonData.h"
#include "editor-support/sinew/SkeletonJson.h"

namespace {

void BM_ArmatureChain(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    using namespace atelier;
    auto* data = ArmatureData::create();
    data->name = "chain";
    for (int i = bones - 1; i >= 0; --i) {
        auto* bone = BoneData::create();
        bone->name = "b" + std::to_string(i);
        bone->parentName = i == 0 ? "" : "b" + std::to_string(i - 1);
        data->addBoneData(bone);
    }
    ArmatureDataManager::getInstance()->addArmatureData("chain", data);
    auto* animation = AnimationData::create();
    animation->name = "chain";
    ArmatureDataManager::getInstance()->addAnimationData("chain", animation);
    fw::EventDispatcher* dispatcher = fw::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    fw::Node* stage = fw::Node::create();
    stage->retain();
    stage->onEnter();
    for (auto _ : state) {
        Armature* armature = Armature::create("chain");
        stage->addChild(armature);
        auto* listener = fw::EventListenerCustom::create("chain", [](fw::EventCustom*) {});
        dispatcher->addEventListenerWithSceneGraphPriority(listener,
                                                           armature->getBone("b" + std::to_string(bones - 1)));
        armature->getBone("b0")->setLocalZOrder(1);
        armature->update(0.0f);
        stage->removeChild(armature);
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    stage->onExit();
    stage->release();
    ArmatureDataManager::destroyInstance();
    state.SetItemsProcessed(state.iterations() * bones);
}

sinew::snAttachment* noAttachment(sinew::snAttachmentLoader*, sinew::snSkin*, int, const char*, const char*)
{
    return nullptr;
}

void disposeLoader(sinew::snAttachmentLoader* loader)
{
    sinew::_spAttachmentLoader_deinit(loader);
}

void BM_SkeletonJsonChain(benchmark::State& state)
{
    using namespace sinew;
    const int bones = static_cast<int>(state.range(0));
    std::string json = R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"b0"})";
    for (int i = 1; i < bones; ++i) {
        json += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"("})";
    }
    json += "]}";
    auto* loader = SN_NEW(snAttachmentLoader);
    _spAttachmentLoader_init(loader, disposeLoader, noAttachment, nullptr, nullptr);
    snSkeletonJson* reader = snSkeletonJson_create(loader);
    for (auto _ : state) {
        snSkeletonData* data = snSkeletonJson_readSkeletonData(reader, json.c_str());
        if (!data || data->bonesCount != bones) {
            state.SkipWithError("the skeleton could not be read");
            break;
        }
        snSkeletonData_dispose(data);
    }
    snSkeletonJson_dispose(reader);
    snAttachmentLoader_dispose(loader);
    state.SetItemsProcessed(state.iterations() * bones);
}

void BM_ObjOneFace(benchmark::State& state)
{
    const int corners = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < corners; ++i) {
        const double a = 6.283185307179586 * i / corners;
        text += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    }
    text += "f";
    for (int i = 1; i <= corners; ++i) {
        text += " " + std::to_string(i);
    }
    text += "\n";
    const std::string path = "/tmp/bench_long_chains_" + std::to_string(corners) + ".obj";
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        fw::MeshDatas meshes;
        fw::MaterialDatas materials;
        fw::NodeDatas nodes;
        benchmark::DoNotOptimize(fw::Bundle3D::loadObjFile(meshes, materials, nodes, path));
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_ArmatureChain)->Arg(1000)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SkeletonJsonChain)->Arg(20000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ObjOneFace)->Arg(4096)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
