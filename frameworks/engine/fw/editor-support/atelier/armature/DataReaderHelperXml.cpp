// The armature XML file: armatures, their animations and the texture pieces
// of their sheet. Positions are y-down and angles in degrees in the file.
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/NumberCast.h"
#include "editor-support/atelier/armature/AnimationData.h"
#include "editor-support/atelier/armature/ArmatureData.h"
#include "editor-support/atelier/armature/ArmatureDisplayData.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/SpriteDisplayData.h"
#include "editor-support/atelier/armature/TextureData.h"

namespace atelier {

namespace {

using tinyxml2::XMLElement;

// Pi divided by 180: 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

// A missing attribute and an empty one both give an empty string; readMovement relies on this to
// recognise a bone without a parent.
std::string textOf(const XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? std::string(text) : std::string();
}

// "NaN" is linear; 2 was written for what is now 3.
void readEasing(const XMLElement* element, int* easing)
{
    // A missing attribute leaves the caller's value alone, so the record keeps its constructed
    // easing. The same happens below when the text is neither "NaN" nor a number.
    const char* text = element->Attribute("twE");
    if (!text) {
        return;
    }
    if (std::string(text) == "NaN") {
        *easing = 0;
        return;
    }
    int value = 0;
    if (element->QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS) {
        *easing = value == 2 ? 3 : value;
    }
}

// Turns the file's blend type into a source and destination factor. Types without a case of their
// own, such as 0 or 4, get the default pair.
fw::BlendFunc blendOf(int type)
{
    switch (type) {
    case 3:
        return {0x0306, 0x0303};
    case 5:
        return {1, 0x0301};
    case 8:
        return {0x0302, 1};
    default:
        return {1, 0x0303};
    }
}

// The Query calls write their target only on success, so fields whose attribute is missing or
// malformed keep their constructed values. Returned records carry one reference, which the caller
// releases after adding them to their owner.
struct XmlReader {
    ArmatureLoadContext& context;

    // Decides which attribute names are read, so the tool version must be in the context first. A
    // 1.9 file is read from "x" and "y", a 2.0 file from "fw_x" and "fw_y", with no falling back
    // from one set to the other.
    bool newPositions() const { return context.toolVersion >= 2.0f; }
    const char* xName() const { return newPositions() ? "fw_x" : "x"; }
    const char* yName() const { return newPositions() ? "fw_y" : "y"; }

    // There are two kinds here: a nonzero "isArmature" makes a nested armature, anything else,
    // including a missing attribute, a sprite.
    DisplayData* readDisplay(const XMLElement* element)
    {
        int isArmature = 0;
        element->QueryIntAttribute("isArmature", &isArmature);
        DisplayData* display = nullptr;
        if (isArmature != 0) {
            display = new ArmatureDisplayData();
        } else {
            display = new SpriteDisplayData();
        }
        display->displayName = textOf(element, "name");
        return display;
    }

    // Of the transform only the z order is read for a bone; position, scale and skew come from the
    // animation frames.
    BoneData* readBone(const XMLElement* element)
    {
        auto* bone = new BoneData();
        bone->name = textOf(element, "name");
        bone->parentName = textOf(element, "parent");
        element->QueryIntAttribute("z", &bone->zOrder);
        for (const XMLElement* d = element->FirstChildElement("d"); d; d = d->NextSiblingElement("d")) {
            DisplayData* display = readDisplay(d);
            bone->addDisplayData(display);
            display->release();
        }
        return bone;
    }

    ArmatureData* readArmature(const XMLElement* element)
    {
        auto* armature = new ArmatureData();
        armature->name = textOf(element, "name");
        for (const XMLElement* b = element->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
            BoneData* bone = readBone(b);
            armature->addBoneData(bone);
            bone->release();
        }
        return armature;
    }

