/*
 * Keeps the quads of a tree of sprites in one texture atlas so that the tree is drawn with a
 * single command. Adding a child appends its whole sprite subtree to the end of the atlas and
 * marks the order dirty; the next visit sorts the children, renumbers the subtree in drawing
 * order, lets the children update their quads and queues the command. The descendants list, the
 * atlas quads and each sprite's atlas index describe the same order, so code that moves one has to
 * move the others. Growth of the atlas can fail, and callers check for that before they insert.
 */
#include "2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// The next size of a full atlas: a third more, so that appends stay amortised.
ssize_t grownCapacity(ssize_t capacity)
{
    // Adding 1 before scaling makes the result larger even for tiny sizes, where integer division
    // would otherwise round the gain away: 0 gives 1, 1 gives 2, 2 gives 4.
    return (capacity + 1) * 4 / 3;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    return createInitialized<SpriteBatchNode>(&SpriteBatchNode::initWithTexture, texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    return createInitialized<SpriteBatchNode>(&SpriteBatchNode::initWithFile, fileImage, capacity);
}

SpriteBatchNode::SpriteBatchNode() : AtlasTextureHolder(BlendFunc::ALPHA_PREMULTIPLIED)
{
}

SpriteBatchNode::~SpriteBatchNode() = default;

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Without a cache the texture is null, which initWithTexture turns into a plain failure.
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture) {
        return false;
    }
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity <= 0) {
        capacity = DEFAULT_CAPACITY;
    }
    // The capacity has to be positive by now, hence the default chosen just above.
    if (!replaceWithNewAtlas(texture, capacity)) {
        return false;
    }
    refreshBlendFunc();

    // Both lists get room for as many sprites as the atlas has quads, so filling it the first time
    // need not reallocate the descendants.
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));

    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

bool SpriteBatchNode::init()
{
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return false;
    }
    texture->autorelease();
    // The 0 selects DEFAULT_CAPACITY, so a batch made this way starts with an empty texture and
    // room for 29 quads.
    return initWithTexture(texture, 0);
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) {
        return;
    }
    _textureAtlas->setTexture(texture);
    refreshBlendFunc();
}

void SpriteBatchNode::refreshBlendFunc()
{
    refreshBlendFuncForTexture(this, &_blendFunc, getTexture());
}

std::string SpriteBatchNode::getDescription() const
{
    char buf[64];
    // The text needs at most 37 characters even for the longest 32-bit tag, so it fits the buffer.
    std::snprintf(buf, sizeof(buf), "<SpriteBatchNode | tag = %d>", _tag);
    return buf;
}

// ---------------------------------------------------------------- capacity

void SpriteBatchNode::increaseAtlasCapacity()
{
    if (!_textureAtlas) {
        return;
    }
    const ssize_t quantity = grownCapacity(_textureAtlas->getCapacity());
    if (!_textureAtlas->resizeCapacity(quantity)) {
        log("SpriteBatchNode: cannot grow the atlas to %ld quads", static_cast<long>(quantity));
    }
}

void SpriteBatchNode::reserveCapacity(ssize_t newCapacity)
{
    // A smaller or equal request returns early, so this never shrinks the atlas.
    if (!_textureAtlas || newCapacity <= _textureAtlas->getCapacity()) {
        return;
    }
    if (!_textureAtlas->resizeCapacity(newCapacity)) {
        log("SpriteBatchNode: cannot grow the atlas to %ld quads", static_cast<long>(newCapacity));
    }
}

bool SpriteBatchNode::makeRoomForOneMore()
{
    if (!_textureAtlas) {
        return false;
    }
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        // increaseAtlasCapacity reports failure only in the log, so success is read from the
        // capacity itself: a full atlas of 29 that became 40 returns true.
        const ssize_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        // A failed resize empties the atlas; nothing more may go in then.
        return _textureAtlas->getCapacity() > before;
    }
    return true;
}

// ---------------------------------------------------------------- children

