/*
 * Sets up ready-made particle effects, each as a fixed list of emitter settings applied when the
 * system is initialised. Each initialiser first lets ParticleSystemQuad set itself up and returns
 * false if that fails, then applies the shared defaults and its own values, and ends with the
 * picture and blend mode. The picture is one spot texture, decoded on first use and shared through
 * the director's texture cache. Positions come from the window size at that moment, so a later
 * resize does not move an effect. Order matters where a value is read back, as the emission rate
 * is from particle count and lifetime.
 */
#include "2d/ParticleExamples.h"

#include "2d/Director.h"
#include "2d/ParticleSpotImage.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// All effects look the picture up under this one key. It must not match the key of another cached
// texture, or that texture would be used instead.
constexpr const char* kSpotTextureKey = "/__firePngData";

// What every effect shares: gravity mode, particles that keep their start
// size and do not spin, emission forever (the explosion shortens it).
void startPreset(ParticleSystem* s)
{
    // Call this before the effect's own settings, since a later call to the same setter wins. The
    // explosion relies on that to replace the endless duration.
    s->setDuration(ParticleSystem::DURATION_INFINITY);
    s->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setStartSpin(0.0f);
    s->setEndSpin(0.0f);
}

// The picture, then the blend function that suits it.
bool finishPreset(ParticleSystemQuad* s, bool additive)
{
    // A missing picture is not an error: the effect keeps whatever texture it has, and
    // initialisation still succeeds.
    if (Texture2D* texture = particleSpotTexture()) {
        s->setTexture(texture);
    }
    s->setBlendAdditive(additive);
    return true;
}

void setColours(ParticleSystem* s, const Color4F& start, const Color4F& startVar, const Color4F& end,
                const Color4F& endVar)
{
    // Each variance is a spread around its base colour: 0.5 with a variance of 0.5 covers 0 to 1
    // in that channel.
    s->setStartColor(start);
    s->setStartColorVar(startVar);
    s->setEndColor(end);
    s->setEndColorVar(endVar);
}

Size window()
{
    return Director::getInstance()->getWinSize();
}

// Used mostly as a variance, where zero means that each particle gets exactly the base colour.
const Color4F kNone{0.0f, 0.0f, 0.0f, 0.0f};
const Color4F kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace

Texture2D* particleSpotTexture()
{
    // Returns null when there is no cache, no memory for the image, or the data cannot be decoded.
    // A failure is not remembered, so the next effect tries again.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) {
        return nullptr;
    }
    Texture2D* texture = cache->getTextureForKey(kSpotTextureKey);
    if (texture) {
        return texture;
    }
    auto* image = new (std::nothrow) Image();
    if (!image) {
        return nullptr;
    }
    if (image->initWithImageData(kParticleSpotPng, static_cast<ssize_t>(kParticleSpotPngSize))) {
        texture = cache->addImage(image, kSpotTextureKey);
    }
    // The image is needed only to make the texture. This drops the reference that came with new,
    // whether decoding worked or not.
    image->release();
    return texture;
}

bool ParticleFire::initWithTotalParticles(int numberOfParticles)
{
    // The base call must come first, because it takes the particle count that getTotalParticles
    // returns further down.
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, 60);
    s->setPosVar(Vec2(40, 20));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(60);
    s->setSpeedVar(20);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(10);
    s->setLife(3);
    s->setLifeVar(0.25f);
    s->setStartSize(54);
    s->setStartSizeVar(10);
    // Count divided by lifetime keeps the system just about full: 300 particles living 3 seconds
    // need 100 new ones a second. setLife has to run before this line.
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.76f, 0.25f, 0.12f, 1}, kNone, kOpaqueBlack, kNone);
    return finishPreset(s, true);
}

bool ParticleFireworks::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    // Gravity works against the upward launch: at speed 180 a particle peaks after 2 seconds, 180
    // points above the emitter, and is falling again when its 3.5 seconds end.
    s->setGravity(Vec2(0, -90));
    s->setSpeed(180);
    s->setSpeedVar(50);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(20);
    s->setLife(3.5f);
    s->setLifeVar(1);
    s->setStartSize(8);
    s->setStartSizeVar(2);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f});
    return finishPreset(s, false);
}

bool ParticleSun::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    // Additive before anything else: the picture then keeps this blend.
    s->setBlendAdditive(true);
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(20);
    s->setSpeedVar(5);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setAngle(90);
    // A variance of 360 around any angle covers the full circle, so particles leave in all
    // directions.
    s->setAngleVar(360);
    s->setLife(1);
    s->setLifeVar(0.5f);
    s->setStartSize(30);
    s->setStartSizeVar(10);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.76f, 0.25f, 0.12f, 1}, kNone, kOpaqueBlack, kNone);
    // The texture is set directly instead of through finishPreset, because the blend mode was
    // already chosen at the top.
    if (Texture2D* texture = particleSpotTexture()) {
        s->setTexture(texture);
    }
    return true;
}

