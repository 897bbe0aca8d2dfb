#include "2d/particles/ParticleExamples.h"

#include <optional>

#include "2d/core/Director.h"
#include "2d/particles/ParticleSpotImage.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

constexpr const char* kSpotTextureKey = "/__firePngData";

// A point given against the window: a share of its width and height plus
// an offset in points.
struct WindowPoint {
    float widthShare;
    float heightShare;
    float dx;
    float dy;

    Vec2 in(const Size& window) const { return Vec2(window.width * widthShare + dx, window.height * heightShare + dy); }
};

// A value and how far each particle's may stray from it.
struct Spread {
    float value;
    float var;
};

// How the birth rate follows from the other settings.
enum class Rate {
    OverLife,     // the whole count alive at once: total / life
    OverDuration, // the whole count within the emitter's duration
    Fixed,        // the given particles a second
};

// How the effect blends with what lies below.
enum class Blend {
    Normal,
    // Additive, the picture set afterwards (its alpha then modifies nothing).
    Additive,
    // Additive before the picture is set, so the picture keeps this blend
    // and its opacity never modifies the colour.
    AdditiveFirst,
};

// One ready-made effect. Every effect runs in gravity mode, keeps its start
// size and does not spin; what is absent keeps the value the system had.
struct Preset {
    float duration;
    WindowPoint position;
    std::optional<WindowPoint> positionVar;
    Vec2 gravity;
    Spread speed;
    Spread radialAccel;
    std::optional<Spread> tangentialAccel;
    Spread angle;
    Spread life;
    Spread startSize;
    Rate rate;
    float fixedRate;
    Color4F startColor;
    Color4F startColorVar;
    Color4F endColor;
    Color4F endColorVar;
    Blend blend;
};

constexpr float kForever = ParticleSystem::DURATION_INFINITY;
const WindowPoint kMiddle{0.5f, 0.5f, 0, 0};
const WindowPoint kNowhere{0, 0, 0, 0};
const Color4F kNone{0.0f, 0.0f, 0.0f, 0.0f};
const Color4F kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
const Color4F kHalfGrey{0.5f, 0.5f, 0.5f, 0.0f};

// Each row: duration; position and its variance; gravity; speed, radial and
// tangential acceleration; angle; life; start size; birth rate; start colour,
// its variance, end colour, its variance; blend.
// clang-format off
const Preset kFire{kForever, {0.5f, 0, 0, 60}, WindowPoint{0, 0, 40, 20}, Vec2(0, 0),
    {60, 20}, {0, 0}, std::nullopt, {90, 10}, {3, 0.25f}, {54, 10}, Rate::OverLife, 0,
    {0.76f, 0.25f, 0.12f, 1}, kNone, kOpaqueBlack, kNone, Blend::Additive};
const Preset kFireworks{kForever, kMiddle, std::nullopt, Vec2(0, -90),
    {180, 50}, {0, 0}, std::nullopt, {90, 20}, {3.5f, 1}, {8, 2}, Rate::OverLife, 0,
    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f},
    Blend::Normal};
const Preset kSun{kForever, kMiddle, kNowhere, Vec2(0, 0),
    {20, 5}, {0, 0}, std::nullopt, {90, 360}, {1, 0.5f}, {30, 10}, Rate::OverLife, 0,
    {0.76f, 0.25f, 0.12f, 1}, kNone, kOpaqueBlack, kNone, Blend::AdditiveFirst};
const Preset kGalaxy{kForever, kMiddle, kNowhere, Vec2(0, 0),
    {60, 10}, {-80, 0}, Spread{80, 0}, {90, 360}, {4, 1}, {37, 10}, Rate::OverLife, 0,
    {0.12f, 0.25f, 0.76f, 1}, kNone, kOpaqueBlack, kNone, Blend::Additive};
const Preset kFlower{kForever, kMiddle, kNowhere, Vec2(0, 0),
    {80, 10}, {-60, 0}, Spread{15, 0}, {90, 360}, {4, 1}, {30, 10}, Rate::OverLife, 0,
    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kOpaqueBlack, kNone, Blend::Additive};
