// Loaded model data kept per model path, so later sprites of one model build
// from memory: shared vertex data, each mesh's program state to clone, and the
// node and material records to rebuild skeletons and textures from. The key is
// the path as the caller wrote it. Used on the main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "3d/Bundle3DData.h"
#include "base/fwVector.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshVertexIndexData.h"

namespace fw {

struct Sprite3DCacheEntry {
    // Retained; shared by every sprite of the model.
    Vector<MeshVertexData*> meshVertexDatas;
    // Retained; the first sprite's program state of each mesh, in mesh order.
    Vector<GLProgramState*> glProgramStates;
    std::unique_ptr<NodeDatas> nodeDatas;
    std::unique_ptr<MaterialDatas> materialDatas;
};

class Sprite3DCache {
public:
    static Sprite3DCache* getInstance();
    // The shared cache when there is one; never makes it.
    static Sprite3DCache* peekInstance() { return s_instance; }
    // Every entry goes, then the cache itself.
    static void destroyInstance();

    // False, storing nothing, when the key is present.
    bool addEntry(const std::string& key, std::unique_ptr<Sprite3DCacheEntry> entry);
    // Null when absent.
    Sprite3DCacheEntry* findEntry(const std::string& key) const;
    void removeSprite3DData(const std::string& key);
    // Sprites already built keep their vertex data: they retain it.
    void removeAllSprite3DData();

    // A cache of its own, apart from the shared one (scripts make one with
    // new and own it).
    Sprite3DCache() = default;

private:
    std::unordered_map<std::string, std::unique_ptr<Sprite3DCacheEntry>> _entries;

    static Sprite3DCache* s_instance;
};

} // namespace fw
