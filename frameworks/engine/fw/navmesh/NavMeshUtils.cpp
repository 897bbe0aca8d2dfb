/*
 * Support code for building navigation tiles at run time. Text rows of a geometry file are parsed
 * into a fixed-size connection table, and the mesh processor hands that table to Detour with each
 * tile it processes, after adjusting polygon areas and flags. The allocator serves scratch memory
 * by advancing an offset in one block, and the compressor wraps FastLZ, turning its negative
 * results into Detour failure codes.
 */
#include "navmesh/NavMeshUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include "navmesh/FastLZ.h"

namespace fw {
namespace {

// Longest row kept, in characters; the buffer has one more for the terminator.
constexpr size_t kMaxRow = 511;

void scanRow(const char* row, OffMeshConnectionTable& table)
{
    const int slot = table.count;
    float v[7] = {};
    int bidir = 0;
    int area = 0;
    int flags = 0;
    // Scanning starts after the leading 'c' and stops at the first field that does not parse, so
    // missing trailing fields stay zero. "c 0 0 0 5 0 0 0.6 1" gives a link from (0,0,0) to
    // (5,0,0) with radius 0.6 and direction 1, and area and flags 0.
    std::sscanf(row + 1, "%f %f %f  %f %f %f %f %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &bidir,
                &area, &flags);
    // A connection at infinity or not a number would only poison the tiles
    // it is built into.
    for (float f : v) {
        if (!std::isfinite(f)) {
            // Leaving before count is raised keeps the slot free for the next row.
            return;
        }
    }
    // Six floats per connection, start then end: slot 2 fills indices 12 to 17.
    std::memcpy(&table.endpoints[slot * 6], v, sizeof(float) * 6);
    table.radii[slot] = v[6];
    table.directions[slot] = static_cast<uint8_t>(bidir & 0xff);
    table.areas[slot] = static_cast<uint8_t>(area & 0xff);
    table.flags[slot] = static_cast<uint16_t>(flags & 0xffff);
    table.userIds[slot] = 0;
    table.count = slot + 1;
}

} // namespace

void parseOffMeshConnections(const uint8_t* data, size_t size, OffMeshConnectionTable& table)
{
    table = OffMeshConnectionTable();
    char row[kMaxRow + 1];
    size_t length = 0;
    // Ends the collected row: only one starting with 'c' is scanned, and once the table is full
    // further ones are ignored.
    auto flush = [&] {
        row[length] = '\0';
        if (row[0] == 'c' && table.count < kMaxOffMeshConnections) {
            scanRow(row, table);
        }
        length = 0;
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            if (length > 0) {
                flush();
            }
            continue;
        }
        if (length == 0 && (c == ' ' || c == '\t')) {
            continue;
        }
        row[length++] = c;
        // A full buffer is flushed at once, which leaves room for the terminator; the rest of the
        // line is collected as a new row.
        if (length == kMaxRow) {
            flush();
        }
    }
    // The last row may have no newline after it.
    if (length > 0) {
        flush();
    }
}

LinearAllocator::LinearAllocator(int capacity)
{
    resize(capacity);
}

LinearAllocator::~LinearAllocator()
{
    dtFree(_buffer);
}

void LinearAllocator::resize(int capacity)
{
    // Contents are not carried over, so every pointer handed out earlier dies here. If the new
    // block cannot be had, capacity becomes 0 and alloc returns null.
    dtFree(_buffer);
    _buffer =
        capacity > 0 ? static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(capacity), DT_ALLOC_PERM)) : nullptr;
    _capacity = _buffer ? capacity : 0;
    _top = 0;
}

void LinearAllocator::reset()
{
    // The peak is recorded only here, so the high-water mark leaves out what was allocated since
    // the last reset.
    if (_top > _high) {
        _high = _top;
    }
    _top = 0;
}

void* LinearAllocator::alloc(size_t size)
{
    // Comparing with the space left avoids overflowing a sum: with capacity 100 and top 90, a
    // request for 20 exceeds 10 and gets null.
    if (!_buffer || size > static_cast<size_t>(_capacity - _top)) {
        return nullptr;
    }
    unsigned char* at = _buffer + _top;
    _top += static_cast<int>(size);
    return at;
}

// Single blocks are not given back; reset reclaims them all together.
void LinearAllocator::free(void* /*ptr*/)
{
}

int FastLZCompressor::maxCompressedSize(int bufferSize)
{
    // Five percent of headroom, cut to whole bytes: 10 gives 10.
    return static_cast<int>(static_cast<float>(bufferSize) * 1.05f);
}

dtStatus FastLZCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                    int maxCompressedSize, int* compressedSize)
{
    // Unlike a compressor that trusts the bound, a block that would not fit
    // is a failure, never a write past the end.
    if (bufferSize < 0 || maxCompressedSize < 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const int size =
        fastlz::compress(buffer, static_cast<size_t>(bufferSize), compressed, static_cast<size_t>(maxCompressedSize));
    if (size < 0) {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    *compressedSize = size;
    return DT_SUCCESS;
}

dtStatus FastLZCompressor::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                      int maxBufferSize, int* bufferSize)
{
    if (compressedSize < 0 || maxBufferSize < 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const int size =
        fastlz::decompress(compressed, static_cast<size_t>(compressedSize), buffer, static_cast<size_t>(maxBufferSize));
    *bufferSize = size;
    // The size is stored even when it is negative, so check the status before using it.
    return size < 0 ? DT_FAILURE : DT_SUCCESS;
}

void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags)
{
    for (int i = 0; i < params->polyCount; ++i) {
        // Must precede the test for area 0, so that polygons remapped here also get flag 1.
        // Polygons of other areas keep the area and flags they came with.
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
            polyAreas[i] = 0;
        }
        if (polyAreas[i] == 0) {
            polyFlags[i] = 1;
        }
    }
    // These are pointers into the table, not copies, so the table must outlive the processor and
    // the tile build. Each tile is offered the whole table; Detour keeps the connections that
    // start inside it.
    params->offMeshConVerts = _table->endpoints;
    params->offMeshConRad = _table->radii;
    params->offMeshConFlags = _table->flags;
    params->offMeshConAreas = _table->areas;
    params->offMeshConDir = _table->directions;
    params->offMeshConUserID = _table->userIds;
    params->offMeshConCount = _table->count;
}

} // namespace fw
