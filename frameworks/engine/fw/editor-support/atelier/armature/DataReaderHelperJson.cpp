// The armature JSON file the animation editor exports: armatures, their
// animations, texture pieces, the content scale and the sheets it needs.
// Positions are y-up and angles in radians already.
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "base/NumberCast.h"
#include "editor-support/atelier/armature/AnimationData.h"
#include "editor-support/atelier/armature/ArmatureData.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDisplayData.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/ParticleDisplayData.h"
#include "editor-support/atelier/armature/SpriteDisplayData.h"
#include "editor-support/atelier/armature/TextureData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

using rapidjson::Value;

// Guarded reads: a missing or null member, or one of another type than
// asked, gives the default. Stateless, so the worker may use them too.
const Value* member(const Value& root, const char* key)
{
    // FindMember may be called on an object only, so other types are turned away first. That lets
    // the readers below be given an array element of whatever type the file holds.
    if (!root.IsObject()) {
        return nullptr;
    }
    auto it = root.FindMember(key);
    if (it == root.MemberEnd() || it->value.IsNull()) {
        return nullptr;
    }
    return &it->value;
}

// Whole numbers that fit come back unchanged. Others go through double: 3.9 gives 3, -3.9 gives
// -3, and 1e12 stops at INT32_MAX.
int intOf(const Value& root, const char* key, int fallback)
{
    const Value* v = member(root, key);
    if (!v || !v->IsNumber()) {
        return fallback;
    }
    if (v->IsInt()) {
        return v->GetInt();
    }
    // Out-of-range and fractional numbers are brought into int range.
    const double d = v->GetDouble();
    // The comparison is negated so that NaN, which fails every comparison, lands here together
    // with values at or below the int minimum. The d != d test then tells the two apart: NaN gives
    // the fallback, the rest INT32_MIN.
    if (!(d > -2147483648.0)) {
        return d != d ? fallback : INT32_MIN;
    }
    return d < 2147483647.0 ? static_cast<int>(d) : INT32_MAX;
}

