// A billboard chain that follows scene nodes: each tracked node owns one
// chain, which grows at its head in steps of a fixed element length as the
// node moves, its oldest element shrinking or dropping so the trail keeps
// its length. Per chain it keeps an initial colour and width and the rates
// at which older elements fade and thin.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PABillboardChain.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

class Node;

class PARibbonTrail : public PABillboardChain {
public:
    PARibbonTrail(const std::string& name, const std::string& texFile = "", size_t maxElementsPerChain = 20,
                  size_t chainCount = 1, bool useTextureCoords = true, bool useVertexColours = true);
    ~PARibbonTrail() override = default;

    // Both keep the element length at trail length / elements and restart
    // every tracked trail.
    void setMaxElementsPerChain(size_t maxElements) override;
    // Fewer chains stop tracking the nodes whose chains are gone; more
    // chains are handed out after the ones already free.
    void setChainCount(size_t numChains) override;
    // A tracked node on that chain starts its trail again where it is.
    void clearChain(size_t chainIndex) override;

    // Starts a trail for the node on the next free chain. A node already
    // tracked, null, or no free chain left: nothing.
    virtual void trackNode(Node* node);
    // Ends the node's trail and frees its chain; an untracked node is
    // ignored.
    virtual void untrackNode(Node* node);
    // The node's chain, or NO_ELEMENT when it is not tracked.
    virtual size_t getChainForNode(const Node* node) const;
    virtual void setTrailLength(float length);
    virtual float getTrailLength() const { return _trailLength; }
    virtual void setInitialColour(size_t chainIndex, const Vec4& colour);
    virtual void setInitialColour(size_t chainIndex, float r, float g, float b, float a = 1.0f);
    virtual const Vec4& getInitialColour(size_t chainIndex) const;
    virtual void setColourChange(size_t chainIndex, const Vec4& valuePerSecond);
    virtual void setInitialWidth(size_t chainIndex, float width);
    virtual float getInitialWidth(size_t chainIndex) const;
    virtual void setWidthChange(size_t chainIndex, float widthDeltaPerSecond);
    virtual float getWidthChange(size_t chainIndex) const;
    virtual void setColourChange(size_t chainIndex, float r, float g, float b, float a);
    virtual const Vec4& getColourChange(size_t chainIndex) const;

    // The chain empties and starts again as two elements at the node.
    void restartTrail(size_t chainIndex, Node* node);
    void restartAllTrails();
    // Grows the chain towards where the node is now.
    void advanceTrail(size_t chainIndex, Node* node);
    // Older elements (not the head) lose width and colour for `time` seconds.
    void fadeTrails(float time);
    // Fades (about twice a second, on a clock shared by every trail), then
    // advances every tracked trail.
    void update(float deltaTime);
    void refreshNeedsFade();

    // When set, node positions are taken into this node's space.
    void setParentNode(Node* parent) { _parentNode = parent; }
    Node* getParentNode() const { return _parentNode; }
    bool needsFade() const { return _needsFade; }
    float getElementLength() const { return _elementLength; }
    const std::vector<Node*>& getTrackedNodes() const { return _nodes; }
    const std::vector<size_t>& getFreeChains() const { return _freeChains; }

protected:
    // The node's position in the trail's space; toParent is the parent
    // node's world-to-node transform (identity without one).
    Vec3 trailPosition(Node* node) const;
    Vec3 trailPosition(Node* node, const Mat4& toParent) const;
    Mat4 toParentSpace() const;
    void advanceTrail(size_t chainIndex, Node* node, const Mat4& toParent);
    ChainElement newElement(size_t chainIndex, Node* node, const Vec3& position) const;
    void refreshElementLength();
    // Index of the node in _nodeToChain, or its end.
    std::vector<std::pair<Node*, size_t>>::const_iterator findNode(const Node* node) const;

    std::vector<Node*> _nodes;
    std::vector<size_t> _nodeChains;
    std::vector<size_t> _freeChains;
    // Sorted by node: the chain of every tracked node, in the order a map
    // would walk it, reserved to the chain count so tracking never allocates.
    std::vector<std::pair<Node*, size_t>> _nodeToChain;
    float _trailLength = 100.0f;
    float _elementLength = 0.0f;
    float _squaredElementLength = 0.0f;
    std::vector<Vec4> _initialColours;
    std::vector<Vec4> _colourChanges;
    std::vector<float> _initialWidths;
    std::vector<float> _widthChanges;
    Node* _parentNode = nullptr;
    bool _needsFade = false;
};

} // namespace fw
