// The binary form keeps the JSON form's keys, but values are texts to be
// converted, a few objects are read by member position, and the defaults
// are the records' own.
#include "editor-support/atelier/armature/DataReaderHelperBinary.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/NumberCast.h"
#include "base/fwUtils.h"
#include "editor-support/atelier/armature/AnimationData.h"
#include "editor-support/atelier/armature/ArmatureData.h"
#include "editor-support/atelier/armature/ArmatureDisplayData.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/ParticleDisplayData.h"
#include "editor-support/atelier/armature/SpriteDisplayData.h"
#include "editor-support/atelier/armature/TextureData.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "platform/AssetName.h"

namespace atelier {

namespace {

// A file the reader cannot read whole.
struct Refused {};

// Turns one parsed tree into armature records in two passes. `read()` builds the records and holds
// them in `_records`, so a file refused halfway has put no record in the context; `deliver()` then
// walks the same root again for the sheets. Both passes need the tree alive, because node names,
// values and children are looked up through it.
class BinaryReader {
public:
    BinaryReader(AtelierLoader& tree, ArmatureLoadContext& context) : _tree(tree), _context(context) {}
    ~BinaryReader()
    {
        // Drops the reference each record was created with. After `deliver()` the context holds
        // references of its own, so the records live on; after a refused file this is what frees
        // the armatures, animations and textures read before the refusal.
        for (auto& record : _records) {
            record.data->release();
        }
    }
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    void read(stExpAtelierNode* root)
    {
        // Members are handled in file order and their results feed later ones: `content_scale`
        // affects positions read after it, and the version set by `readArmature()` decides how
        // later animations are read. Until a scale is met, positions are taken at 1.
        _context.contentScale = 1.0f;
        for (stExpAtelierNode& member : children(root)) {
            const char* key = keyOf(member);
            if (is(key, "content_scale")) {
                _context.contentScale = number(member);
            } else if (is(key, "armature_data")) {
                for (stExpAtelierNode& a : children(&member)) {
                    ArmatureData* armature = readArmature(a);
                    // The record is complete at this point and its reference passes to `_records`.
                    // If `readArmature()` throws, nothing is kept for that armature, while those
                    // kept earlier are left to the destructor.
                    keep(Kind::Armature, armature->name, armature);
                }
            } else if (is(key, "animation_data")) {
                for (stExpAtelierNode& a : children(&member)) {
                    AnimationData* animation = readAnimation(a);
                    keep(Kind::Animation, animation->name, animation);
                }
            } else if (is(key, "texture_data")) {
                for (stExpAtelierNode& t : children(&member)) {
                    TextureData* texture = readTexture(t);
                    keep(Kind::Texture, texture->name, texture);
                }
            }
        }
    }

    // Only once the whole file has been read.
    void deliver(stExpAtelierNode* root)
    {
        // Records go out in the order they were read. The stored kind picks the cast back from
        // `fw::Ref`, so `keep()` has to be called with the kind that matches the object's real
        // type.
        for (auto& record : _records) {
            switch (record.kind) {
            case Kind::Armature:
                _context.addArmatureData(record.name, static_cast<ArmatureData*>(record.data));
                break;
            case Kind::Animation:
                _context.addAnimationData(record.name, static_cast<AnimationData*>(record.data));
                break;
            case Kind::Texture:
                _context.addTextureData(record.name, static_cast<TextureData*>(record.data));
                break;
            }
        }
        if (!_context.autoLoadSpriteFiles) {
            return;
        }
        // Sheet paths are not collected by `read()`, so the root's members are walked again here,
        // after the records have been handed over.
        for (stExpAtelierNode& member : children(root)) {
            if (is(keyOf(member), "config_file_path")) {
                for (stExpAtelierNode& path : children(&member)) {
                    _context.addSpriteSheet(text(path));
                }
            }
        }
    }

private:
    enum class Kind { Armature, Animation, Texture };
    struct Record {
        Kind kind;
        std::string name;
        // Owned: carries the reference from `new`, released in the reader's destructor.
        fw::Ref* data;
    };
    // A node's child array as a range, for range-for and for access by position. Indexing does not
    // check bounds, so code that reads by position tests `count` first.
    struct Children {
        stExpAtelierNode* first;
        int count;
        stExpAtelierNode* begin() const { return first; }
        stExpAtelierNode* end() const { return first + count; }
        stExpAtelierNode& operator[](int i) const { return first[i]; }
    };