bool SpriteBatchNode::acceptsChild(Node* child) const
{
    // Null passes this test without a log line; both addChild overloads test for it again before
    // they append.
    if (child && !dynamic_cast<Sprite*>(child)) {
        log("SpriteBatchNode::addChild: only sprites can be added to a batch node");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag)
{
    if (!acceptsChild(child)) {
        return;
    }
    Node::addChild(child, zOrder, tag);
    // Node refuses a child that already has a parent: only what it adopted
    // joins the atlas.
    if (child && child->getParent() == this) {
        // The static cast relies on acceptsChild having already proved that the child is a Sprite.
        appendChild(static_cast<Sprite*>(child));
    }
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    if (!acceptsChild(child)) {
        return;
    }
    Node::addChild(child, zOrder, name);
    if (child && child->getParent() == this) {
        appendChild(static_cast<Sprite*>(child));
    }
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    if (!sprite || !_textureAtlas) {
        return;
    }
    // Without room the sprite stays out of batch mode: a batched sprite
    // without a quad would write outside the atlas.
    if (!makeRoomForOneMore()) {
        return;
    }
    // The quad goes to the end whatever the sprite's Z order is, so the order must be rebuilt
    // before the next draw; sortAllChildren does nothing unless this flag is set.
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    _descendants.push_back(sprite);
    // Taken after the push, so it is the sprite's own slot: with three descendants already present
    // the new one gets index 3.
    const ssize_t index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);

    // Children follow their parent here even when their Z is negative; renumberAtlasIndex later
    // moves those in front of it.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            appendChild(childSprite);
        }
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (!sprite || !_textureAtlas) {
        return;
    }
    // The atlas index normally points straight at the sprite; search only
    // when it does not.
    auto it = _descendants.end();
    const ssize_t atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex >= 0 && atlasIndex < static_cast<ssize_t>(_descendants.size()) &&
        _descendants[static_cast<size_t>(atlasIndex)] == sprite) {
        it = _descendants.begin() + atlasIndex;
    } else {
        it = std::find(_descendants.begin(), _descendants.end(), sprite);
    }
    // Only a sprite of this batch has a quad here; the index of any other
    // would remove someone else's.
    if (it != _descendants.end()) {
        // Sprites added without a quad may have none to remove.
        const ssize_t index = sprite->getAtlasIndex();
        if (index >= 0 && index < _textureAtlas->getTotalQuads()) {
            _textureAtlas->removeQuadAtIndex(index);
        }
        // Closes the gap so that descendants[i] keeps atlas index i: removing index 2 of five
        // turns 3 and 4 into 2 and 3. This has to happen before the erase, which invalidates the
        // iterator.
        for (auto later = it + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(it);
    }
    sprite->setBatchNode(nullptr);

    // The children's indices have already been shifted by the removal above, so the direct lookup
    // still finds them.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            removeSpriteFromAtlas(childSprite);
        }
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this) {
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        // The atlas is updated first, while the sprite is still a child, so the pointer is not
        // used after the base class has let go of it.
        removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup)
{
    if (index < 0 || index >= static_cast<ssize_t>(_children.size())) {
        return;
    }
    // Goes through removeChild so that the sprite's quad and descendants entry leave along with
    // the child.
    removeChild(_children.at(index), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // The descendants include sprites at every depth, so nested ones leave batch mode too. This
    // runs before the base class drops the children, since the list holds plain pointers. Clearing
    // everything at once also avoids shifting the later indices for each removed sprite.
    for (Sprite* sprite : _descendants) {
        sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas) {
        _textureAtlas->removeAllQuads();
    }
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder)
{
    if (!child || child->getParent() != this) {
        return;
    }
    // An unchanged Z order needs no new sort.
    if (zOrder == child->getLocalZOrder()) {
        return;
    }
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::reorderBatch(bool reorder)
{
    _reorderChildDirty = reorder;
}

// ---------------------------------------------------------------- ordering

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    Node::sortAllChildren();
    if (!_children.empty()) {
        // The child lists at every level must be sorted before any index is given out, because
        // renumberAtlasIndex takes them in the order it finds them.
        for (Node* child : _children) {
            child->sortAllChildren();
        }
        // One counter runs through all top-level subtrees, so each subtree starts where the
        // previous one ended.
        ssize_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                renumberAtlasIndex(sprite, index);
            }
        }
    }
    _reorderChildDirty = false;
}

// Walks the subtree in drawing order: children with negative Z, the sprite itself, then the other
// children. It expects sorted children and leaves index at the next free slot. For a sprite with
// children at Z -1 and 2, starting from 5, the first child gets 5, the sprite 6 and the second
// child 7.
void SpriteBatchNode::renumberAtlasIndex(Sprite* sprite, ssize_t& index)
{
    auto assign = [&]() {
        const ssize_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(index);
        if (oldIndex != index) {
            // The sprite that held the slot moves to the old one and gets its final index when its
            // own turn comes. To turn A, B, C into C, A, B, C swaps with A (C, B, A), then A swaps
            // with B (C, A, B), and B is already in place.
            swapAtlasEntries(oldIndex, index);
        }
        ++index;
    };

    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        assign();
        return;
    }
    bool assigned = false;
    // With sorted children, a first child at Z 0 or above means that none is negative, so the
    // sprite comes first.
    if (children.at(0)->getLocalZOrder() >= 0) {
        assign();
        assigned = true;
    }
    for (Node* child : children) {
        if (!assigned && child->getLocalZOrder() >= 0) {
            assign();
            assigned = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) {
            renumberAtlasIndex(childSprite, index);
        }
    }
    // Every child had a negative Z, so the sprite is drawn after all of them.
    if (!assigned) {
        assign();
    }
}

