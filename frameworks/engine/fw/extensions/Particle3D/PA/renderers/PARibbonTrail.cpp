/*
 * Treats each chain as a ring of elements, the newest at the head and the oldest at the tail.
 * trackNode takes a free chain and seeds it with two elements; update moves the head after the
 * node, adding an element for each element length covered; untrackNode empties the chain and frees
 * it. _nodes and _nodeChains run in parallel and _nodeToChain holds the same pairs sorted by node,
 * so all three must change together. Node pointers are stored without a retain, so a node has to
 * be untracked before it is destroyed.
 */
#include "extensions/Particle3D/PA/renderers/PARibbonTrail.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"

namespace fw {

namespace {

// These need static storage, because the colour getters return a reference to them when the chain
// index is out of range.
const Vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 kNoChange(0.0f, 0.0f, 0.0f, 0.0f);
constexpr float kInitialWidth = 10.0f;

bool byNode(const std::pair<Node*, size_t>& entry, const Node* node)
{
    return entry.first < node;
}

float clamp01(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

} // namespace

PARibbonTrail::PARibbonTrail(const std::string& name, const std::string& texFile, size_t maxElementsPerChain,
                             size_t chainCount, bool useTextureCoords, bool useVertexColours)
    : PABillboardChain(name, texFile, maxElementsPerChain, 0, useTextureCoords, useVertexColours, true)
{
    refreshElementLength();
    // The base starts with 0 chains, so this call sees every chain as new and puts it on the free
    // list.
    PARibbonTrail::setChainCount(chainCount);
    setTexCoordDirection(TCD_V);
}

void PARibbonTrail::refreshElementLength()
{
    _elementLength = _maxElementsPerChain > 0 ? _trailLength / static_cast<float>(_maxElementsPerChain) : 0.0f;
    _squaredElementLength = _elementLength * _elementLength;
}

void PARibbonTrail::setMaxElementsPerChain(size_t maxElements)
{
    PABillboardChain::setMaxElementsPerChain(maxElements);
    refreshElementLength();
    restartAllTrails();
}

void PARibbonTrail::setChainCount(size_t numChains)
{
    const size_t oldCount = _chainCount;
    PABillboardChain::setChainCount(numChains);
    // Read back instead of using numChains, because the base may settle on fewer chains and the
    // per-chain arrays have to match what it holds.
    const size_t count = _chainCount;
    _initialColours.resize(count, kWhite);
    _colourChanges.resize(count, kNoChange);
    _initialWidths.resize(count, kInitialWidth);
    _widthChanges.resize(count, 0.0f);

    if (count < oldCount) {
        // Free chains past the new count must go too, or trackNode would hand out a chain that no
        // longer exists.
        _freeChains.erase(
            std::remove_if(_freeChains.begin(), _freeChains.end(), [count](size_t chain) { return chain >= count; }),
            _freeChains.end());
        // Nodes whose chains are gone stop being tracked.
        for (size_t i = _nodes.size(); i-- > 0;) {
            if (_nodeChains[i] >= count) {
                // The lookup entry goes first because findNode needs the pointer that the next
                // line erases. Walking i downwards keeps the positions still to be visited valid
                // after each erase.
                _nodeToChain.erase(findNode(_nodes[i]));
                _nodes.erase(_nodes.begin() + static_cast<std::ptrdiff_t>(i));
                _nodeChains.erase(_nodeChains.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    } else {
        for (size_t chain = oldCount; chain < count; ++chain) {
            // Inserting at the front while trackNode takes from the back hands chains out in
            // rising order. Growing from 0 to 3 gives {2, 1, 0}, so chain 0 goes first; growing on
            // to 5 gives {4, 3, 2, 1, 0}, which keeps the older chains first in line.
            _freeChains.insert(_freeChains.begin(), chain);
        }
    }
    _nodes.reserve(count);
    _nodeChains.reserve(count);
    _nodeToChain.reserve(count);
    restartAllTrails();
}

void PARibbonTrail::clearChain(size_t chainIndex)
{
    PABillboardChain::clearChain(chainIndex);
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodeChains[i] == chainIndex) {
            restartTrail(chainIndex, _nodes[i]);
            return;
        }
    }
}

std::vector<std::pair<Node*, size_t>>::const_iterator PARibbonTrail::findNode(const Node* node) const
{
    auto found = std::lower_bound(_nodeToChain.begin(), _nodeToChain.end(), node, byNode);
    return found != _nodeToChain.end() && found->first == node ? found : _nodeToChain.end();
}

void PARibbonTrail::trackNode(Node* node)
{
    if (!node || _freeChains.empty() || findNode(node) != _nodeToChain.end()) {
        return;
    }
    // The chain freed last is reused first, so a node may get a different chain each time. With
    // two chains given to A and B, untracking A and then B leaves {0, 1}, and tracking A again
    // gives it chain 1.
    const size_t chain = _freeChains.back();
    _freeChains.pop_back();
    _nodeChains.push_back(chain);
    _nodeToChain.insert(std::lower_bound(_nodeToChain.begin(), _nodeToChain.end(), node, byNode),
                        std::make_pair(node, chain));
    restartTrail(chain, node);
    _nodes.push_back(node);
}

void PARibbonTrail::untrackNode(Node* node)
{
    const auto at = std::find(_nodes.begin(), _nodes.end(), node);
    if (!node || at == _nodes.end()) {
        return;
    }
    const auto i = at - _nodes.begin();
    const size_t chain = _nodeChains[static_cast<size_t>(i)];
    // The base version is needed here: the node is still listed, so this class's clearChain would
    // start its trail again.
    PABillboardChain::clearChain(chain);
    _freeChains.push_back(chain);
    _nodes.erase(at);
    _nodeChains.erase(_nodeChains.begin() + i);
    _nodeToChain.erase(findNode(node));
}

size_t PARibbonTrail::getChainForNode(const Node* node) const
{
    const auto found = findNode(node);
    return found == _nodeToChain.end() ? NO_ELEMENT : found->second;
}

void PARibbonTrail::setTrailLength(float length)
{
    _trailLength = length;
    // Trails already laid out stay as they are; the new step applies from their next advance.
    refreshElementLength();
}

void PARibbonTrail::setInitialColour(size_t chainIndex, const Vec4& colour)
{
    setInitialColour(chainIndex, colour.x, colour.y, colour.z, colour.w);
}

void PARibbonTrail::setInitialColour(size_t chainIndex, float r, float g, float b, float a)
{
    if (chainIndex < _initialColours.size()) {
        _initialColours[chainIndex] = Vec4(r, g, b, a);
    }
}

const Vec4& PARibbonTrail::getInitialColour(size_t chainIndex) const
{
    return chainIndex < _initialColours.size() ? _initialColours[chainIndex] : kWhite;
}

void PARibbonTrail::setColourChange(size_t chainIndex, const Vec4& valuePerSecond)
{
    setColourChange(chainIndex, valuePerSecond.x, valuePerSecond.y, valuePerSecond.z, valuePerSecond.w);
}

void PARibbonTrail::setColourChange(size_t chainIndex, float r, float g, float b, float a)
{
    if (chainIndex < _colourChanges.size()) {
        _colourChanges[chainIndex] = Vec4(r, g, b, a);
        refreshNeedsFade();
    }
}

const Vec4& PARibbonTrail::getColourChange(size_t chainIndex) const
{
    return chainIndex < _colourChanges.size() ? _colourChanges[chainIndex] : kNoChange;
}

void PARibbonTrail::setInitialWidth(size_t chainIndex, float width)
{
    if (chainIndex < _initialWidths.size()) {
        _initialWidths[chainIndex] = width;
    }
}

float PARibbonTrail::getInitialWidth(size_t chainIndex) const
{
    return chainIndex < _initialWidths.size() ? _initialWidths[chainIndex] : kInitialWidth;
}

void PARibbonTrail::setWidthChange(size_t chainIndex, float widthDeltaPerSecond)
{
    if (chainIndex < _widthChanges.size()) {
        _widthChanges[chainIndex] = widthDeltaPerSecond;
        refreshNeedsFade();
    }
}

float PARibbonTrail::getWidthChange(size_t chainIndex) const
{
    return chainIndex < _widthChanges.size() ? _widthChanges[chainIndex] : 0.0f;
}

void PARibbonTrail::refreshNeedsFade()
{
    _needsFade = false;
    for (size_t c = 0; c < _chainCount && c < _widthChanges.size(); ++c) {
        // Recomputed over all chains, because setting one rate back to zero must not stop the
        // fading that another chain still needs.
        if (_widthChanges[c] != 0.0f || _colourChanges[c] != kNoChange) {
            _needsFade = true;
            return;
        }
    }
}

Mat4 PARibbonTrail::toParentSpace() const
{
    return _parentNode ? _parentNode->getWorldToNodeTransform() : Mat4::IDENTITY;
}

Vec3 PARibbonTrail::trailPosition(Node* node) const
{
    return trailPosition(node, toParentSpace());
}

Vec3 PARibbonTrail::trailPosition(Node* node, const Mat4& toParent) const
{
    Vec3 position = node->getPosition3D();
    toParent.transformPoint(&position);
    return position;
}

PABillboardChain::ChainElement PARibbonTrail::newElement(size_t chainIndex, Node* node, const Vec3& position) const
{
    return ChainElement(position, _initialWidths[chainIndex], 0.0f, _initialColours[chainIndex],
                        node->getRotationQuat());
}

void PARibbonTrail::restartTrail(size_t chainIndex, Node* node)
{
    if (!hasChain(chainIndex) || !node) {
        return;
    }
    // The base version again, since the override calls restartTrail and the two would recurse.
    PABillboardChain::clearChain(chainIndex);
    const ChainElement element = newElement(chainIndex, node, trailPosition(node));
    // The head, and one more at the same spot that the head stretches from.
    pushElement(chainIndex, element);
    pushElement(chainIndex, element);
}

void PARibbonTrail::restartAllTrails()
{
    // Each node restarts its own chain, which is not its place in the list
    // once nodes have come and gone.
    for (size_t i = 0; i < _nodes.size(); ++i) {
        restartTrail(_nodeChains[i], _nodes[i]);
    }
}

void PARibbonTrail::advanceTrail(size_t chainIndex, Node* node)
{
    advanceTrail(chainIndex, node, toParentSpace());
}

void PARibbonTrail::advanceTrail(size_t chainIndex, Node* node, const Mat4& toParent)
{
    if (!hasChain(chainIndex) || !node || _segments[chainIndex].head == NO_ELEMENT) {
        return;
    }
    ChainSegment& segment = _segments[chainIndex];
    const Vec3 target = trailPosition(node, toParent);
    // Each pass but the last adds an element; a ring only holds so many, so
    // a node that jumped far fills the ring and stops there rather than
    // looping on.
    for (size_t pass = 0; pass <= _maxElementsPerChain; ++pass) {
        ChainElement& head = _elements[segment.start + segment.head];
        const ChainElement& base = _elements[segment.start + nextSlot(segment.head)];
        Vec3 d = target - base.position;
        const float squared = d.lengthSquared();
        bool done = true;
        // A full step away from the element behind it, the head is fixed exactly one step out and
        // a new head is pushed at the node. With a step of 5, the element behind at x = 0 and the
        // node at 12, the first pass fixes 5 and the second 10, leaving 0, 5, 10 and a head at 12.
        if (squared >= _squaredElementLength) {
            // A zero distance gets here only when the element length is 0, and must not be divided
            // by.
            const float step = squared > 0.0f ? _elementLength / std::sqrt(squared) : 0.0f;
            head.position = base.position + d * step;
            const Vec3 headPosition = head.position;
            pushElement(chainIndex, newElement(chainIndex, node, target));
            d = target - headPosition;
            // What is left to cover decides whether to go on: in that example 7 after the first
            // pass, then 2, which is within a step and ends the loop.
            done = d.lengthSquared() <= _squaredElementLength;
        } else {
            head.position = target;
        }

        if (nextSlot(segment.tail) == segment.head) {
            // The ring is full: the oldest element shrinks so the trail
            // keeps its length.
            ChainElement& tail = _elements[segment.start + segment.tail];
            const ChainElement& before = _elements[segment.start + previousSlot(segment.tail)];
            const Vec3 t = tail.position - before.position;
            const float tLength = t.length();
            // Either branch leaves d running from the element behind the head to the head, so the
            // first and last segments together make one element length: with a step of 5 and a
            // head segment of 2, the tail is set 3 from its neighbour. Coinciding elements give no
            // direction and are left alone.
            if (tLength > 1e-6f) {
                tail.position = before.position + t * ((_elementLength - d.length()) / tLength);
            }
        }
        if (done) {
            break;
        }
    }
    _verticesDirty = true;
}

void PARibbonTrail::fadeTrails(float time)
{
    for (size_t c = 0; c < _segments.size(); ++c) {
        const ChainSegment& segment = _segments[c];
        // An empty chain has nothing to fade, and in a chain of one the only element is the head.
        if (segment.head == NO_ELEMENT || segment.head == segment.tail) {
            continue;
        }
        size_t slot = segment.head;
        // Moving on before touching an element skips the head and includes the tail; the step
        // count ends the walk after one lap of the ring.
        for (size_t step = 0; step < _maxElementsPerChain && slot != segment.tail; ++step) {
            slot = nextSlot(slot);
            ChainElement& element = _elements[segment.start + slot];
            // A positive rate thins and a negative one widens, with a floor of 0 and no upper
            // limit. At 2 per second over 0.1 seconds, a width of 10 becomes 9.8.
            element.width = std::max(0.0f, element.width - _widthChanges[c] * time);
            const Vec4& change = _colourChanges[c];
            element.color =
                Vec4(clamp01(element.color.x - change.x * time), clamp01(element.color.y - change.y * time),
                     clamp01(element.color.z - change.z * time), clamp01(element.color.w - change.w * time));
        }
    }
    _verticesDirty = true;
}

void PARibbonTrail::update(float deltaTime)
{
    if (_needsFade) {
        // One clock for every trail of the process: the fade steps by this
        // frame's time about twice a second.
        static float accumulator = 0.0f;
        if (accumulator > 0.5f) {
            fadeTrails(deltaTime);
            accumulator = 0.0f;
        }
        accumulator += deltaTime;
    }
    // The parent's transform is inverted once for every trail, not once
    // per node.
    const Mat4 toParent = toParentSpace();
    for (const auto& entry : _nodeToChain) {
        advanceTrail(entry.second, entry.first, toParent);
    }
}

} // namespace fw