    Children children(stExpAtelierNode* node) const
    {
        stExpAtelierNode* first = node->getChildArray(&_tree);
        // A node without a child array gives a count of 0, so loops over it run no times and the
        // callers need no null check.
        return Children{first, first ? node->getChildNum() : 0};
    }
    const char* keyOf(stExpAtelierNode& node) const { return node.getName(&_tree); }
    const char* text(stExpAtelierNode& node) const { return node.getValue(&_tree); }
    float number(stExpAtelierNode& node) const { return static_cast<float>(fw::utils::atof(text(node))); }
    int integer(stExpAtelierNode& node) const { return containerInt(text(node)); }
    static bool is(const char* key, const char* expected) { return std::strcmp(key, expected) == 0; }
    // Booleans are false only when their text is there and is not "1".
    bool flag(stExpAtelierNode& node) const { return is(text(node), "1"); }
    float position(stExpAtelierNode& node) const
    {
        // Bone and frame positions take the file's content scale: text "12.5" under a scale of 2
        // gives 25. Skin positions go through `scaledSkinPosition()` instead, which has one more
        // factor.
        return static_cast<float>(static_cast<double>(number(node)) * _context.contentScale);
    }

    // Takes over the caller's reference to `data`; the caller must not release it afterwards.
    void keep(Kind kind, const std::string& name, fw::Ref* data) { _records.push_back(Record{kind, name, data}); }

    // Takes the record's own reference; the caller releases its.
    template <class T, class Parent>
    static void adopt(Parent* parent, T* child, void (Parent::*add)(T*))
    {
        (parent->*add)(child);
        // Comes after the add, when the parent already holds a reference. Released first, a child
        // with just its creation reference would be destroyed before the parent got it.
        child->release();
    }

    void readColor(stExpAtelierNode& color, BaseData* record) const
    {
        // The channels are read by position as a, r, g, b, whatever their keys are. A value that
        // is not an object of exactly four members leaves the record's channels as they were.
        if (color.getType(&_tree) != stExpAtelierNode::kObject || color.getChildNum() != 4) {
            return;
        }
        Children c = children(&color);
        record->a = integer(c[0]);
        record->r = integer(c[1]);
        record->g = integer(c[2]);
        record->b = integer(c[3]);
    }

    // Reads the transform members and returns whether the key was one.
    bool readTransformMember(stExpAtelierNode& member, BaseData* record, float version) const
    {
        // Shared by bones and frames, which try it before their own keys. A true result ends the
        // handling of that member, so a key added here no longer reaches the caller's own chain.
        const char* key = keyOf(member);
        if (is(key, "x")) {
            record->x = position(member);
        } else if (is(key, "y")) {
            record->y = position(member);
        } else if (is(key, "z")) {
            record->zOrder = integer(member);
        } else if (is(key, "kX")) {
            record->skewX = number(member);
        } else if (is(key, "kY")) {
            record->skewY = number(member);
        } else if (is(key, "cX")) {
            record->scaleX = number(member);
        } else if (is(key, "cY")) {
            record->scaleY = number(member);
        } else if (is(key, "color")) {
            // Below 1.1 the key still counts as handled but its value is skipped, and
            // `readOldColor()` supplies the colour after the loop. The version was narrowed to
            // float by `number()`, so it is compared with 1.1f in the same type.
            if (version >= 1.1f) {
                readColor(member, record);
                record->hasColor = true;
            }
        } else {
            return false;
        }
        return true;
    }

    // Older data kept the colour in the first member.
    void readOldColor(stExpAtelierNode* node, BaseData* record, float version) const
    {
        Children members = children(node);
        // The child count tells a colour from a plain value: a first member without children, such
        // as a simple number, is not taken for one.
        if (version < 1.1f && members.count > 0 && members[0].getChildNum() > 0) {
            readColor(members[0], record);
            record->hasColor = true;
        }
    }