// GetDouble converts integer values as well, so 1 and 1.0 in the file read alike.
float floatOf(const Value& root, const char* key, float fallback)
{
    const Value* v = member(root, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : fallback;
}

// The fallback serves a missing or null member only. A present value counts as true just when it
// is the JSON literal true, so 1 or a string reads as false even where the fallback is true.
bool boolOf(const Value& root, const char* key, bool fallback)
{
    const Value* v = member(root, key);
    return v ? v->IsTrue() : fallback;
}

// A missing member and an empty string cannot be told apart by the caller. The explicit length
// keeps text that holds a zero character whole.
std::string textOf(const Value& root, const char* key)
{
    const Value* v = member(root, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

const Value* arrayOf(const Value& root, const char* key)
{
    const Value* v = member(root, key);
    return v && v->IsArray() ? v : nullptr;
}

// Elements are passed on without a type check. One that is not an object still produces a record,
// because the guarded reads give each field its default; a number in "bone_data" becomes a bone
// with an empty name.
template <class F>
void forEach(const Value& root, const char* key, F&& each)
{
    if (const Value* array = arrayOf(root, key)) {
        for (const Value& element : array->GetArray()) {
            each(element);
        }
    }
}

// The read functions that return a pointer give the caller one reference. The caller adds the
// record to its owner and then releases that reference, so a new read function has to follow the
// same pattern or the record leaks.
struct JsonReader {
    ArmatureLoadContext& context;

    // Both factors apply to bone, frame and skin positions: with a content scale of 2 and a read
    // scale of 0.5, a stored 10 stays 10. Scales, skews and texture sizes do not pass through
    // here.
    float position(float value) const { return context.contentScale * (value * DataReaderHelper::positionReadScale); }

    // Missing channels are opaque white. Values are stored as they come, without clamping to
    // 0..255, and hasColor records that the file gave a colour.
    void readColor(const Value& color, BaseData* record)
    {
        record->a = intOf(color, "a", 255);
        record->r = intOf(color, "r", 255);
        record->g = intOf(color, "g", 255);
        record->b = intOf(color, "b", 255);
        record->hasColor = true;
    }

    // Shared by bones and frames. It depends on context.editorVersion, so an armature's version
    // has to be set before its bones are read.
    void readTransform(const Value& value, BaseData* record)
    {
        record->x = position(floatOf(value, "x", 0.0f));
        record->y = position(floatOf(value, "y", 0.0f));
        record->zOrder = intOf(value, "z", 0);
        record->skewX = floatOf(value, "kX", 0.0f);
        record->skewY = floatOf(value, "kY", 0.0f);
        record->scaleX = floatOf(value, "cX", 1.0f);
        record->scaleY = floatOf(value, "cY", 1.0f);
        // In the old array form the reads above have already fallen back to their defaults, since
        // member() finds nothing in an array; such a value contributes its colour alone.
        if (context.editorVersion < 1.1f) {
            // Older data kept the colour as the first element of an array
            // value; an object has none.
            if (value.IsArray() && !value.Empty() && value[0].IsObject()) {
                readColor(value[0], record);
            }
        } else if (const Value* color = member(value, "color")) {
            if (color->IsObject()) {
                readColor(*color, record);
            }
        }
    }

    // A missing type means a sprite. The last branch also takes type numbers it does not know and
    // keeps the number in displayType, so such a display is still built as a sprite.
    DisplayData* readDisplay(const Value& value)
    {
        const int type = intOf(value, "displayType", SPRITE_DISPLAY);
        DisplayData* display = nullptr;
        if (type == ARMATURE_DISPLAY) {
            display = new ArmatureDisplayData();
            display->displayName = textOf(value, "name");
        } else if (type == PARTICLE_DISPLAY) {
            display = new ParticleDisplayData();
            if (const Value* plist = member(value, "plist")) {
                // A list outside the game's folders is read as a missing one.
                if (plist->IsString()) {
                    display->displayName = fw::referencedPath("DataReaderHelper", plist->GetString(), context.basePath);
                }
            }
        } else {
            auto* sprite = new SpriteDisplayData();
            sprite->displayType = type;
            sprite->displayName = textOf(value, "name");
            const Value* skins = arrayOf(value, "skin_data");
            // Only the first skin is used. Without a usable one, skinData keeps the values its
            // constructor gave it.
            if (skins && !skins->Empty() && (*skins)[0].IsObject()) {
                const Value& skin = (*skins)[0];
                sprite->skinData.x = position(floatOf(skin, "x", 0.0f));
                sprite->skinData.y = position(floatOf(skin, "y", 0.0f));
                sprite->skinData.scaleX = floatOf(skin, "cX", 1.0f);
                sprite->skinData.scaleY = floatOf(skin, "cY", 1.0f);
                sprite->skinData.skewX = floatOf(skin, "kX", 0.0f);
                sprite->skinData.skewY = floatOf(skin, "kY", 0.0f);
            }
            display = sprite;
        }
        return display;
    }

    BoneData* readBone(const Value& value)
    {
        auto* bone = new BoneData();
        readTransform(value, bone);
        bone->name = textOf(value, "name");
        bone->parentName = textOf(value, "parent");
        forEach(value, "display_data", [&](const Value& d) {
            DisplayData* display = readDisplay(d);
            bone->addDisplayData(display);
            display->release();
        });
        return bone;
    }

    ArmatureData* readArmature(const Value& value)
    {
        auto* armature = new ArmatureData();
        armature->name = textOf(value, "name");
        // A missing version becomes 0.1, which is below each threshold tested in this reader (0.3,
        // 1.0 and 1.1), so such data gets the oldest rules throughout.
        armature->dataVersion = floatOf(value, "version", 0.1f);
        // The version stays in the context after this armature is done. Animations are read once
        // all armatures have been, so they follow the last one: with armatures of version 0.2 and
        // then 1.0, the frames are read by the 1.0 rules.
        context.editorVersion = armature->dataVersion;
        forEach(value, "bone_data", [&](const Value& b) {
            BoneData* bone = readBone(b);
            armature->addBoneData(bone);
            bone->release();
        });
        return armature;
    }

    FrameData* readFrame(const Value& value)
    {
        auto* frame = new FrameData();
        readTransform(value, frame);
        frame->easing = intOf(value, "twE", 0);
        frame->displayIndex = intOf(value, "dI", 0);
        // The fallback pair 1 and 0x0303 is the same one the XML reader uses for blend types it
        // does not list.
        frame->blendFunc.src = static_cast<unsigned>(intOf(value, "bd_src", 1));
        frame->blendFunc.dst = static_cast<unsigned>(intOf(value, "bd_dst", 0x0303));
        frame->tweened = boolOf(value, "tweenFrame", true);
        frame->eventName = textOf(value, "evt");
        // Old data gives each frame a length, from which addMovementFrame works out the start
        // index. Newer data gives the start index itself, and duration keeps its constructed
        // value.
        if (context.editorVersion < 0.3f) {
            frame->duration = intOf(value, "dr", 1);
        } else {
            frame->frameIndex = intOf(value, "fi", 0);
        }
        if (const Value* params = arrayOf(value, "twEP")) {
            for (const Value& p : params->GetArray()) {
                // An entry that is not a number is stored as 0 instead of being dropped, so the
                // parameters after it keep their positions.
                frame->easingParams.push_back(p.IsNumber() ? static_cast<float>(p.GetDouble()) : 0.0f);
            }
        }
        return frame;
    }

    MovementBoneData* readMovementBone(const Value& value)
    {
        auto* movementBone = new MovementBoneData();
        movementBone->delay = floatOf(value, "dl", 0.0f);
        movementBone->name = textOf(value, "name");
        const bool old = context.editorVersion < 0.3f;
        // addMovementFrame takes over the reference readFrame returns, which is why there is no
        // release here.
        forEach(value, "frame_data",
                [&](const Value& f) { DataReaderHelper::addMovementFrame(movementBone, readFrame(f), old); });
        // Folding compares neighbouring frames, so it has to wait until the whole list is in
        // place. From version 1.0 on, skews are kept exactly as stored.
        if (context.editorVersion < 1.0f) {
            DataReaderHelper::foldSkews(movementBone);
        }
        if (old) {
            DataReaderHelper::closeMovementBone(movementBone);
        }
        return movementBone;
    }

    MovementData* readMovement(const Value& value)
    {
        auto* movement = new MovementData();
        movement->name = textOf(value, "name");
        // A "dr" key, even one holding null, is what lets "sc" be read.
        if (value.IsObject() && value.HasMember("dr")) {
            movement->duration = intOf(value, "dr", 0);
            movement->scale = floatOf(value, "sc", 1.0f);
        }
        movement->transitionFrames = intOf(value, "to", 0);
        movement->tweenFrames = intOf(value, "drTW", 0);
        movement->loop = boolOf(value, "lp", true);
        movement->easing = intOf(value, "twE", 0);
        forEach(value, "mov_bone_data", [&](const Value& b) {
            MovementBoneData* movementBone = readMovementBone(b);
            movement->addMovementBoneData(movementBone);
            movementBone->release();
        });
        return movement;
    }

    AnimationData* readAnimation(const Value& value)
    {
        auto* animation = new AnimationData();
        animation->name = textOf(value, "name");
        forEach(value, "mov_data", [&](const Value& m) {
            MovementData* movement = readMovement(m);
            animation->addMovement(movement);
            movement->release();
        });
        return animation;
    }

    TextureData* readTexture(const Value& value)
    {
        auto* texture = new TextureData();
        texture->name = textOf(value, "name");
        texture->width = floatOf(value, "width", 0.0f);
        texture->height = floatOf(value, "height", 0.0f);
        // The pivot is taken as stored, whereas the XML reader divides a pixel position by the
        // texture size to get it.
        texture->pivotX = floatOf(value, "pX", 0.0f);
        texture->pivotY = floatOf(value, "pY", 0.0f);
        forEach(value, "contour_data", [&](const Value& c) {
            auto* contour = new ContourData();
            if (const Value* vertices = arrayOf(c, "vertex")) {
                // Stored last point first.
                for (rapidjson::SizeType i = vertices->Size(); i > 0; --i) {
                    const Value& point = (*vertices)[i - 1];
                    contour->addVertex(fw::Vec2(floatOf(point, "x", 0.0f), floatOf(point, "y", 0.0f)));
                }
            }
            texture->addContourData(contour);
            contour->release();
        });
        return texture;
    }

    void readSpriteSheets(const Value& root)
    {
        if (!context.autoLoadSpriteFiles) {
            return;
        }
        const Value* paths = arrayOf(root, "config_file_path");
        if (!paths) {
            return;
        }
        for (const Value& path : paths->GetArray()) {
            // An entry that is not a string ends the whole list, while a refused name below skips
            // just that entry.
            if (!path.IsString()) {
                return;
            }
            std::string stem = path.GetString();
            if (!fw::acceptReferencedName("DataReaderHelper", stem, context.basePath)) {
                continue;
            }
            // The extension is dropped so that both file names can be built from one stem:
            // "hero0.plist" becomes "hero0", giving "hero0.plist" and "hero0.png".
            const size_t dot = stem.find_last_of('.');
            if (dot != std::string::npos) {
                stem.erase(dot);
            }
            // The worker touches neither the file system nor the frame loader. The queued stem has
            // no base path and has not been through the existence and particle checks below.
            if (context.onWorker) {
                context.spriteSheetQueue.push_back(stem);
                continue;
            }
            fw::FileUtils* files = fw::FileUtils::getInstance();
            const std::string plist = context.basePath + stem + ".plist";
            const std::string image = context.basePath + stem + ".png";
            // Both halves of a sheet must exist; with one missing, the entry is skipped silently
            // and the next is tried.
            if (!files->isFileExist(plist) || !files->isFileExist(image)) {
                continue;
            }
            // A particle system's property list is no sprite sheet.
            if (files->getValueMapFromFile(plist).count("particleLifespan") != 0) {
                continue;
            }
            ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plist, image, context.fileName);
        }
    }
};

} // namespace

void DataReaderHelper::readJsonData(const std::string& text, ArmatureLoadContext& context)
{
    size_t start = 0;
    // Steps over a UTF-8 byte order mark. The size test comes first so that shorter text is not
    // read past its end.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        start = 3;
    }
    rapidjson::Document document;
    // Iterative parsing: nesting depth cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data() + start, text.size() - start);
    // Set before the error check, so a file that fails to parse leaves a scale of 1 and not that
    // of a file read earlier with the same context.
    context.contentScale = 1.0f;
    if (document.HasParseError()) {
        return;
    }
    // The scale must be in the context before the first armature is read, because position() uses
    // it at once. If the root is not an object, this read and the ones below find nothing.
    context.contentScale = floatOf(document, "content_scale", 1.0f);
    JsonReader reader{context};
    forEach(document, "armature_data", [&](const Value& a) {
        ArmatureData* armature = reader.readArmature(a);
        context.addArmatureData(armature->name, armature);
        armature->release();
    });
    // Must come after the armatures, as they set the editor version that decides how frames are
    // read.
    forEach(document, "animation_data", [&](const Value& a) {
        AnimationData* animation = reader.readAnimation(a);
        context.addAnimationData(animation->name, animation);
        animation->release();
    });
    forEach(document, "texture_data", [&](const Value& t) {
        TextureData* texture = reader.readTexture(t);
        context.addTextureData(texture->name, texture);
        texture->release();
    });
    reader.readSpriteSheets(document);
}

} // namespace atelier
