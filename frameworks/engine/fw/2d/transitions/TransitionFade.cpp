#include "2d/transitions/TransitionFade.h"

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "2d/actions/ActionAppearance.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/menus/LayerColor.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// The layer leaves without a cleanup; a transition dropped half way would
// leave its fade paused in the action manager, holding the layer (and any
// pictures under it) for ever.
void stopActionsInTree(Node* node)
{
    node->stopAllActions();
    for (Node* child : node->getChildren()) {
        stopActionsInTree(child);
    }
}

void dropLayer(Node* transition)
{
    if (Node* layer = transition->getChildByTag(TransitionFade::kLayerTag)) {
        stopActionsInTree(layer);
        transition->removeChild(layer, false);
    }
}

} // namespace

// ---------------------------------------------------------------- TransitionFade

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color)
{
    return createInitialized<TransitionFade>(
        [&](TransitionFade* object) { return object->initWithDuration(t, scene, color); });
}

TransitionFade* TransitionFade::create(float t, Scene* scene)
{
    return createInitialized<TransitionFade>(
        [&](TransitionFade* object) { return object->initWithDuration(t, scene); });
}

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

bool TransitionFade::initWithDuration(float t, Scene* scene)
{
    return initWithDuration(t, scene, Color3B::BLACK);
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    LayerColor* layer = LayerColor::create(_color);
    if (!layer) {
        finish();
        return;
    }
    _inScene->setVisible(false);
    addChild(layer, 2, kLayerTag);

    const float half = _duration / 2;
    layer->runAction(Sequence::create(FadeIn::create(half), callWhileAlive([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), finishAction(), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    dropLayer(this);
}

// ---------------------------------------------------------------- TransitionCrossFade

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene)
{
    return createInitialized<TransitionCrossFade>(&TransitionCrossFade::initWithDuration, t, scene);
}

void TransitionCrossFade::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/)
{
}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();
    if (!_inScene || !_outScene) {
        return;
    }
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inTexture = createWindowTexture();
    RenderTexture* outTexture = inTexture ? createWindowTexture() : nullptr;
    if (!layer || !outTexture) {
        // Without the pictures there is nothing to fade: straight to the
        // incoming scene, input back on at the hand-over.
        finish();
        return;
    }

    // Each scene drawn once, as it is now.
    inTexture->begin();
    _inScene->visit();
    inTexture->end();
    outTexture->begin();
    _outScene->visit();
    outTexture->end();

    // The incoming picture adds to the clear black below it; the outgoing
    // one blends over it by its fading opacity.
    Sprite* inSprite = inTexture->getSprite();
    Sprite* outSprite = outTexture->getSprite();
    inSprite->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outSprite->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inSprite->setOpacity(255);
    outSprite->setOpacity(255);

    outSprite->runAction(Sequence::create(FadeTo::create(_duration, 0), callWhileAlive([this] { hideOutShowIn(); }),
                                          finishAction(), nullptr));
    addChild(layer, 2, TransitionFade::kLayerTag);
}

void TransitionCrossFade::onExit()
{
    dropLayer(this);
    TransitionScene::onExit();
}

} // namespace fw