    // parentFrame is null for a bone without a parent frame to relate to; its values then stay as
    // converted from the file.
    FrameData* readFrame(const XMLElement* element, const XMLElement* parentFrame)
    {
        auto* frame = new FrameData();
        frame->movementName = textOf(element, "mov");
        frame->eventName = textOf(element, "evt");
        frame->soundName = textOf(element, "sd");
        frame->soundEffectName = textOf(element, "sdE");
        element->QueryBoolAttribute("tweenFrame", &frame->tweened);
        const float scale = DataReaderHelper::positionReadScale;
        // The read scale is applied on success only, so a position the file does not give keeps
        // its constructed value unscaled.
        if (element->QueryFloatAttribute(xName(), &frame->x) == tinyxml2::XML_SUCCESS) {
            frame->x *= scale;
        }
        if (element->QueryFloatAttribute(yName(), &frame->y) == tinyxml2::XML_SUCCESS) {
            // The file's y axis points down, so the sign is flipped: a y of 30 at a read scale of
            // 0.5 becomes -15.
            frame->y = -(frame->y * scale);
        }
        element->QueryFloatAttribute("cX", &frame->scaleX);
        element->QueryFloatAttribute("cY", &frame->scaleY);
        if (element->QueryFloatAttribute("kX", &frame->skewX) == tinyxml2::XML_SUCCESS) {
            frame->skewX *= kDegreesToRadians;
        }
        if (element->QueryFloatAttribute("kY", &frame->skewY) == tinyxml2::XML_SUCCESS) {
            // Besides the change to radians, the y skew changes sign and the x skew does not: 90
            // degrees in both become about 1.5708 for x and -1.5708 for y.
            frame->skewY *= -kDegreesToRadians;
        }
        element->QueryIntAttribute("dr", &frame->duration);
        element->QueryIntAttribute("dI", &frame->displayIndex);
        element->QueryIntAttribute("z", &frame->zOrder);
        element->QueryFloatAttribute("twR", &frame->tweenTurns);
        int blend = 0;
        if (element->QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
            frame->blendFunc = blendOf(blend);
        }

        if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
            // Per channel: 2.55 x the percentage plus the offset, truncated;
            // not clamped.
            auto channel = [color](const char* offset, const char* percent) {
                int plain = 100;
                int multiplier = 0;
                color->QueryIntAttribute(offset, &plain);
                color->QueryIntAttribute(percent, &multiplier);
                // A value past the int range (only a damaged file gives one)
                // stops at its end instead of converting out of range.
                const double value = 2.55 * multiplier + plain;
                // For example a percentage of 50 with an offset of 10 gives 127.5 + 10 = 137.5,
                // stored as 137.
                return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
            };
            frame->a = channel("a", "aM");
            frame->r = channel("r", "rM");
            frame->g = channel("g", "gM");
            frame->b = channel("b", "bM");
            frame->hasColor = true;
        }
        readEasing(element, &frame->easing);

        // This must come after the frame's own values are converted, because relativeToParent
        // works on the frame in place. Only the parent's position and skews are read; its scale
        // stays as constructed.
        if (parentFrame) {
            BaseData parent;
            parentFrame->QueryFloatAttribute(xName(), &parent.x);
            parentFrame->QueryFloatAttribute(yName(), &parent.y);
            parentFrame->QueryFloatAttribute("kX", &parent.skewX);
            parentFrame->QueryFloatAttribute("kY", &parent.skewY);
            // The parent gets the same y flip, degree conversion and skew signs as the frame
            // above. A change to those conventions has to be made in both places.
            parent.y = -parent.y;
            parent.skewX *= kDegreesToRadians;
            parent.skewY *= -kDegreesToRadians;
            BoneTransformMath::relativeToParent(frame, parent);
        }
        return frame;
    }

    MovementBoneData* readMovementBone(const XMLElement* element, const XMLElement* parentElement)
    {
        auto* movementBone = new MovementBoneData();
        movementBone->name = textOf(element, "name");
        element->QueryFloatAttribute("sc", &movementBone->scale);
        float delay = 0.0f;
        if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) {
            // A positive delay is stored one lower, so 1 becomes 0 and 0.25 becomes -0.75, while
            // zero and negative delays are kept.
            movementBone->delay = delay > 0.0f ? delay - 1.0f : delay;
        }

        std::vector<const XMLElement*> parentFrames;
        // Without a parent element the list stays empty and the frames are read with no parent
        // frame.
        if (parentElement) {
            for (const XMLElement* f = parentElement->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
                parentFrames.push_back(f);
            }
        }
        int total = 0;
        size_t parentIndex = 0;
        int parentStart = 0;
        int parentLength = 0;
        const XMLElement* parentFrame = nullptr;
        for (const XMLElement* f = element->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
            // The search resumes where the previous frame left it, as starts are visited in file
            // order. With parent lengths 4 and 6, a frame starting at 5 passes the first span, 0
            // to 4, and settles on the second, 4 to 10. Past the end of the parent's frames the
            // last one stays in use.
            if (parentElement) {
                // The parent's key frame whose span holds this frame's start.
                while (parentIndex < parentFrames.size() &&
                       (!parentFrame || total < parentStart || total >= parentStart + parentLength)) {
                    parentFrame = parentFrames[parentIndex];
                    // Adds the length of the span being left, so it has to run before the next
                    // line overwrites parentLength.
                    parentStart += parentLength;
                    parentFrame->QueryIntAttribute("dr", &parentLength);
                    ++parentIndex;
                }
            }
            FrameData* frame = readFrame(f, parentFrame);
            movementBone->addFrameData(frame);
            // A frame starts where the ones before it end: lengths 3 and 5 give indexes 0 and 3
            // and a duration of 8. The release comes last because the frame is still used after
            // being added.
            frame->frameIndex = total;
            total += frame->duration;
            movementBone->duration = static_cast<float>(total);
            frame->release();
        }
        DataReaderHelper::foldSkews(movementBone);
        // Needs the duration summed up in the loop, which becomes the index of the closing frame.
        DataReaderHelper::closeMovementBone(movementBone);
        return movementBone;
    }

