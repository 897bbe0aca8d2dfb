// The pieces that adapt Detour's tile cache to the engine: its scratch
// allocator, its tile compressor, the rules applied to every rebuilt tile,
// and the off-mesh connections read from a geometry file.
#pragma once

#include <cstddef>
#include <cstdint>

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

namespace fw {

// Capacity of the geometry file's connection table.
constexpr int kMaxOffMeshConnections = 256;

struct OffMeshConnectionTable {
    float endpoints[kMaxOffMeshConnections * 6] = {};
    float radii[kMaxOffMeshConnections] = {};
    uint8_t directions[kMaxOffMeshConnections] = {};
    uint8_t areas[kMaxOffMeshConnections] = {};
    uint16_t flags[kMaxOffMeshConnections] = {};
    uint32_t userIds[kMaxOffMeshConnections] = {};
    int count = 0;
};

// Reads the connection rows of a geometry file into `table` (count reset).
void parseOffMeshConnections(const uint8_t* data, size_t size, OffMeshConnectionTable& table);

// A bump allocator the tile cache resets before each tile it builds.
class LinearAllocator : public dtTileCacheAlloc {
public:
    explicit LinearAllocator(int capacity);
    ~LinearAllocator() override;

    void resize(int capacity);
    void reset() override;
    void* alloc(size_t size) override;
    void free(void* ptr) override;

    int getCapacity() const { return _capacity; }
    int getTop() const { return _top; }
    int getHighWaterMark() const { return _high; }

private:
    unsigned char* _buffer = nullptr;
    int _capacity = 0;
    int _top = 0;
    int _high = 0;
};

class FastLZCompressor : public dtTileCacheCompressor {
public:
    int maxCompressedSize(int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed, int maxCompressedSize,
                      int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer, int maxBufferSize,
                        int* bufferSize) override;
};

// Area and flag rules and the geometry file's off-mesh connections, applied
// to each tile the tile cache builds.
class MeshProcess : public dtTileCacheMeshProcess {
public:
    explicit MeshProcess(const OffMeshConnectionTable* table) : _table(table) {}
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

private:
    const OffMeshConnectionTable* _table;
};

} // namespace fw