const Preset kMeteor{kForever, kMiddle, kNowhere, Vec2(-200, 200),
    {15, 5}, {0, 0}, Spread{0, 0}, {90, 360}, {2, 1}, {60, 10}, Rate::OverLife, 0,
    {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kOpaqueBlack, kNone, Blend::Additive};
const Preset kSpiral{kForever, kMiddle, kNowhere, Vec2(0, 0),
    {150, 0}, {-380, 0}, Spread{45, 0}, {90, 0}, {12, 0}, {20, 0}, Rate::OverLife, 0,
    {0.5f, 0.5f, 0.5f, 1}, kHalfGrey, {0.5f, 0.5f, 0.5f, 1}, kHalfGrey, Blend::Normal};
// Its whole count within a tenth of a second, then no more.
const Preset kExplosion{0.1f, kMiddle, kNowhere, Vec2(0, 0),
    {70, 40}, {0, 0}, Spread{0, 0}, {90, 360}, {5, 2}, {15, 10}, Rate::OverDuration, 0,
    {0.7f, 0.1f, 0.2f, 1}, kHalfGrey, kHalfGrey, kHalfGrey, Blend::Normal};
const Preset kSmoke{kForever, {0.5f, 0, 0, 0}, WindowPoint{0, 0, 20, 0}, Vec2(0, 0),
    {25, 10}, {0, 0}, std::nullopt, {90, 5}, {4, 1}, {60, 10}, Rate::OverLife, 0,
    {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kOpaqueBlack, kNone, Blend::Normal};
const Preset kSnow{kForever, {0.5f, 1, 0, 10}, WindowPoint{0.5f, 0, 0, 0}, Vec2(0, -1),
    {5, 1}, {0, 1}, Spread{0, 1}, {-90, 5}, {45, 15}, {10, 5}, Rate::Fixed, 10,
    {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone, Blend::Normal};
const Preset kRain{kForever, {0.5f, 1, 0, 0}, WindowPoint{0.5f, 0, 0, 0}, Vec2(10, -10),
    {130, 30}, {0, 1}, Spread{0, 1}, {-90, 5}, {4.5f, 0}, {4, 2}, Rate::Fixed, 20,
    {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone, Blend::Normal};
// clang-format on

// Sizes the system for the count, then fills in the effect and its picture.
bool initPreset(ParticleSystemQuad* s, int numberOfParticles, const Preset& p)
{
    if (!s->ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    if (p.blend == Blend::AdditiveFirst) {
        s->setBlendAdditive(true);
    }
    const Size window = Director::getInstance()->getWinSize();
    s->setDuration(p.duration);
    s->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setStartSpin(0.0f);
    s->setEndSpin(0.0f);
    s->setPosition(p.position.in(window));
    if (p.positionVar) {
        s->setPosVar(p.positionVar->in(window));
    }
    s->setGravity(p.gravity);
    s->setSpeed(p.speed.value);
    s->setSpeedVar(p.speed.var);
    s->setRadialAccel(p.radialAccel.value);
    s->setRadialAccelVar(p.radialAccel.var);
    if (p.tangentialAccel) {
        s->setTangentialAccel(p.tangentialAccel->value);
        s->setTangentialAccelVar(p.tangentialAccel->var);
    }
    s->setAngle(p.angle.value);
    s->setAngleVar(p.angle.var);
    s->setLife(p.life.value);
    s->setLifeVar(p.life.var);
    s->setStartSize(p.startSize.value);
    s->setStartSizeVar(p.startSize.var);
    switch (p.rate) {
    case Rate::OverLife:
        s->setEmissionRate(s->getTotalParticles() / s->getLife());
        break;
    case Rate::OverDuration:
        s->setEmissionRate(s->getTotalParticles() / s->getDuration());
        break;
    case Rate::Fixed:
        s->setEmissionRate(p.fixedRate);
        break;
    }
    s->setStartColor(p.startColor);
    s->setStartColorVar(p.startColorVar);
    s->setEndColor(p.endColor);
    s->setEndColorVar(p.endColorVar);
    // The picture, then the blend function that suits it.
    if (Texture2D* texture = particleSpotTexture()) {
        s->setTexture(texture);
    }
    if (p.blend != Blend::AdditiveFirst) {
        s->setBlendAdditive(p.blend == Blend::Additive);
    }
    return true;
}

} // namespace

Texture2D* particleSpotTexture()
{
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
    image->release();
    return texture;
}

bool ParticleFire::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kFire);
}

bool ParticleFireworks::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kFireworks);
}

bool ParticleSun::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSun);
}

bool ParticleGalaxy::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kGalaxy);
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kFlower);
}

bool ParticleMeteor::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kMeteor);
}

bool ParticleSpiral::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSpiral);
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kExplosion);
}

bool ParticleSmoke::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSmoke);
}

bool ParticleSnow::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSnow);
}

bool ParticleRain::initWithTotalParticles(int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kRain);
}

} // namespace fw