    // Bone name to parent name of the armature the movement moves.
    using BoneParents = std::unordered_map<std::string, std::string>;

    MovementData* readMovement(const XMLElement* element, const BoneParents& bones)
    {
        auto* movement = new MovementData();
        movement->name = textOf(element, "name");
        element->QueryIntAttribute("dr", &movement->duration);
        element->QueryIntAttribute("to", &movement->transitionFrames);
        element->QueryIntAttribute("drTW", &movement->tweenFrames);
        // "lp" is read as a number, and any nonzero value loops. When it is missing, the
        // constructed setting stays.
        int loop = 0;
        if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) {
            movement->loop = loop != 0;
        }
        readEasing(element, &movement->easing);

        for (const XMLElement* b = element->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
            const std::string name = textOf(b, "name");
            if (movement->getMovementBoneData(name)) {
                continue; // a bone is moved once per movement
            }
            auto bone = bones.find(name);
            if (bone == bones.end()) {
                continue; // the armature has no such bone
            }
            const XMLElement* parentElement = nullptr;
            if (!bone->second.empty()) {
                // Looks through the whole movement, since the parent may stand after its child in
                // the file. The first element of that name is taken, matching the rule above that
                // the first one moves the bone. If the parent is not moved here, parentElement
                // stays null.
                for (const XMLElement* p = element->FirstChildElement("b"); p; p = p->NextSiblingElement("b")) {
                    if (textOf(p, "name") == bone->second) {
                        parentElement = p;
                        break;
                    }
                }
            }
            MovementBoneData* movementBone = readMovementBone(b, parentElement);
            movement->addMovementBoneData(movementBone);
            movementBone->release();
        }
        return movement;
    }

    // Null when no armature of the animation's name is known.
    AnimationData* readAnimation(const XMLElement* element)
    {
        const std::string name = textOf(element, "name");
        BoneParents bones;
        bool found = false;
        // Bone and parent names are copied into the local map inside the callback, so nothing of
        // the armature is used after it returns.
        context.readArmatureData(name, [&](const ArmatureData* armature) {
            if (!armature) {
                return;
            }
            found = true;
            for (const auto& entry : armature->bones) {
                bones[entry.first] = entry.second->parentName;
            }
        });
        // Without the armature there are no bone names to match, so the animation is dropped; the
        // caller has to test for null.
        if (!found) {
            return nullptr;
        }
        auto* animation = new AnimationData();
        animation->name = name;
        for (const XMLElement* mov = element->FirstChildElement("mov"); mov; mov = mov->NextSiblingElement("mov")) {
            MovementData* movement = readMovement(mov, bones);
            animation->addMovement(movement);
            movement->release();
        }
        return animation;
    }

    // Points keep their file order and have y flipped. They are not scaled, and their attribute
    // names do not depend on the tool version.
    ContourData* readContour(const XMLElement* element)
    {
        auto* contour = new ContourData();
        for (const XMLElement* v = element->FirstChildElement("con_vt"); v; v = v->NextSiblingElement("con_vt")) {
            float x = 0.0f;
            float y = 0.0f;
            v->QueryFloatAttribute("x", &x);
            v->QueryFloatAttribute("y", &y);
            contour->addVertex(fw::Vec2(x, -y));
        }
        return contour;
    }

    TextureData* readTexture(const XMLElement* element)
    {
        auto* texture = new TextureData();
        texture->name = textOf(element, "name");
        // Missing attributes read as 0.
        float px = 0.0f;
        float py = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        element->QueryFloatAttribute(newPositions() ? "fw_pX" : "pX", &px);
        element->QueryFloatAttribute(newPositions() ? "fw_pY" : "pY", &py);
        element->QueryFloatAttribute("width", &width);
        element->QueryFloatAttribute("height", &height);
        // The pivot is stored as a fraction of the size, with y counted from the bottom. For a 200
        // x 100 texture with the pivot at 50, 20, x is 50 / 200 = 0.25 and y is (100 - 20) / 100 =
        // 0.8.
        texture->pivotX = px / width;
        texture->pivotY = (height - py) / height;
        for (const XMLElement* con = element->FirstChildElement("con"); con; con = con->NextSiblingElement("con")) {
            ContourData* contour = readContour(con);
            texture->addContourData(contour);
            contour->release();
        }
        return texture;
    }
};

} // namespace

