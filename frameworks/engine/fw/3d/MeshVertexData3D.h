// Builds a mesh record's GL buffers: one vertex buffer with its stream table
// and one index buffer per sub-mesh, each with its id and local box.
#pragma once

#include "3d/Bundle3DData.h"
#include "renderer/MeshVertexIndexData.h"

namespace fw {

// Autoreleased; every buffer is static (uploaded once). A record whose
// vertices or layout give no addressable buffer still yields its sub-meshes,
// without a vertex buffer; an empty index list gives a sub-mesh without an
// index buffer.
MeshVertexData* createMeshVertexData(const MeshData& meshdata);

} // namespace fw