    ArmatureData* readArmature(stExpAtelierNode& node)
    {
        Children members = children(&node);
        // Version, name and bones are read by position, as members 1, 2 and 3, so a node with
        // fewer than four members cannot be read and the whole file is refused.
        if (members.count < 4) {
            throw Refused{};
        }
        auto* armature = new ArmatureData();
        try {
            armature->dataVersion = number(members[1]);
            // Must be set before the bones are read, since `readBone()` picks the colour layout by
            // it. It also stays in the context for the animations that follow; with several
            // armatures, the last one read before an animation decides.
            _context.editorVersion = armature->dataVersion;
            armature->name = text(members[2]);
            for (stExpAtelierNode& b : children(&members[3])) {
                adopt(armature, readBone(b), &ArmatureData::addBoneData);
            }
        } catch (const Refused&) {
            // The armature is not in `_records` yet, so the destructor would not reach it. It is
            // released here, with the bones already adopted, before the refusal travels on to
            // `readBinaryData()`.
            armature->release();
            throw;
        }
        return armature;
    }

    BoneData* readBone(stExpAtelierNode& node)
    {
        auto* bone = new BoneData();
        const float version = _context.editorVersion;
        try {
            for (stExpAtelierNode& member : children(&node)) {
                if (readTransformMember(member, bone, version)) {
                    continue;
                }
                const char* key = keyOf(member);
                if (is(key, "name")) {
                    bone->name = text(member);
                } else if (is(key, "parent")) {
                    bone->parentName = text(member);
                } else if (is(key, "display_data")) {
                    for (stExpAtelierNode& d : children(&member)) {
                        // Null means the entry has no display type in its second member; such an
                        // entry is skipped and the bone is still read. A refusal, by contrast,
                        // ends the whole file.
                        if (DisplayData* display = readDisplay(d)) {
                            adopt(bone, display, &BoneData::addDisplayData);
                        }
                    }
                }
            }
        } catch (const Refused&) {
            // Same duty as in `readArmature()`: the unfinished bone belongs to nobody else while a
            // refusal from `readDisplay()` passes through.
            bone->release();
            throw;
        }
        readOldColor(&node, bone, version);
        return bone;
    }

    DisplayData* readDisplay(stExpAtelierNode& node)
    {
        Children members = children(&node);
        // The type is expected as the second member and its key is checked, because the choice of
        // record and the meaning of the other members depend on it.
        if (members.count < 2 || !is(keyOf(members[1]), "displayType")) {
            return nullptr;
        }
        const int type = integer(members[1]);
        if (type == ARMATURE_DISPLAY) {
            auto* display = new ArmatureDisplayData();
            display->displayName = text(members[0]);
            return display;
        }
        if (type == PARTICLE_DISPLAY) {
            auto* display = new ParticleDisplayData();
            for (stExpAtelierNode& member : members) {
                if (is(keyOf(member), "plist")) {
                    // A list outside the game's folders is read as a missing one.
                    display->displayName = fw::referencedPath("DataReaderHelper", text(member), _context.basePath);
                }
            }
            return display;
        }
        if (type != SPRITE_DISPLAY) {
            auto* display = new SpriteDisplayData();
            // A type not handled above still yields a record that carries its number, without a
            // name or skin, so the entry is not dropped from the bone's displays.
            display->displayType = type;
            return display;
        }
        // The skin is the first element of the third member.
        if (members.count < 3 || children(&members[2]).count == 0) {
            // Thrown before the display is allocated, so there is nothing to release here;
            // `readBone()` and `readArmature()` clean up their own records on the way out.
            throw Refused{};
        }
        auto* display = new SpriteDisplayData();
        display->displayName = text(members[0]);
        for (stExpAtelierNode& member : children(&children(&members[2])[0])) {
            const char* key = keyOf(member);
            if (is(key, "x")) {
                display->skinData.x = scaledSkinPosition(member);
            } else if (is(key, "y")) {
                display->skinData.y = scaledSkinPosition(member);
            } else if (is(key, "cX")) {
                display->skinData.scaleX = number(member);
            } else if (is(key, "cY")) {
                display->skinData.scaleY = number(member);
            } else if (is(key, "kX")) {
                display->skinData.skewX = number(member);
            } else if (is(key, "kY")) {
                display->skinData.skewY = number(member);
            }
        }
        return display;
    }

