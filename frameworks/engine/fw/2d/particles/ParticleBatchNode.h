// Draws any number of quad particle systems that share one texture with a
// single batch command. Each child owns a run of quads in the node's atlas,
// as long as its total particles, in child order; children write their
// particles straight into their runs.
#pragma once

#include <sys/types.h>

#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "renderer/BatchCommand.h"

namespace fw {

class ParticleSystem;
class Texture2D;
class TextureAtlas;

class ParticleBatchNode : public Node, public AtlasTextureHolder {
public:
    static constexpr int DEFAULT_CAPACITY = 500;

    // Autoreleased.
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
    static ParticleBatchNode* create(const std::string& imageFile, int capacity = DEFAULT_CAPACITY);

    ParticleBatchNode();

    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& imageFile, int capacity);

    void setTexture(Texture2D* texture) override;

    // Opens a run of the system's total particles at `index` (clamped to the
    // quads in use) and renumbers every child's run.
    void insertChild(ParticleSystem* system, int index);
    // An index outside the children does nothing.
    void removeChildAtIndex(int index, bool doCleanup);
    // Collapses one atlas quad to a point; indices outside the atlas are ignored.
    void disableParticle(int particleIndex);

    using Node::addChild;
    // Only particle systems are taken; other nodes are refused with a log line.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;

    // Children are never visited: their particles reach the screen through
    // the atlas alone.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~ParticleBatchNode() override;

    // Inserts the child by z order (after its equals), takes it into the
    // tree, and answers its position among the children.
    ptrdiff_t addChildHelper(ParticleSystem* child, int z, int tag, const std::string& name, bool setTag);
    void addSystem(Node* child, int zOrder, int tag, const std::string& name, bool setTag);
    // Each child's run starts where the previous one ends.
    void updateAllAtlasIndexes();
    // The position the children would give a new child of z order z.
    ptrdiff_t searchNewPositionInChildrenForZ(int z) const;

    BatchCommand _batchCommand;

private:
    ParticleBatchNode(const ParticleBatchNode&) = delete;
    ParticleBatchNode& operator=(const ParticleBatchNode&) = delete;
};

} // namespace fw
