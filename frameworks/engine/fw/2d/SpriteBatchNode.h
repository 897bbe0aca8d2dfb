// Draws many sprites that share one texture with a single batch command: its
// sprite descendants keep their quads in its texture atlas, in drawing order.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "renderer/BatchCommand.h"

namespace fw {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public AtlasTextureHolder {
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // Null when the texture is missing or the atlas cannot be made.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    // A capacity of 0 or less stands for the default.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool init() override;

    void setTexture(Texture2D* texture) override;

    // Every sprite below this node, in atlas order: descendants[i] has atlas
    // index i.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Takes the sprite (and its sprite children) into the atlas at its end.
    void appendChild(Sprite* sprite);
    // Takes the sprite (and its children) out of the atlas and out of batch mode.
    void removeSpriteFromAtlas(Sprite* sprite);
    // An index outside the children does nothing.
    void removeChildAtIndex(ssize_t index, bool doCleanup);

    // Grows the atlas by a third (capacity 29 -> 40 -> 54 -> 73).
    void increaseAtlasCapacity();
    // Grows the atlas to newCapacity when that is larger.
    void reserveCapacity(ssize_t newCapacity);

    // Gives parent's subtree consecutive atlas indices from `index` (children
    // with negative Z before the parent); returns the next free index. The
    // parent is a sprite of this batch or the batch itself.
    ssize_t rebuildIndexInOrder(Node* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    // Where a sprite already placed among its siblings belongs in the atlas.
    ssize_t atlasIndexForChild(Sprite* sprite, int z);
    void reorderBatch(bool reorder);

    // Places a sprite's quad at `index` without making it a child (used by
    // nodes that manage their own sprites).
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // Adds a child whose quad the caller writes itself; its atlas index is z.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);

    std::string getDescription() const override;

    using Node::addChild;
    // Only sprites are taken; other nodes are refused with a log line.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;

    // Lets every dirty sprite rewrite its quad, then queues one batch command.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Draws the whole subtree through the atlas; children are not visited.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    SpriteBatchNode();

protected:
    ~SpriteBatchNode() override;

    void refreshBlendFunc();
    void swapAtlasEntries(ssize_t oldIndex, ssize_t newIndex);
    void renumberAtlasIndex(Sprite* sprite, ssize_t& index);
    // Grows the atlas when it is full; false when it cannot grow.
    bool makeRoomForOneMore();
    // Whether the child may join this batch; logs why not.
    bool acceptsChild(Node* child) const;

    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;

private:
    SpriteBatchNode(const SpriteBatchNode&) = delete;
    SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;
};

} // namespace fw
