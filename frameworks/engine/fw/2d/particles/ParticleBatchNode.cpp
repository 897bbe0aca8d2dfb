/*
 * Draws the particles of many systems with a single command from one shared texture atlas. Each
 * child system owns a run of consecutive quads, which starts at its atlas index and is as long as
 * its total particle count. The child list is sorted by z and the runs follow the same order, so
 * adding, removing or reordering a child changes the list, the quads and the indexes together.
 * updateAllAtlasIndexes() comes after the list change, because it derives the indexes from the
 * list.
 */
#include "2d/particles/ParticleBatchNode.h"

#include <algorithm>
#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "2d/particles/ParticleSystem.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity)
{
    return createInitialized<ParticleBatchNode>(&ParticleBatchNode::initWithTexture, texture, capacity);
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity)
{
    return createInitialized<ParticleBatchNode>(&ParticleBatchNode::initWithFile, imageFile, capacity);
}

ParticleBatchNode::ParticleBatchNode() : AtlasTextureHolder(BlendFunc::ALPHA_PREMULTIPLIED)
{
}

ParticleBatchNode::~ParticleBatchNode() = default;

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity)
{
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas) {
        // An atlas that could not get its arrays stays, empty: drawing and
        // the children's writes check its capacity.
        atlas->initWithTexture(texture, capacity);
    }
    // The new atlas already carries the one reference this node owns, so only the old one is
    // released. If the allocation failed the pointer becomes null, which is why the other methods
    // test it.
    if (_textureAtlas) {
        _textureAtlas->release();
    }
    _textureAtlas = atlas;
    // Room for the children is only a hint; a script's wild capacity must
    // not make it a failed reservation.
    if (capacity > 0) {
        _children.reserve(std::min(capacity, 1024));
    }
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // A null texture is passed on and does not fail the initialiser.
    Texture2D* texture = cache ? cache->addImage(imageFile) : nullptr;
    return initWithTexture(texture, capacity);
}

void ParticleBatchNode::setTexture(Texture2D* texture)
{
    if (_textureAtlas) {
        _textureAtlas->setTexture(texture);
    }
    // Only the default blend is replaced; one that was chosen differently stays as it is.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// ---------------------------------------------------------------- children

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag)
{
    addSystem(child, zOrder, tag, std::string(), true);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    addSystem(child, zOrder, INVALID_TAG, name, false);
}

// Common path of both addChild forms; setTag decides whether the tag or the name is stored. The
// child gets its place in the list first, because its run of quads starts where its predecessor's
// ends.
void ParticleBatchNode::addSystem(Node* child, int zOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAdopt(child)) {
        return;
    }
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode::addChild: only particle systems can be added");
        return;
    }
    // One command draws all systems with one blend function, and the first system decides it. This
    // has to be asked before the helper fills the list.
    if (_children.empty()) {
        setBlendFunc(system->getBlendFunc());
    }
    const ptrdiff_t position = addChildHelper(system, zOrder, tag, name, setTag);
    int atlasIndex = 0;
    if (position > 0) {
        auto* previous = static_cast<ParticleSystem*>(_children.at(position - 1));
        // A predecessor at 100 with 50 particles puts the new run at 150.
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(system, atlasIndex);
    system->setBatchNode(this);
}

// Finds the first child with a greater z, so a newcomer lands behind its equals: among z values 0,
// 1, 1, 2 a new 1 gets position 3. With none greater, the result is the end of the list.
ptrdiff_t ParticleBatchNode::searchNewPositionInChildrenForZ(int z) const
{
    const ptrdiff_t count = _children.size();
    for (ptrdiff_t i = 0; i < count; ++i) {
        if (_children.at(i)->getLocalZOrder() > z) {
            return i;
        }
    }
    return count;
}

