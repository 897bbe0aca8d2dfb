// A node that draws its children only where its stencil node draws (or, when
// inverted, only where it does not). The stencil is not a child: it is drawn
// into one bit of the stencil buffer inside the node's own render group, so
// clipping nodes nest and clip to the intersection of their stencils.
#pragma once

#include <memory>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace fw {

class GLProgram;
class StencilStateManager;

class ClippingNode : public Node {
public:
    // Null when the initialiser fails.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    // A clipping node without children draws nothing, its stencil included.
    virtual bool hasContent() const;
    using Node::init;
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return _stencil; }
    // Retains the new stencil and releases the old one, carrying the enter
    // and exit calls over when this node is running. Null removes it.
    void setStencil(Node* stencil);

    // Below 1, only stencil fragments whose texture alpha exceeds the
    // threshold open the clip. Going back to exactly 1 gives the stencil
    // subtree back the program the stencil had when it was set.
    float getAlphaThreshold() const;
    void setAlphaThreshold(float alphaThreshold);
    bool isInverted() const;
    void setInverted(bool inverted);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    ClippingNode();

protected:
    ~ClippingNode() override;

    // Runs when the renderer reaches the before-visit command.
    void onBeforeVisit();

    Node* _stencil = nullptr;
    GLProgram* _originalStencilProgram = nullptr;
    std::unique_ptr<StencilStateManager> _stencilStateManager;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace fw
