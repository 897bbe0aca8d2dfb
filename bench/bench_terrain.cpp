// A 513 x 513 terrain (16 x 16 chunks of 32 cells) drawn by a perspective
// camera, frame by frame: with the camera still, LOD, culling and indices
// are left alone and nothing is uploaded; with the camera circling, the
// LODs follow it and the stitched index lists come from the cache. Reports
// the frame time, the buffer uploads and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "3d/Terrain.h"
#include "BenchStage.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"

namespace {

long g_uploads = 0;

} // namespace

extern "C" {
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++g_uploads;
    __real_glBufferData(target, size, data, usage);
}
}

namespace {

using fw::bench::BenchStage;

constexpr int kMapSize = 513;

// Rolling hills as grey bytes, written once as a PNG.
std::string heightMapPath()
{
    static const std::string path = [] {
        std::vector<unsigned char> rgba;
        rgba.reserve(static_cast<size_t>(kMapSize * kMapSize * 4));
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                const double h = 127.5 + 60.0 * std::sin(x * 0.05) + 60.0 * std::cos(y * 0.037);
                const auto v = static_cast<unsigned char>(h);
                rgba.insert(rgba.end(), {v, v, v, 255});
            }
        }
        fw::Image image;
        image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), kMapSize, kMapSize, 8);
        const std::string file = "/tmp/fw_bench_terrain_513.png";
        image.saveToFile(file, false);
        return file;
    }();
    return path;
}

void runTerrainFrames(benchmark::State& state, bool moving)
{
    BenchStage stage(state, BenchStage::Target::ColourAndStencil);
    if (!stage.ready()) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    fw::Terrain::TerrainData data(heightMapPath(), "", fw::Size(32, 32), 20.0f, 1.0f);
    fw::Terrain* terrain = fw::Terrain::create(data, fw::Terrain::CrackFixMode::STITCH_LOWER);
    if (!terrain) {
        state.SkipWithError("the terrain was refused");
        return;
    }
    fw::Scene* scene = fw::Scene::create();
    fw::Camera* camera = fw::Camera::createPerspective(60.0f, 1.5f, 1.0f, 2000.0f);
    camera->setCameraFlag(fw::CameraFlag::USER1);
    scene->addChild(camera);
    terrain->setCameraMask(static_cast<unsigned short>(fw::CameraFlag::USER1));
    scene->addChild(terrain);
    director->runWithScene(scene);

    float angle = 0.0f;
    const auto place = [&] {
        camera->setPosition3D(fw::Vec3(150.0f * std::cos(angle), 60.0f, 150.0f * std::sin(angle)));
        camera->lookAt(fw::Vec3(0, 0, 0));
    };
    place();
    // One full circle fills the index caches.
    for (int i = 0; i < 64; ++i) {
        angle += 6.2831853f / 64.0f;
        place();
        director->mainLoop();
    }

    const long uploadsBefore = g_uploads;
    const long allocationsBefore = fw::bench::allocationCount();
    for (auto _ : state) {
        if (moving) {
            angle += 0.01f;
            place();
        }
        director->mainLoop();
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["uploads_per_frame"] = static_cast<double>(g_uploads - uploadsBefore) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(fw::bench::allocationCount() - allocationsBefore) / frames;
}

void BM_TerrainStillCamera(benchmark::State& state)
{
    runTerrainFrames(state, false);
}
BENCHMARK(BM_TerrainStillCamera)->Unit(benchmark::kMillisecond);

void BM_TerrainMovingCamera(benchmark::State& state)
{
    runTerrainFrames(state, true);
}
BENCHMARK(BM_TerrainMovingCamera)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
