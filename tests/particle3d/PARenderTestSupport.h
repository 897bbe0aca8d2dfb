// Shared by the particle render tests: an emitter that emits only when
// asked, and a fixture on the real director and a headless GL context that
// builds a running effect around a render and draws a render alone into an
// emptied queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DirectorTestSupport.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"

namespace fw::test {

// Emits only when asked; its particles rest at the origin for a long life.
struct StillEmitter : PAEmitter {
    static StillEmitter* create()
    {
        auto* emitter = new StillEmitter();
        emitter->autorelease();
        return emitter;
    }
    PAEmitter* clone() override { return create(); }
    unsigned int requestedParticleCount(float) override { return 0; }
    void initEmittedParticle(PAParticle3D* particle) override
    {
        PAEmitter::initEmittedParticle(particle);
        particle->position = Vec3();
        particle->direction = Vec3();
        particle->timeToLive = particle->totalTimeToLive = 1000.0f;
        particle->width = particle->height = particle->depth = 2.0f;
    }
};

class PARenderTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        scene = Scene::create();
        director->runWithScene(scene);
        frame(0.02);
    }

    void TearDown() override
    {
        if (context) {
            director->getRenderer()->clean();
        }
        GLDirectorTest::TearDown();
    }

    // A running system of `quota` records drawn by render, with count
    // particles emitted and then shaped by `shape`. With a parent, the
    // system is its child before it prepares.
    PAParticleSystem3D* system(PARender* render, unsigned int quota, unsigned int count,
                               const std::function<void(PAParticle3D*)>& shape = {}, Node* parent = nullptr)
    {
        PAParticleSystem3D* effect = PAParticleSystem3D::create();
        if (parent) {
            parent->addChild(effect);
        }
        emitter = StillEmitter::create();
        effect->addEmitter(emitter);
        effect->setRender(render);
        effect->setParticleQuota(quota);
        effect->startParticleSystem();
        effect->prepare();
        effect->forceEmission(emitter, count);
        if (shape) {
            for (Particle3D* record : effect->getParticlePool().getActiveParticleList()) {
                shape(static_cast<PAParticle3D*>(record));
            }
        }
        return effect;
    }

    // Draws the render alone into an emptied queue; the commands it queued.
    std::vector<RenderCommand*> draw(Particle3DRender* render, ParticleSystem3D* effect)
    {
        Renderer* renderer = director->getRenderer();
        renderer->clean();
        render->render(renderer, Mat4::IDENTITY, effect);
        return queuedCommands();
    }

    // Every command of the renderer's first queue.
    std::vector<RenderCommand*> queuedCommands()
    {
        std::vector<RenderCommand*> queued;
        const RenderQueue& queue = director->getRenderer()->getRenderQueue(0);
        for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
            for (RenderCommand* command : queue.getSubQueue(static_cast<RenderQueue::QUEUE_GROUP>(g))) {
                queued.push_back(command);
            }
        }
        return queued;
    }

    Scene* scene = nullptr;
    StillEmitter* emitter = nullptr;
};

} // namespace fw::test
