// 100 lit 3D model nodes drawn by the director's frame on a headless GL
// context: the time per frame, the heap allocations per frame after warm-up
// (the frame path allocates nothing, so a non-zero count fails the
// benchmark) and the draw calls per frame (glDrawElements, wrapped at link
// time).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchContext.h"

#include <GLES2/gl2.h>

#include <memory>
#include <new>
#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "3d/Light.h"
#include "3d/Sprite3D.h"
#include "BenchGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/GLProgram.h"

namespace {
long g_drawElements = 0;
} // namespace

extern "C" {
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_drawElements;
    __real_glDrawElements(mode, count, type, indices);
}
}

namespace {

using namespace fw;

constexpr int kSprites = 100;
constexpr int kWarmUpFrames = 10;

// A quad with normals, built into a node the way a model file's records are.
class BenchSprite : public Sprite3D {
public:
    static BenchSprite* create()
    {
        auto* sprite = new (std::nothrow) BenchSprite();
        sprite->init();
        sprite->autorelease();
        MeshDatas meshes;
        auto mesh = std::make_unique<MeshData>();
        mesh->vertex = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1};
        mesh->attribs = {MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                         MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12}};
        mesh->attribCount = 2;
        mesh->subMeshIndices = {{0, 1, 2, 2, 1, 3}};
        mesh->subMeshIds = {"quad"};
        mesh->subMeshCount = 1;
        meshes.meshDatas.push_back(std::move(mesh));
        NodeDatas nodes;
        auto node = std::make_unique<NodeData>();
        node->id = "quad";
        node->models.push_back(std::make_unique<ModelData>());
        node->models.back()->subMeshId = "quad";
        nodes.nodes.push_back(std::move(node));
        sprite->buildFromModelData(nodes, meshes, MaterialDatas());
        return sprite;
    }
};

void purgeDirector()
{
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_Sprite3DFrame(benchmark::State& state)
{
    std::unique_ptr<host::GLContext> context = bench::currentContextOrSkip(state, true);
    if (!context) {
        return;
    }
    Director* director = Director::getInstance();
    auto* view = new bench::BenchGLView(context.get());
    director->setOpenGLView(view);
    view->release();

    Scene* scene = Scene::create();
    scene->addChild(DirectionLight::create(Vec3(0, -1, -1), Color3B(255, 255, 255)));
    scene->addChild(AmbientLight::create(Color3B(40, 40, 40)));
    for (int i = 0; i < kSprites; ++i) {
        BenchSprite* sprite = BenchSprite::create();
        sprite->setPosition3D(Vec3(static_cast<float>(40 + (i % 10) * 90), static_cast<float>(40 + (i / 10) * 60), 0));
        sprite->setScale(30.0f);
        scene->addChild(sprite);
    }
    director->runWithScene(scene);
    // The first frames switch the scene in, choose lit materials and size
    // the lists they reuse.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        director->mainLoop();
    }
    const long before = bench::allocationCount();
    const long drawsBefore = g_drawElements;
    for (auto _ : state) {
        director->mainLoop();
    }
    const double frames = static_cast<double>(state.iterations());
    const long allocations = bench::allocationCount() - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(g_drawElements - drawsBefore) / frames);
    state.counters["sprites"] = kSprites;
    if (allocations != 0) {
        state.SkipWithError("the frame path allocated on the heap");
    }
    purgeDirector();
}
BENCHMARK(BM_Sprite3DFrame)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
