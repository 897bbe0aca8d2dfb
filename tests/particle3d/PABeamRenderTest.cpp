// The beam render: one chain per particle of the quota, taken on emission
// and given back on expiry; midpoints drawn along the line to the particle
// and pushed sideways, moving or jumping to them at the update interval;
// every beam drawn with one command from the system's position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "PARenderTestSupport.h"
#include "RandomSeed.h"
#include "extensions/Particle3D/PA/renderers/PABeamRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DBeamVisualData.h"

namespace fw::test {
namespace {

using Beam = PABeamRender;
using Data = PAParticle3DBeamVisualData;

class PABeamRenderTest : public PARenderTest {
protected:
    // Needs at least one live particle, since it takes the front of the active list.
    PAParticle3D* firstLive(PAParticleSystem3D* effect)
    {
        return static_cast<PAParticle3D*>(effect->getParticlePool().getActiveParticleList().front());
    }
    // Null while the particle holds no beam, as after its expiry or after unprepare().
    static Data* beamOf(PAParticle3D* particle) { return static_cast<Data*>(particle->renderData); }
};

TEST_F(PABeamRenderTest, MidpointsLieEvenlyAlongTheLineAndAreTurnedSidewaysByTheDeviation)
{
    // A fixed seed makes the sideways directions the same on each run.
    seedRandom(7);
    Beam* render = Beam::create();
    render->setDeviation(3);
    render->setJump(true);
    PAParticleSystem3D* effect = system(render, 2, 1, {}, scene);
    effect->setPosition3D(Vec3(100, 0, 0));
    PAParticle3D* particle = firstLive(effect);
    particle->position = Vec3(130, 0, 0);
    // The scale of 2 widens the deviation from 3 to 6, but the distances along the beam stay at 10
    // and 20.
    render->handleRescale(Vec3(2, 2, 2));
    render->updateParticle(particle, true, 0.01f);
    Data* beam = beamOf(particle);
    ASSERT_NE(beam, nullptr);
    // The beam is 30 long, from x = 100 to 130, and two midpoints cut it into thirds. Destinations
    // are relative to the system, hence 10 and 20 and not 110 and 120.
    const float along[] = {10, 20};
    for (int k = 0; k < 2; ++k) {
        const Vec3& destination = beam->_destinationHalf[k];
        EXPECT_NEAR(destination.x, along[k], 1e-4f) << k;
        // Perpendicular to the beam, as far as deviation x scale.
        EXPECT_NEAR(std::hypot(destination.y, destination.z), 6.0f, 1e-4f) << k;
        EXPECT_EQ(beam->_half[k], destination) << "jumping midpoints are there at once";
    }
}

TEST_F(PABeamRenderTest, DriftingMidpointsMoveByTheirShareOfTheWayPerSecond)
{
    Beam* render = Beam::create();
    // Far longer than the single step of 0.5 seconds, so no second draw of destinations can
    // disturb the movement being measured.
    render->setUpdateInterval(10);
    PAParticleSystem3D* effect = system(render, 1, 1, [](PAParticle3D* p) { p->position = Vec3(30, 0, 0); });
    PAParticle3D* particle = firstLive(effect);
    render->updateParticle(particle, true, 0.5f);
    Data* beam = beamOf(particle);
    for (int k = 0; k < 2; ++k) {
        // Midpoints start at zero offset and cover the destination times the elapsed seconds, so
        // half a second brings them halfway.
        const Vec3 half = beam->_destinationHalf[k] * 0.5f;
        EXPECT_NEAR(beam->_half[k].x, half.x, 1e-4f) << k;
        EXPECT_NEAR(beam->_half[k].y, half.y, 1e-4f) << k;
    }
}

TEST_F(PABeamRenderTest, NewDestinationsAreDrawnAtTheUpdateInterval)
{
    Beam* render = Beam::create();
    render->setUpdateInterval(0.1f);
    PAParticleSystem3D* effect = system(render, 1, 1, [](PAParticle3D* p) { p->position = Vec3(0, 30, 0); });
    PAParticle3D* particle = firstLive(effect);
    Data* beam = beamOf(particle);
    std::vector<bool> drawn;
    // Read before the first update, so the draw made by that update counts as a change.
    Vec3 last = beam->_destinationHalf[0];
    for (int frameNumber = 0; frameNumber < 6; ++frameNumber) {
        render->updateParticle(particle, true, 0.05f);
        drawn.push_back(!(beam->_destinationHalf[0] == last));
        last = beam->_destinationHalf[0];
    }
    // Steps of 0.05 against an interval of 0.1 give a new destination on the first update and on
    // every second one after it.
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(PABeamRenderTest, AnExpiredParticlesBeamIsHiddenAndGoesToTheNextParticle)
{
    Beam* render = Beam::create();
    PAParticleSystem3D* effect = system(render, 3, 1);
    // Beams are made for the whole quota of 3, although one particle is live.
    ASSERT_EQ(render->getAllVisualData().size(), 3u);
    PAParticle3D* particle = firstLive(effect);
    Data* beam = beamOf(particle);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(render->getFreeVisualData().size(), 2u);
    EXPECT_EQ(render->getChain()->getElement(beam->_chainIndex, 3).width, effect->getDefaultWidth());

    // Less life than the 0.01 step that follows, so the particle expires within that update.
    particle->timeToLive = 0.001f;
    effect->forceUpdate(0.01f);
    EXPECT_EQ(particle->renderData, nullptr);
    // A beam is hidden by setting the width of all its elements to 0; the elements stay in the
    // chain.
    for (size_t i = 0; i < render->getMaxChainElements(); ++i) {
        EXPECT_EQ(render->getChain()->getElement(beam->_chainIndex, i).width, 0.0f) << i;
    }
    // The beam is put back at the end of the free list. The emission below receives this same
    // beam, not one of the two that were free before.
    EXPECT_EQ(render->getFreeVisualData().back(), beam);

    effect->forceEmission(emitter, 1);
    EXPECT_EQ(beamOf(firstLive(effect)), beam) << "the next particle takes it";
}

TEST_F(PABeamRenderTest, VertexColoursTurnTextureCoordinatesOff)
{
    Beam* render = Beam::create();
    system(render, 2, 0);
    EXPECT_TRUE(render->getChain()->getUseTexCoords());
    EXPECT_FALSE(render->getChain()->getUseVertexColours());
    EXPECT_EQ(render->getChain()->getTexCoordDirection(), PABillboardChain::TCD_V);
    // Switches an existing chain over: vertex colours and texture coordinates swap, while
    // auto-rotation stays on.
    render->setUseVertexColours(true);
    EXPECT_FALSE(render->getChain()->getUseTexCoords());
    EXPECT_TRUE(render->getChain()->getUseVertexColours());
    EXPECT_TRUE(render->isAutoRotate());
}

TEST_F(PABeamRenderTest, SegmentsAndElementsStayWithinWhatTheBeamsHold)
{
    Beam* render = Beam::create();
    render->setNumberOfSegments(1000);
    // The setter limits the value at once, before any beam exists.
    EXPECT_EQ(render->getNumberOfSegments(), Data::MAX_SEGMENTS);
    // A script's element count far past what 16-bit vertex numbers reach.
    render->setMaxChainElements(4000000000u);
    PAParticleSystem3D* effect = system(render, 4, 1);
    PABillboardChain* chain = render->getChain();
    // Elements per chain times the number of chains has to stay within the slots that the vertex
    // numbers can address, whatever was asked for.
    EXPECT_LE(chain->getMaxElementsPerChain() * chain->getChainCount(), PABillboardChain::MAX_SLOTS);
    // Each chain has one beam's data, even if limiting the slots were to leave fewer chains than
    // the quota of 4.
    EXPECT_EQ(render->getAllVisualData().size(), chain->getChainCount());
    // Updating and drawing with the limited sizes must still work and yield one command.
    render->updateParticle(firstLive(effect), true, 0.2f);
    EXPECT_EQ(draw(render, effect).size(), 1u);
}

TEST_F(PABeamRenderTest, UnprepareTakesTheBeamsDownAndRecordsForgetThem)
{
    Beam* render = Beam::create();
    PAParticleSystem3D* effect = system(render, 3, 2);
    effect->unprepare();
    EXPECT_EQ(render->getChain(), nullptr);
    EXPECT_TRUE(render->getAllVisualData().empty());
    // The render must no longer be registered with the system once its beams are gone.
    EXPECT_TRUE(effect->getListeners().empty());
    // A record keeps its object across uses, so a pointer left in renderData would refer to beam
    // data that no longer exists.
    for (Particle3D* record : effect->getParticlePool().getFreeParticleList()) {
        EXPECT_EQ(static_cast<PAParticle3D*>(record)->renderData, nullptr);
    }
    effect->prepare();
    effect->forceEmission(emitter, 2);
    // A second prepare() builds the 3 beams anew; two are taken by the emission, which leaves one.
    EXPECT_EQ(render->getFreeVisualData().size(), 1u);
    EXPECT_EQ(draw(render, effect).size(), 1u);
}

TEST_F(PABeamRenderTest, EveryBeamRunsFromTheSystemToJustShortOfItsParticle)
{
    Beam* render = Beam::create();
    // Four elements, one midpoint, no deviation and jumping make the curve fully predictable.
    render->setMaxChainElements(4);
    render->setNumberOfSegments(1);
    render->setJump(true);
    render->setDeviation(0);
    PAParticleSystem3D* effect = system(render, 2, 2, {}, scene);
    effect->setPosition3D(Vec3(50, 0, 0));
    int n = 0;
    for (Particle3D* record : effect->getParticlePool().getActiveParticleList()) {
        // The particles stand 40 and 80 above the system, which gives two beams of different
        // length at the same x.
        record->position = Vec3(50, 40.0f * static_cast<float>(++n), 0);
        record->color = Vec4(0, 1, 0, 1);
        // The second argument is true for the first particle of the loop and false for the other.
        render->updateParticle(static_cast<PAParticle3D*>(record), n == 1, 0.01f);
    }
    const std::vector<RenderCommand*> queued = draw(render, effect);
    ASSERT_EQ(queued.size(), 1u) << "one command for every beam";
    for (Particle3D* record : effect->getParticlePool().getActiveParticleList()) {
        Data* beam = beamOf(static_cast<PAParticle3D*>(record));
        const PABillboardChain* chain = render->getChain();
        // The system is at y = 0, so the particle's y is also the beam's length.
        const float length = record->position.y;
        // A straight beam along y through one midpoint halfway: the curve
        // starts at the system, passes the midpoint and stops one element
        // short of the particle.
        float previous = -1.0f;
        for (size_t j = 0; j < 4; ++j) {
            const PABillboardChain::ChainElement& element = chain->getElement(beam->_chainIndex, j);
            EXPECT_NEAR(element.position.x, 50.0f, 1e-3f) << j;
            EXPECT_GT(element.position.y, previous) << j;
            EXPECT_LT(element.position.y, length) << j;
            EXPECT_EQ(element.color, Vec4(0, 1, 0, 1));
            previous = element.position.y;
        }
        EXPECT_NEAR(chain->getElement(beam->_chainIndex, 0).position.y, 0.0f, 1e-4f);
        // Element 2 of 4 falls on the midpoint: y = 20 for the beam of 40, y = 40 for the one of
        // 80.
        EXPECT_NEAR(chain->getElement(beam->_chainIndex, 2).position.y, length / 2, 1e-3f);
    }
}

TEST_F(PABeamRenderTest, ABeamDrawsItsColourIntoTheFrame)
{
    Beam* render = Beam::create();
    render->setUseVertexColours(true);
    render->setDeviation(0);
    render->setJump(true);
    render->setDepthTestEnabled(false);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    PAParticleSystem3D* effect = system(render, 1, 1, {}, scene);
    // With blending off the beam's colour reaches the frame unmixed, so the pixel can be compared
    // with plain thresholds.
    effect->setBlendFunc(BlendFunc::DISABLE);
    // The beam runs along y = 320 from x = 200 towards 800 and so covers the sampled point at x =
    // 480. Being 60 wide, it reaches from y = 290 to 350, well short of the second sample at 500.
    effect->setPosition3D(Vec3(200, 320, 0));
    effect->setDefaultWidth(60);
    PAParticle3D* particle = firstLive(effect);
    particle->position = Vec3(800, 320, 0);
    particle->color = Vec4(1, 0, 1, 1);
    particle->hasOwnSize = true;
    particle->width = 60;
    frame(0.02);
    // The pixels have to be read from the frame buffer the scene was drawn into, so it is bound
    // again before the first read.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::array<int, 4> middle = HeadlessGL::pixel(480, 320);
    // The particle is magenta: red and blue must be high and green low.
    EXPECT_GT(middle[0], 200) << "the beam crosses the middle";
    EXPECT_GT(middle[2], 200);
    EXPECT_LT(middle[1], 50);
    const std::array<int, 4> above = HeadlessGL::pixel(480, 500);
    EXPECT_LT(above[0], 50) << "only the beam is drawn";
}

} // namespace
} // namespace fw::test