// Exchanges two slots in both the atlas and the descendants list. The caller has already given the
// moving sprite its new index, so only the displaced one is renumbered here.
void SpriteBatchNode::swapAtlasEntries(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    // Indices outside the descendants would swap memory that holds no quad.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        return;
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // Must come before the list swap: until then the slot at newIndex still holds the displaced
    // sprite.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// Makes two passes over the children, so unlike renumberAtlasIndex it does not need them sorted.
// It sets index numbers only; the quads and the descendants list stay where they are.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, ssize_t index)
{
    const Vector<Node*>& children = parent->getChildren();
    for (Node* child : children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getLocalZOrder() < 0) {
            index = rebuildIndexInOrder(sprite, index);
        }
    }
    // The batch has no quad of its own, so when it is the parent no index is used up for it.
    if (auto* parentSprite = dynamic_cast<Sprite*>(parent); parentSprite && parent != this) {
        parentSprite->setAtlasIndex(index);
        ++index;
    }
    for (Node* child : children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getLocalZOrder() >= 0) {
            index = rebuildIndexInOrder(sprite, index);
        }
    }
    return index;
}

namespace {

// The atlas index of the sprite reached by stepping down through each
// sprite's last (or first) child while that child is a sprite.
ssize_t batchEdgeAtlasIndex(Sprite* sprite, bool last)
{
    while (!sprite->getChildren().empty()) {
        Node* child = last ? sprite->getChildren().back() : sprite->getChildren().front();
        auto* next = dynamic_cast<Sprite*>(child);
        if (!next) {
            break;
        }
        sprite = next;
    }
    return sprite->getAtlasIndex();
}

} // namespace

ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite)
{
    return batchEdgeAtlasIndex(sprite, true);
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite)
{
    return batchEdgeAtlasIndex(sprite, false);
}

// Works from the sibling just before the sprite, so the sprite must already stand in its parent's
// child list. A parent other than this batch has to be a Sprite, as the cast below relies on it.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z)
{
    Node* parent = sprite->getParent();
    if (!parent) {
        return 0;
    }
    const Vector<Node*>& siblings = parent->getChildren();
    const ptrdiff_t i = siblings.getIndex(sprite);
    Sprite* prev = i > 0 ? dynamic_cast<Sprite*>(siblings.at(i - 1)) : nullptr;

    if (parent == static_cast<Node*>(this)) {
        return prev ? highestAtlasIndexInChild(prev) + 1 : 0;
    }
    auto* parentSprite = static_cast<Sprite*>(parent);
    if (!prev) {
        // A first child with negative Z takes the parent's present slot, to be drawn before it;
        // otherwise it goes directly behind the parent. With the parent at 4 that gives 4 or 5.
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    }
    // Both lie on the same side of the parent, so the sprite follows the sibling's whole subtree:
    // if that ends at 6, the result is 7.
    if ((prev->getLocalZOrder() < 0) == (z < 0)) {
        return highestAtlasIndexInChild(prev) + 1;
    }
    // In a sorted list this is the first child with Z 0 or above after negative ones, so it comes
    // right behind the parent.
    return parentSprite->getAtlasIndex() + 1;
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || !_textureAtlas || index < 0) {
        return;
    }
    // One growth step may not reach the index, hence the loop: for index 50 a capacity of 29 goes
    // to 40 and then to 54. It gives up when a step brings no gain, which would otherwise repeat
    // forever.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const ssize_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (_textureAtlas->getCapacity() <= before) {
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);
    sprite->setDirty(true);
    // The sprite is not made a child here, so draw() would not reach it; its quad is placed at
    // once. It is marked dirty first because a clean sprite leaves its quad alone.
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag)
{
    if (!child) {
        return this;
    }
    child->setAtlasIndex(z);
    // Inserts before the first descendant whose index is not below z, which keeps the list ordered
    // by index: among 1, 4 and 7, a z of 5 lands between 4 and 7.
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    // Calls the base class directly, because this class's own addChild would append a quad and
    // replace the index set above.
    Node::addChild(child, z, tag);
    // Keeps the next sortAllChildren from renumbering the sprites and overwriting the index chosen
    // by the caller.
    _reorderChildDirty = false;
    return this;
}

// ---------------------------------------------------------------- drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // Sorting comes before drawing because the order of quads in the atlas is the order in which
    // they are drawn.
    sortAllChildren();

    resolveNormalizedPosition(parentFlags);

    Camera* camera = Camera::getVisitingCamera();
    // With no visiting camera the batch is drawn regardless of its mask.
    if (camera && (camera->getCameraFlag() & _cameraMask) == 0) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (_director) {
        // Every push needs the matching pop after draw, or later nodes would see this node's
        // matrix.
        _director->pushModelView(_modelViewTransform);
    }
    draw(renderer, _modelViewTransform, flags);
    if (_director) {
        _director->popModelView();
    }
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) {
        return;
    }
    // Each child walks its own subtree; clean sprites leave their quads alone.
    for (Node* child : _children) {
        // Has to finish before the command is queued, so that the atlas holds this frame's
        // positions.
        child->updateTransform();
    }
    // The command is a member that is set up again for each draw, so no command is allocated per
    // frame.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

} // namespace fw