bool ParticleGalaxy::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(60);
    s->setSpeedVar(10);
    // Negative radial acceleration pulls particles back to the centre, while the equal tangential
    // one pushes them sideways, so their outward paths bend into swirling arms.
    s->setRadialAccel(-80);
    s->setRadialAccelVar(0);
    s->setTangentialAccel(80);
    s->setTangentialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(360);
    s->setLife(4);
    s->setLifeVar(1);
    s->setStartSize(37);
    s->setStartSizeVar(10);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.12f, 0.25f, 0.76f, 1}, kNone, kOpaqueBlack, kNone);
    return finishPreset(s, true);
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(80);
    s->setSpeedVar(10);
    s->setRadialAccel(-60);
    s->setRadialAccelVar(0);
    // The sideways push is much weaker than the inward pull of 60, so paths curve less than in the
    // galaxy and fold back toward the centre.
    s->setTangentialAccel(15);
    s->setTangentialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(360);
    s->setLife(4);
    s->setLifeVar(1);
    s->setStartSize(30);
    s->setStartSizeVar(10);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kOpaqueBlack, kNone);
    return finishPreset(s, true);
}

bool ParticleMeteor::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    // Acceleration dominates the small start speed: within the 2-second life it carries a particle
    // about 400 points left and 400 up, which forms the tail.
    s->setGravity(Vec2(-200, 200));
    s->setSpeed(15);
    s->setSpeedVar(5);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setTangentialAccel(0);
    s->setTangentialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(360);
    s->setLife(2);
    s->setLifeVar(1);
    s->setStartSize(60);
    s->setStartSizeVar(10);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kOpaqueBlack, kNone);
    return finishPreset(s, true);
}

bool ParticleSpiral::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(150);
    s->setSpeedVar(0);
    s->setRadialAccel(-380);
    s->setRadialAccelVar(0);
    s->setTangentialAccel(45);
    s->setTangentialAccelVar(0);
    s->setAngle(90);
    // Angle, speed, acceleration and life have no variance, so all particles follow the same curve
    // one after another and draw a clean spiral. Variance in any of these would blur it.
    s->setAngleVar(0);
    s->setLife(12);
    s->setLifeVar(0);
    s->setStartSize(20);
    s->setStartSizeVar(0);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0});
    return finishPreset(s, false);
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    // Its whole count within a tenth of a second, then no more.
    s->setDuration(0.1f);
    s->setPosition(window().width / 2, window().height / 2);
    s->setPosVar(Vec2(0, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(70);
    s->setSpeedVar(40);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setTangentialAccel(0);
    s->setTangentialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(360);
    s->setLife(5);
    s->setLifeVar(2);
    s->setStartSize(15);
    s->setStartSizeVar(10);
    // The rate uses the duration, not the lifetime: 700 particles over 0.1 seconds is 7000 a
    // second. Dividing by the 5-second life would release only about 14 before emission stops. The
    // duration must already be set here.
    s->setEmissionRate(s->getTotalParticles() / s->getDuration());
    setColours(s, {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0});
    return finishPreset(s, false);
}

bool ParticleSmoke::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    // Starts at the bottom edge and rises slowly, about 100 points in an average life of 4
    // seconds.
    s->setPosition(window().width / 2, 0);
    s->setPosVar(Vec2(20, 0));
    s->setGravity(Vec2(0, 0));
    s->setSpeed(25);
    s->setSpeedVar(10);
    s->setRadialAccel(0);
    s->setRadialAccelVar(0);
    s->setAngle(90);
    s->setAngleVar(5);
    s->setLife(4);
    s->setLifeVar(1);
    s->setStartSize(60);
    s->setStartSizeVar(10);
    s->setEmissionRate(s->getTotalParticles() / s->getLife());
    setColours(s, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kOpaqueBlack, kNone);
    return finishPreset(s, false);
}

bool ParticleSnow::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height + 10);
    // Half the window width on either side of the centre covers the whole width: 400 plus or minus
    // 400 in a window 800 wide. The emitter sits 10 points above the top edge, so flakes do not
    // pop into view.
    s->setPosVar(Vec2(window().width / 2, 0));
    s->setGravity(Vec2(0, -1));
    s->setSpeed(5);
    s->setSpeedVar(1);
    s->setRadialAccel(0);
    s->setRadialAccelVar(1);
    s->setTangentialAccel(0);
    s->setTangentialAccelVar(1);
    s->setAngle(-90);
    s->setAngleVar(5);
    s->setLife(45);
    s->setLifeVar(15);
    s->setStartSize(10);
    s->setStartSizeVar(5);
    // A fixed rate, independent of the particle count: 10 a second over 45 seconds means about 450
    // flakes alive at once. A smaller count limits the snowfall; a much larger one leaves slots
    // unused.
    s->setEmissionRate(10);
    // Start and end differ only in alpha, so flakes stay white and fade out over their life.
    setColours(s, {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone);
    return finishPreset(s, false);
}

bool ParticleRain::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    ParticleSystemQuad* s = this;
    startPreset(s);
    s->setPosition(window().width / 2, window().height);
    s->setPosVar(Vec2(window().width / 2, 0));
    // The sideways part slants the rain: over 4.5 seconds a drop drifts about 101 points right
    // while falling about 686.
    s->setGravity(Vec2(10, -10));
    s->setSpeed(130);
    s->setSpeedVar(30);
    s->setRadialAccel(0);
    s->setRadialAccelVar(1);
    s->setTangentialAccel(0);
    s->setTangentialAccelVar(1);
    s->setAngle(-90);
    s->setAngleVar(5);
    s->setLife(4.5f);
    s->setLifeVar(0);
    s->setStartSize(4);
    s->setStartSizeVar(2);
    // Also fixed: 20 a second for 4.5 seconds keeps about 90 drops alive, provided the particle
    // count allows that many.
    s->setEmissionRate(20);
    setColours(s, {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone);
    return finishPreset(s, false);
}

} // namespace fw