// Shared by the JSON and XML readers and applied while a file is being read, so changing it does
// not alter data already loaded.
float DataReaderHelper::positionReadScale = 1.0f;

// Takes over the caller's reference to the frame: it is released here, and the movement bone holds
// it from then on.
void DataReaderHelper::addMovementFrame(MovementBoneData* movementBone, FrameData* frame, bool byDuration)
{
    movementBone->addFrameData(frame);
    if (byDuration) {
        // The duration so far is the new frame's start, so it has to be read before this frame's
        // length is added. Starting from 0, lengths 5 and 3 give indexes 0 and 5 and a duration of
        // 8.
        frame->frameIndex = fw::saturatingCast<int>(movementBone->duration);
        movementBone->duration += static_cast<float>(frame->duration);
    }
    frame->release();
}

// Repeats the last key frame at the end of the timeline, so the final pose has a key where its
// span ends: after frames at 0 and 5 with a duration of 8, a copy is added at 8. The duration
// itself is unchanged, and a bone without frames gets no copy.
void DataReaderHelper::closeMovementBone(MovementBoneData* movementBone)
{
    if (movementBone->frames.empty()) {
        return;
    }
    auto* closing = new FrameData();
    closing->copy(movementBone->frames.back());
    closing->frameIndex = fw::saturatingCast<int>(movementBone->duration);
    movementBone->addFrameData(closing);
    closing->release();
}

void DataReaderHelper::foldSkews(MovementBoneData* movementBone)
{
    constexpr double kPi = 3.141592653589793;
    constexpr double kTwoPi = 6.283185307179586;
    auto fold = [&](float later, float* earlier) {
        const float d = later - *earlier;
        if (d > kPi) {
            *earlier = static_cast<float>(*earlier + kTwoPi);
        } else if (d < -kPi) {
            *earlier = static_cast<float>(*earlier - kTwoPi);
        }
    };
    // Runs from the back because each frame must be compared with a neighbour that is already
    // final. For 3.0, -3.0, 3.0 the middle one first becomes about 3.283, after which the first
    // needs no change. The last frame is never altered, and lists of none or one skip the loop.
    for (ptrdiff_t j = movementBone->frames.size() - 1; j > 0; --j) {
        FrameData* later = movementBone->frames.at(j);
        FrameData* earlier = movementBone->frames.at(j - 1);
        fold(later->skewX, &earlier->skewX);
        fold(later->skewY, &earlier->skewY);
    }
}

void DataReaderHelper::readXmlData(const std::string& text, ArmatureLoadContext& context)
{
    tinyxml2::XMLDocument document;
    // Text that does not parse leaves the context untouched.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    const XMLElement* root = document.RootElement();
    if (!root) {
        return;
    }
    // Must precede the reads below, which choose attribute names by it. Without the attribute the
    // context keeps the version it already had.
    root->QueryFloatAttribute("version", &context.toolVersion);
    XmlReader reader{context};

    // Armatures go in first because readAnimation asks the context for the bones of the armature
    // with the animation's name; one defined in this same file has to be there by then.
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* e = armatures->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature")) {
            ArmatureData* armature = reader.readArmature(e);
            context.addArmatureData(armature->name, armature);
            armature->release();
        }
    }
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* e = animations->FirstChildElement("animation"); e;
             e = e->NextSiblingElement("animation")) {
            if (AnimationData* animation = reader.readAnimation(e)) {
                context.addAnimationData(animation->name, animation);
                animation->release();
            }
        }
    }
    // Texture pieces depend on neither of the sections above, apart from the tool version that
    // selects their pivot attributes.
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* e = atlas->FirstChildElement("SubTexture"); e; e = e->NextSiblingElement("SubTexture")) {
            TextureData* texture = reader.readTexture(e);
            context.addTextureData(texture->name, texture);
            texture->release();
        }
    }
}

} // namespace atelier