    float scaledSkinPosition(stExpAtelierNode& node) const
    {
        // Skins take both the loader-wide read scale and the file's own. With a read scale of 2
        // and a content scale of 0.25, a stored 10 becomes 10 * 2 * 0.25 = 5.
        return number(node) * DataReaderHelper::positionReadScale * _context.contentScale;
    }

    AnimationData* readAnimation(stExpAtelierNode& node)
    {
        // No step from here down to the frames throws `Refused`, so these methods have no catch. A
        // refusal added below would need the release and rethrow used in `readBone()`, or the
        // unfinished records would leak.
        auto* animation = new AnimationData();
        for (stExpAtelierNode& member : children(&node)) {
            const char* key = keyOf(member);
            if (is(key, "name")) {
                animation->name = text(member);
            } else if (is(key, "mov_data")) {
                for (stExpAtelierNode& m : children(&member)) {
                    adopt(animation, readMovement(m), &AnimationData::addMovement);
                }
            }
        }
        return animation;
    }

    MovementData* readMovement(stExpAtelierNode& node)
    {
        auto* movement = new MovementData();
        // Set before the members are read, so a movement without "sc" plays at scale 1 and one
        // with it overrides this.
        movement->scale = 1.0f;
        for (stExpAtelierNode& member : children(&node)) {
            const char* key = keyOf(member);
            if (is(key, "name")) {
                movement->name = text(member);
            } else if (is(key, "lp")) {
                movement->loop = flag(member);
            } else if (is(key, "drTW")) {
                movement->tweenFrames = integer(member);
            } else if (is(key, "to")) {
                movement->transitionFrames = integer(member);
            } else if (is(key, "dr")) {
                movement->duration = integer(member);
            } else if (is(key, "sc")) {
                movement->scale = number(member);
            } else if (is(key, "twE")) {
                movement->easing = integer(member);
            } else if (is(key, "mov_bone_data")) {
                for (stExpAtelierNode& b : children(&member)) {
                    adopt(movement, readMovementBone(b), &MovementData::addMovementBoneData);
                }
            }
        }
        return movement;
    }

    MovementBoneData* readMovementBone(stExpAtelierNode& node)
    {
        auto* movementBone = new MovementBoneData();
        // Two version limits apply to a movement's bone: 0.2 gets frames placed by duration,
        // folded skews and a closing frame; 0.5 gets the folding alone; 1.0 gets none of them.
        const bool old = _context.editorVersion < 0.3f;
        for (stExpAtelierNode& member : children(&node)) {
            const char* key = keyOf(member);
            if (is(key, "name")) {
                movementBone->name = text(member);
            } else if (is(key, "dl")) {
                movementBone->delay = number(member);
            } else if (is(key, "frame_data")) {
                for (stExpAtelierNode& f : children(&member)) {
                    // Not `adopt()`, because `addMovementFrame()` releases the reader's reference
                    // itself. In an old file, frames lasting 5 and 3 start at 0 and 5.
                    DataReaderHelper::addMovementFrame(movementBone, readFrame(f), old);
                }
            }
        }
        if (_context.editorVersion < 1.0f) {
            // Runs after the member loop because it compares neighbouring frames, so the complete
            // list has to be there.
            DataReaderHelper::foldSkews(movementBone);
        }
        if (old) {
            // Continues the example of durations 5 and 3: the copy of the last frame is placed at
            // 8, where that frame ends.
            DataReaderHelper::closeMovementBone(movementBone);
        }
        return movementBone;
    }

