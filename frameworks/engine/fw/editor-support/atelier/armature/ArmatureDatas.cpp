/*
 * Creates, fills, copies and searches the records that describe an armature. Child records go into
 * lists, found by position, or into maps, found by the name they had when added; null children are
 * ignored and a failed lookup gives null. A derived copy first runs its base's copy and then takes
 * its own fields if the source is of its kind. The one real calculation is setToDifference, which
 * turns two poses into the change a tween applies between them.
 */
#include "editor-support/atelier/armature/ArmatureDatas.h"

#include <cmath>

#include "base/fwCreate.h"

namespace atelier {

namespace {

// Tests both ends, so a negative index is as harmless as one past the end: with three entries, 0
// to 2 give an entry, -1 and 3 give null.
template <class T>
T atOrNull(const fw::Vector<T>& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

} // namespace

BaseData* BaseData::create()
{
    return fw::createAutoreleased<BaseData>();
}

void BaseData::copy(const BaseData* other)
{
    // Null leaves the record as it was; FrameData::copy relies on this when it passes its argument
    // on unchecked.
    if (!other) {
        return;
    }
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenTurns = other->tweenTurns;
    hasColor = other->hasColor;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void BaseData::setToDifference(const BaseData* from, const BaseData* to, bool limit)
{
    if (!from || !to) {
        return;
    }
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // This record's own flag counts too, so a reused record that once carried colour keeps
    // computing it until copy replaces the flag. Differences may be negative, for instance -255
    // for alpha going from 255 to 0, which is why the channels are ints.
    if (hasColor || from->hasColor || to->hasColor) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        hasColor = true;
    } else {
        // Zero, not the default 255, because these are changes: adding them must leave a colour as
        // it is.
        a = r = g = b = 0;
        hasColor = false;
    }

    // A turn of more than half a circle goes the short way round; the
    // comparison is in double precision, the correction a single-precision
    // 2 pi, as stored files were tweened with.
    constexpr double kPi = 3.141592653589793;
    constexpr float kTwoPi = 6.2831855f;
    // From skew 3.0 to -3.0 the plain change is -6.0; adding 2 pi makes it about 0.28, the short
    // way round. Only one turn is corrected, so a change of 10.0 becomes about 3.72 and stays
    // above pi.
    if (limit) {
        for (float* skew : {&skewX, &skewY}) {
            if (*skew > kPi) {
                *skew -= kTwoPi;
            }
            if (*skew < -kPi) {
                *skew += kTwoPi;
            }
        }
    }

    // Added after the fold, which would otherwise take a whole turn straight out again. The skews
    // get opposite signs: with one turn, changes of 0.5 and -0.5 become about 6.78 and -6.78.
    if (to->tweenTurns != 0.0f) {
        const double turns = static_cast<double>(to->tweenTurns) * kPi * 2.0;
        skewX = static_cast<float>(static_cast<double>(skewX) + turns);
        skewY = static_cast<float>(static_cast<double>(skewY) - turns);
    }
}

void BaseData::setColor(const fw::Color4B& color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

fw::Color4B BaseData::getColor() const
{
    // The casts wrap instead of clamping: 300 comes out as 44 and -1 as 255. Callers that add
    // differences to a colour must keep the channels within 0 to 255 themselves.
    return fw::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a));
}

DisplayData* DisplayData::create()
{
    return fw::createAutoreleased<DisplayData>();
}

void DisplayData::copy(const DisplayData* other)
{
    if (other) {
        displayName = other->displayName;
        displayType = other->displayType;
    }
}

// Cuts the name at its last dot, so "hand.left.png" gives "hand.left"; a name without a dot comes
// back whole.
std::string DisplayData::changeDisplayToTexture(const std::string& displayName)
{
    const size_t dot = displayName.find_last_of('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

SpriteDisplayData* SpriteDisplayData::create()
{
    return fw::createAutoreleased<SpriteDisplayData>();
}

void SpriteDisplayData::copy(const DisplayData* other)
{
    DisplayData::copy(other);
    // For another kind of display, or null, the cast gives null and the skin transform stays
    // untouched.
    if (auto* sprite = dynamic_cast<const SpriteDisplayData*>(other)) {
        skinData.copy(&sprite->skinData);
    }
}

ArmatureDisplayData* ArmatureDisplayData::create()
{
    return fw::createAutoreleased<ArmatureDisplayData>();
}
ParticleDisplayData* ParticleDisplayData::create()
{
    return fw::createAutoreleased<ParticleDisplayData>();
}

BoneData* BoneData::create()
{
    return fw::createInitialized<BoneData>(&BoneData::init);
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    if (displayData) {
        // The order of adding fixes the index that getDisplayData takes.
        displayDataList.pushBack(displayData);
    }
}

DisplayData* BoneData::getDisplayData(int index) const
{
    return atOrNull(displayDataList, index);
}

ArmatureData* ArmatureData::create()
{
    return fw::createInitialized<ArmatureData>(&ArmatureData::init);
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    if (boneData) {
        // The key is the name at this moment, so it must be set before the call; renaming the bone
        // later does not move its entry.
        bones.insert(boneData->name, boneData);
    }
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const
{
    return bones.at(boneName);
}

FrameData* FrameData::create()
{
    return fw::createAutoreleased<FrameData>();
}

void FrameData::copy(const BaseData* other)
{
    BaseData::copy(other);
    // A source that is a plain BaseData supplies only transform and colour; the frame fields below
    // then keep their values.
    auto* frame = dynamic_cast<const FrameData*>(other);
    if (!frame) {
        return;
    }
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    easing = frame->easing;
    easingParams = frame->easingParams;
    blendFunc = frame->blendFunc;
    tweened = frame->tweened;
}

MovementBoneData* MovementBoneData::create()
{
    return fw::createInitialized<MovementBoneData>(&MovementBoneData::init);
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    if (frameData) {
        frames.pushBack(frameData);
    }
}

FrameData* MovementBoneData::getFrameData(int index) const
{
    // The index is a place in the list, not a time on the movement's timeline.
    return atOrNull(frames, index);
}

MovementData* MovementData::create()
{
    return fw::createAutoreleased<MovementData>();
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData)
{
    if (movementBoneData) {
        // getMovementBoneData searches by bone name, so the record must carry the name of the bone
        // it moves.
        boneMovements.insert(movementBoneData->name, movementBoneData);
    }
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const
{
    return boneMovements.at(boneName);
}

AnimationData* AnimationData::create()
{
    return fw::createAutoreleased<AnimationData>();
}

void AnimationData::addMovement(MovementData* movement)
{
    if (movement) {
        movements.insert(movement->name, movement);
        // The map has no usable order, so this list keeps the order of adding, which playing by
        // index depends on.
        movementNameList.push_back(movement->name);
    }
}

MovementData* AnimationData::getMovement(const std::string& movementName) const
{
    return movements.at(movementName);
}

ContourData* ContourData::create()
{
    return fw::createInitialized<ContourData>(&ContourData::init);
}

TextureData* TextureData::create()
{
    return fw::createInitialized<TextureData>(&TextureData::init);
}

void TextureData::addContourData(ContourData* contour)
{
    if (contour) {
        contours.pushBack(contour);
    }
}

ContourData* TextureData::getContourData(int index) const
{
    return atOrNull(contours, index);
}

} // namespace atelier
