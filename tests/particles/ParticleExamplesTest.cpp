// The built-in effects: their particle counts, places and blending, the one
// shared picture, and the explosion's short burst.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/core/Director.h"
#include "2d/particles/ParticleExamples.h"
#include "ParticleTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using ParticleExamplesTest = GLDirectorTest;

TEST_F(ParticleExamplesTest, EachEffectHasItsCountPlaceAndBlend)
{
    // The window is 960 x 640 points.
    const struct {
        const char* name;
        // Each create returns its own class; the wrapper turns them all into one base pointer, so
        // a single loop can make and check every effect.
        std::function<ParticleSystemQuad*()> make;
        int total;
        Vec2 position;
        bool additive;
        // Particles per second. The explosion's 7000 is its 700 particles spread over a tenth of a
        // second.
        float emissionRate;
    } cases[] = {
        {"fire", [] { return ParticleFire::create(); }, 250, {480, 60}, true, 250 / 3.0f},
        {"fireworks", [] { return ParticleFireworks::create(); }, 1500, {480, 320}, false, 1500 / 3.5f},
        {"sun", [] { return ParticleSun::create(); }, 350, {480, 320}, true, 350.0f},
        {"galaxy", [] { return ParticleGalaxy::create(); }, 200, {480, 320}, true, 50.0f},
        {"flower", [] { return ParticleFlower::create(); }, 250, {480, 320}, true, 62.5f},
        {"meteor", [] { return ParticleMeteor::create(); }, 150, {480, 320}, true, 75.0f},
        {"spiral", [] { return ParticleSpiral::create(); }, 500, {480, 320}, false, 500 / 12.0f},
        {"explosion", [] { return ParticleExplosion::create(); }, 700, {480, 320}, false, 7000.0f},
        {"smoke", [] { return ParticleSmoke::create(); }, 200, {480, 0}, false, 50.0f},
        {"snow", [] { return ParticleSnow::create(); }, 700, {480, 650}, false, 10.0f},
        {"rain", [] { return ParticleRain::create(); }, 1000, {480, 640}, false, 20.0f},
    };
    for (const auto& c : cases) {
        ParticleSystemQuad* effect = c.make();
        // A null effect ends the test here, before it is dereferenced. The name is added to each
        // check because the loop runs the same lines for every case.
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->getTotalParticles(), c.total) << c.name;
        EXPECT_EQ(effect->getPosition(), c.position) << c.name;
        // The place is carried by the node's position alone; the emission point inside it stays at
        // the origin.
        EXPECT_EQ(effect->getSourcePosition(), Vec2(0, 0)) << c.name;
        EXPECT_EQ(effect->isBlendAdditive(), c.additive) << c.name;
        EXPECT_FLOAT_EQ(effect->getEmissionRate(), c.emissionRate) << c.name;
        EXPECT_EQ(effect->getEmitterMode(), ParticleSystem::Mode::GRAVITY) << c.name;
        EXPECT_EQ(effect->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE) << c.name;
        ASSERT_NE(effect->getTexture(), nullptr) << c.name;
        if (!c.additive) {
            // The spot is premultiplied: the default pair, opacity modifying the colour.
            EXPECT_EQ(effect->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << c.name;
        }
    }
    // The emitter sits at x 480, so a spread of 480 to either side covers the window from 0 to
    // 960.
    EXPECT_EQ(ParticleSnow::create()->getPosVar(), Vec2(480, 0));
}

TEST_F(ParticleExamplesTest, EveryEffectSharesTheCachedSpotPicture)
{
    TextureCache* cache = director->getTextureCache();
    // An earlier test may have cached the picture already; dropping it makes the next effect
    // create it again.
    cache->removeTextureForKey("/__firePngData");
    ParticleFire* fire = ParticleFire::create();
    Texture2D* spot = cache->getTextureForKey("/__firePngData");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(fire->getTexture(), spot);
    EXPECT_EQ(spot->getPixelsWide(), 32);
    EXPECT_EQ(spot->getPixelsHigh(), 32);
    EXPECT_EQ(ParticleRain::create()->getTexture(), spot) << "decoded once, then taken from the cache";
}

TEST_F(ParticleExamplesTest, AGivenCountSizesTheEffectAndItsRate)
{
    ParticleFire* fire = ParticleFire::createWithTotalParticles(10);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getTotalParticles(), 10);
    // The rate follows the count: 250 particles give 250 / 3, ten give 10 / 3.
    EXPECT_FLOAT_EQ(fire->getEmissionRate(), 10.0f / 3.0f);
    // A negative count yields null, not an empty effect.
    EXPECT_EQ(ParticleSun::createWithTotalParticles(-1), nullptr);
}

TEST_F(ParticleExamplesTest, TheExplosionEmitsItsWholeCountInATenthOfASecondThenStops)
{
    ParticleExplosion* explosion = ParticleExplosion::create();
    int frames = 0;
    // At 7000 a second a frame of 1/60 emits about 116.7 particles, so 700 take six frames; the
    // limit of 7 leaves one for rounding. The bound of 12 ends the loop should the effect never
    // stop.
    for (; frames < 12 && explosion->isActive(); ++frames) {
        explosion->update(1.0f / 60.0f);
    }
    EXPECT_FALSE(explosion->isActive());
    EXPECT_LE(frames, 7);
    // At most 12/60 = 0.2 seconds have passed, far less than the shortest life, so every particle
    // is still counted.
    EXPECT_EQ(explosion->getParticleCount(), 700u) << "no particle lives less than three seconds";
}

} // namespace
} // namespace fw::test