    FrameData* readFrame(stExpAtelierNode& node)
    {
        auto* frame = new FrameData();
        const float version = _context.editorVersion;
        for (stExpAtelierNode& member : children(&node)) {
            if (readTransformMember(member, frame, version)) {
                continue;
            }
            const char* key = keyOf(member);
            if (is(key, "twE")) {
                frame->easing = integer(member);
            } else if (is(key, "dI")) {
                frame->displayIndex = integer(member);
            } else if (is(key, "bd_src")) {
                frame->blendFunc.src = static_cast<unsigned>(integer(member));
            } else if (is(key, "bd_dst")) {
                frame->blendFunc.dst = static_cast<unsigned>(integer(member));
            } else if (is(key, "tweenFrame")) {
                frame->tweened = flag(member);
            } else if (is(key, "evt")) {
                frame->eventName = text(member);
            } else if (is(key, "dr")) {
                // Timing comes from one key per version: "dr" below 0.3, where the start is worked
                // out from durations, and "fi" from 0.3 on, where the file states the index. The
                // other key is ignored.
                if (version < 0.3f) {
                    frame->duration = integer(member);
                }
            } else if (is(key, "fi")) {
                if (version >= 0.3f) {
                    frame->frameIndex = integer(member);
                }
            } else if (is(key, "twEP")) {
                Children params = children(&member);
                // The list is replaced, not extended, so if the key occurs twice in a frame the
                // later one wins.
                frame->easingParams.clear();
                frame->easingParams.reserve(static_cast<size_t>(params.count));
                for (stExpAtelierNode& p : params) {
                    frame->easingParams.push_back(number(p));
                }
            }
        }
        readOldColor(&node, frame, version);
        return frame;
    }

    TextureData* readTexture(stExpAtelierNode& node)
    {
        auto* texture = new TextureData();
        for (stExpAtelierNode& member : children(&node)) {
            const char* key = keyOf(member);
            if (is(key, "name")) {
                texture->name = text(member);
            } else if (is(key, "width")) {
                texture->width = number(member);
            } else if (is(key, "height")) {
                texture->height = number(member);
            } else if (is(key, "pX")) {
                // Size, pivot and contour points are stored as written; the content scale is not
                // applied to textures.
                texture->pivotX = number(member);
            } else if (is(key, "pY")) {
                texture->pivotY = number(member);
            } else if (is(key, "contour_data")) {
                for (stExpAtelierNode& c : children(&member)) {
                    adopt(texture, readContour(c), &TextureData::addContourData);
                }
            }
        }
        return texture;
    }

    ContourData* readContour(stExpAtelierNode& node)
    {
        auto* contour = new ContourData();
        for (stExpAtelierNode& member : children(&node)) {
            if (!is(keyOf(member), "vertex")) {
                continue;
            }
            // Stored last point first; a point short of a coordinate reads 0 there.
            Children points = children(&member);
            // Walks backwards to restore the order: points stored as C, B, A are added as A, B, C.
            // An empty list starts at -1 and adds nothing.
            for (int i = points.count - 1; i >= 0; --i) {
                Children xy = children(&points[i]);
                const float x = xy.count > 0 ? number(xy[0]) : 0.0f;
                const float y = xy.count > 1 ? number(xy[1]) : 0.0f;
                contour->addVertex(fw::Vec2(x, y));
            }
            // Just the first "vertex" member counts; a second one would otherwise append its
            // points to the same contour.
            break;
        }
        return contour;
    }

    // Held by reference, as is the context, so both must outlive the reader. `readBinaryData()`
    // declares the tree first, which makes it the last to be destroyed.
    AtelierLoader& _tree;
    ArmatureLoadContext& _context;
    std::vector<Record> _records;
};

} // namespace

void readBinaryData(const std::string& bytes, ArmatureLoadContext& context)
{
    AtelierLoader tree;
    // Bytes that do not parse, or a root that is not an object, end the load quietly: the context
    // gets no records and no error is reported.
    if (!tree.readAtelierBinBuff(bytes.data(), bytes.size())) {
        return;
    }
    stExpAtelierNode* root = tree.getRootNode();
    if (root->getType(&tree) != stExpAtelierNode::kObject) {
        return;
    }
    BinaryReader reader(tree, context);
    try {
        reader.read(root);
    } catch (const Refused&) {
        // No record or sheet has been handed over at this point, but the content scale and editor
        // version set while reading stay in the context.
        return;
    }
    reader.deliver(root);
}

} // namespace atelier