ptrdiff_t ParticleBatchNode::addChildHelper(ParticleSystem* child, int z, int tag, const std::string& name, bool setTag)
{
    if (_children.empty()) {
        _children.reserve(4);
    }
    const ptrdiff_t position = searchNewPositionInChildrenForZ(z);
    _children.insert(position, child);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    // Set while the child has no parent yet, so the change of z asks nobody to reorder.
    child->setLocalZOrder(z);
    // The sort key follows the list: ties in order of arrival.
    child->updateOrderOfArrival();
    child->setParent(this);
    // A node that is already on stage has had its own enter calls, so a late child must be given
    // them here.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return position;
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index)
{
    if (!system || !_textureAtlas) {
        return;
    }
    const ssize_t inUse = _textureAtlas->getTotalQuads();
    // Kept within the quads in use, so that no hole can open between runs.
    index = static_cast<int>(std::max<ssize_t>(0, std::min<ssize_t>(index, inUse)));
    system->setAtlasIndex(index);
    const ssize_t count = std::max(0, system->getTotalParticles());

    // Grows to exactly what is needed. The cells gained at the end are blanked, as nothing has
    // written them yet.
    if (inUse + count > _textureAtlas->getCapacity()) {
        if (!_textureAtlas->resizeCapacity(inUse + count)) {
            log("ParticleBatchNode: no memory for %zd particle quads", static_cast<ssize_t>(inUse + count));
            return;
        }
        _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getCapacity() - count, count);
    }
    if (index + count != _textureAtlas->getTotalQuads()) {
        _textureAtlas->moveQuadsFromIndex(index, index + count);
    }
    _textureAtlas->increaseTotalQuadsWith(count);
    _textureAtlas->getQuads(); // counts the atlas changed
    // Later systems now start count quads further on. With runs of 100 and 20, a system of 50 put
    // between them takes index 100 and the last one goes from 100 to 150.
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child) {
        return;
    }
    auto* system = dynamic_cast<ParticleSystem*>(child);
    // Systems that belong to another parent are left alone, since their atlas indexes do not refer
    // to this atlas.
    if (!system || _children.getIndex(child) < 0) {
        return;
    }
    if (_textureAtlas) {
        const ssize_t inUse = _textureAtlas->getTotalQuads();
        // Index and count are cut to the quads in use, because a system's total may have changed
        // since it joined.
        const ssize_t index = std::max(0, std::min<int>(system->getAtlasIndex(), static_cast<int>(inUse)));
        const ssize_t count = std::max<ssize_t>(0, std::min<ssize_t>(system->getTotalParticles(), inUse - index));
        _textureAtlas->removeQuadsAtIndex(index, count);
        const ssize_t end = _textureAtlas->getTotalQuads();
        // Blanks the cells freed at the end: removing 50 of 170 quads leaves 120 in use and clears
        // 120 to 169.
        _textureAtlas->fillWithEmptyQuadsFromIndex(end, std::min(count, _textureAtlas->getCapacity() - end));
    }
    // Detached while the list still holds it; Node::removeChild may drop the last reference, so
    // the system is not touched afterwards.
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChildAtIndex(int index, bool doCleanup)
{
    if (index < 0 || index >= _children.size()) {
        return;
    }
    removeChild(_children.at(index), doCleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Detaches every system before the list is emptied. The quads then go in one step, with no
    // shifting of runs child by child.
    for (Node* child : _children) {
        static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    if (_textureAtlas) {
        _textureAtlas->removeAllQuads();
    }
}

void ParticleBatchNode::reorderChild(Node* aChild, int zOrder)
{
    auto* child = dynamic_cast<ParticleSystem*>(aChild);
    if (!child || _children.getIndex(aChild) < 0) {
        return;
    }
    // The node's own setLocalZOrder stores the new z before it asks the
    // parent to reorder, so an unchanged z alone does not mean in place.
    const ptrdiff_t oldIndex = _children.getIndex(child);
    const ptrdiff_t last = _children.size() - 1;
    const bool sorted = (oldIndex == 0 || _children.at(oldIndex - 1)->getLocalZOrder() <= zOrder) &&
                        (oldIndex == last || _children.at(oldIndex + 1)->getLocalZOrder() >= zOrder);
    if (zOrder == child->getLocalZOrder() && sorted) {
        return;
    }
    ptrdiff_t newIndex = searchNewPositionInChildrenForZ(zOrder);
    // The search counted the child itself, and taking it out moves later places down by one. With
    // A, B, C at z 0, 1, 2, moving A to 1 finds place 2, which becomes 1: B, A, C.
    if (oldIndex < newIndex) {
        --newIndex;
    }
    if (oldIndex != newIndex) {
        // Keeps the child alive while it is out of the list.
        child->retain();
        _children.erase(oldIndex);
        _children.insert(newIndex, child);
        child->release();

        // Read before the renumbering, which overwrites it; the quads still lie at the old index.
        const int oldAtlasIndex = child->getAtlasIndex();
        updateAllAtlasIndexes();
        const int newAtlasIndex = child->getAtlasIndex();
        const int run = child->getTotalParticles();
        // A run that no longer matches the atlas (a total changed after the
        // system joined) is not moved past the quads in use.
        if (_textureAtlas && std::max(oldAtlasIndex, newAtlasIndex) + run <= _textureAtlas->getTotalQuads()) {
            _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, run, newAtlasIndex);
        }
        child->updateWithNoTime();
    }
    // Comes after the move: if this asks the parent to reorder again, that call finds the same z
    // in a sorted place and returns at once.
    child->setLocalZOrder(zOrder);
    child->updateOrderOfArrival();
}

// A running sum over the list: totals of 100, 50 and 20 give indexes 0, 100 and 150. It moves no
// quads, so the callers must bring the atlas into the same order.
void ParticleBatchNode::updateAllAtlasIndexes()
{
    int index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

// Collapses the quad to a single point, so it covers no pixels but keeps its cell. The index
// counts from the start of the atlas, not from the start of a system's run.
void ParticleBatchNode::disableParticle(int particleIndex)
{
    if (!_textureAtlas || particleIndex < 0 || particleIndex >= _textureAtlas->getCapacity()) {
        return;
    }
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[particleIndex];
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
}

// ---------------------------------------------------------------- drawing

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    resolveNormalizedPosition(parentFlags);
    // Runs before the camera test, so the node's transform is brought up to date even for a camera
    // that does not show it.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Camera* camera = Camera::getVisitingCamera();
    if (camera && (camera->getCameraFlag() & _cameraMask) == 0) {
        return;
    }
    if (_director) {
        _director->pushModelView(_modelViewTransform);
    }
    // The children are not visited for drawing, because their quads are already in the atlas.
    draw(renderer, _modelViewTransform, flags);
    if (_director) {
        _director->popModelView();
    }
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer || !_textureAtlas || _textureAtlas->getTotalQuads() == 0) {
        return;
    }
    // The command covers the whole atlas, so all systems share this node's program, blend
    // function, transform and global z.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

} // namespace fw
