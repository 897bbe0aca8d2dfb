/*
 * Parses a binary skeleton from memory into a snSkeletonData tree. The public entry points reset
 * the error and the linked mesh queue, then run a one-use reader whose cursor moves forward
 * through the bytes while it fills the data. Later sections name earlier ones by index, so the
 * order is fixed: header, bones, slots, constraints, skins, linked meshes, events, animations.
 * Failure is sticky: the first problem sets one flag and one message, the loops stop on that flag,
 * and the half-built data is disposed. Objects are therefore handed to the data, a skin or a
 * timeline list even when reading them went wrong, so that the dispose can reach them.
 */
#include "SkeletonBinary.h"

#include <cstdint>
#include <cstring>

#include "Animation.h"
#include "AtlasGlue.h"
#include "BoundingBoxAttachment.h"
#include "Event.h"
#include "Extension.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "RegionAttachment.h"
#include "SkeletonReaderSupport.h"

namespace sinew {

namespace {

// Holds the state of a single read: the cursor, the failure flag and the timelines being gathered.
// It owns neither the binary nor the data; it writes errors into the first and results into the
// second, and the caller decides what happens to both afterwards.
class BinaryReader {
public:
    // The scale is copied here, so changing it on the binary affects the next read, not one under
    // way. The byte range must stay alive while the reader works, because the cursor points
    // straight into it.
    BinaryReader(snSkeletonBinary* binary, snSkeletonData* data, const unsigned char* bytes, int length)
        : _binary(binary), _data(data), _cursor(bytes), _end(bytes + length), _scale(binary->scale)
    {
    }

    bool readAll();

private:
    // Records only the first failure; later ones are often just consequences of it and must not
    // replace its message. It returns false in both cases so that callers can write "return
    // fail(...)". The message is composed before this returns, so a caller may free the detail
    // text right after.
    bool fail(const char* head, const char* detail)
    {
        if (_failed) {
            return false;
        }
        _failed = true;
        SN_FREE(_binary->error);
        _binary->error = snError_compose(head, detail);
        return false;
    }
    bool truncated() { return fail("Invalid skeleton binary: ", "the data ends early"); }
    bool invalid(const char* what) { return fail("Invalid skeleton binary: ", what); }

    // Past the end this yields 0 rather than stopping, so callers can read several fields in a row
    // and test _failed once. The 0 also has its top bit clear, which ends a varint that was being
    // read.
    int byte()
    {
        if (_cursor >= _end) {
            truncated();
            return 0;
        }
        return *_cursor++;
    }
    bool boolean() { return byte() != 0; }
    // Goes through unsigned char first so that the upper half of the range turns negative: byte
    // 255 gives -1, byte 1 gives 1. The bend direction of an IK constraint relies on this.
    int signedByte() { return static_cast<signed char>(static_cast<unsigned char>(byte())); }
    // Four bytes, highest first, reinterpreted as an IEEE float: 3F 80 00 00 gives 1.0. A short
    // remainder is dropped by moving the cursor to the end, so every later byte read finds nothing
    // either.
    float readFloat()
    {
        if (_end - _cursor < 4) {
            truncated();
            _cursor = _end;
            return 0;
        }
        // Each byte is widened to uint32_t before shifting, since shifting an int by 24 could run
        // into its sign bit.
        const uint32_t bits = static_cast<uint32_t>(_cursor[0]) << 24 | static_cast<uint32_t>(_cursor[1]) << 16 |
                              static_cast<uint32_t>(_cursor[2]) << 8 | static_cast<uint32_t>(_cursor[3]);
        _cursor += 4;
        float value;
        // Copying the bits avoids reading an integer through a float pointer, which the aliasing
        // rules forbid.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Seven bits per byte, lowest group first, with the top bit meaning that another byte follows.
    // Bytes AC 02 give 44 + (2 << 7) = 300. At most five bytes are taken (shifts 0 to 28), so
    // endless continuation bits cannot keep the loop going; of the fifth byte only the low four
    // bits fit in the result.
    uint32_t rawVarint()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const int b = byte();
            value |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80) || _failed) {
                break;
            }
        }
        return value;
    }
    // A plain varint can still come out negative: a five-byte value with bit 31 set becomes a
    // negative int. That is why callers check for values below zero.
    int varint() { return static_cast<int>(rawVarint()); }
    int signedVarint()
    {
        // Zigzag decoding: the lowest bit holds the sign, so small negative numbers stay short. 1
        // gives -1, 2 gives 1, 3 gives -2 and 4 gives 2. The subtraction is done unsigned,
        // producing either no bits or all bits for the XOR.
        const uint32_t value = rawVarint();
        return static_cast<int>((value >> 1) ^ (0u - (value & 1)));
    }
    // A count of things each at least `size` bytes long: never more than
    // the data left can hold.
    int count(int size = 1)
    {
        const int n = varint();
        if (n < 0 || static_cast<long>(n) * size > _end - _cursor) {
            if (!_failed) {
                truncated();
            }
            return 0;
        }
        return n;
    }
    // An index below `limit`; -1 (and a failure) otherwise.
    int index(int limit, const char* what)
    {
        const int i = varint();
        if (_failed) {
            return -1;
        }
        if (i < 0 || i >= limit) {
            invalid(what);
            return -1;
        }
        return i;
    }
    // Owned through the hooks; null for none (and for a failure).
    char* string()
    {
        const int n = varint();
        if (_failed || n == 0) {
            return nullptr;
        }
        if (n < 0 || n - 1 > _end - _cursor) {
            truncated();
            return nullptr;
        }
        char* text = SN_MALLOC(char, n);
        std::memcpy(text, _cursor, static_cast<size_t>(n - 1));
        text[n - 1] = '\0';
        _cursor += n - 1;
        return text;
    }
    // A name the format requires.
    char* name()
    {
        char* text = string();
        if (!text && !_failed) {
            invalid("a name is missing");
        }
        return text;
    }
    // One byte per channel in the order r, g, b, a, mapped from 0..255 to 0..1. Separate
    // statements fix the order in which the bytes are taken.
    void color(float* r, float* g, float* b, float* a)
    {
        *r = static_cast<float>(byte()) / 255.0f;
        *g = static_cast<float>(byte()) / 255.0f;
        *b = static_cast<float>(byte()) / 255.0f;
        *a = static_cast<float>(byte()) / 255.0f;
    }
    // The size is checked against the remaining data before allocating. At least one element is
    // allocated, so a request for zero floats still returns a block to free, and null is kept for
    // failure.
    float* floats(int n, float scale)
    {
        if (n < 0 || static_cast<long>(n) * 4 > _end - _cursor) {
            truncated();
            return nullptr;
        }
        float* values = SN_MALLOC(float, n > 0 ? n : 1);
        for (int i = 0; i < n; ++i) {
            values[i] = readFloat() * scale;
        }
        return values;
    }
    // Two bytes per value, highest first: 01 02 gives 258. The high byte is read in a statement of
    // its own because the operands of | have no fixed order of evaluation, and two reads in one
    // expression could swap the bytes.
    unsigned short* shorts(int* n)
    {
        *n = count(2);
        unsigned short* values = SN_MALLOC(unsigned short, *n > 0 ? *n : 1);
        for (int i = 0; i < *n; ++i) {
            const int high = byte();
            values[i] = static_cast<unsigned short>(high << 8 | byte());
        }
        return values;
    }

    bool readBones(bool nonessential);
    bool readSlots();
    // Both outputs belong to the constraint being filled: the array is allocated here and the
    // counter, which must start at 0, grows with each stored bone.
    bool readConstraintBones(snBoneData*** bones, int* count);
    // The next constraint's name, the constraint made by it and stored in
    // the data's list, and its bones; null (the error set) when any fails.
    template <class ConstraintData>
    ConstraintData* readConstraintHead(ConstraintData** list, int* listCount, ConstraintData* (*create)(const char*));
    bool readConstraints();
    snSkin* readSkin(const char* skinName, bool nonessential);
    bool readAttachment(snSkin* skin, int slotIndex, const char* key, bool nonessential);
    bool readVertices(snVertexAttachment* attachment, int vertexCount);
    bool resolveLinkedMeshes();
    void queueLinkedMesh(char* parent, char* skin, int slotIndex, snMeshAttachment* mesh);
    bool readEvents();
    bool readAnimation(char* name);
    bool readCurve(snCurveTimeline* timeline, int frameIndex, int framesCount);
    bool addTimeline(snTimeline* timeline, float lastTime);

    snSkeletonBinary* _binary;
    snSkeletonData* _data;
    const unsigned char* _cursor;
    const unsigned char* _end;
    float _scale;
    bool _failed = false;
    // The timelines of the animation being read.
    snTimeline** _timelines = nullptr;
    int _timelinesCount = 0;
    int _timelinesCapacity = 0;
    float _duration = 0;
};

// Drives the whole parse and returns false as soon as a section fails. Each list in the data is
// allocated at its full size but its counter rises only when an entry is stored, so after a
// failure the counters cover just the objects that exist.
bool BinaryReader::readAll()
{
    char* hash = string();
    char* version = string();
    // A length of 0 is rejected for either text, while an empty text (length 1) is accepted and
    // stored as null below. If the data ended early instead, this branch is skipped, what was read
    // goes into the data, and the test before the bones stops the parse.
    if (!_failed && (!hash || !version)) {
        SN_FREE(hash);
        SN_FREE(version);
        return invalid("the header's hash or version is missing");
    }
    // An empty text counts as none.
    _data->hash = hash && *hash ? hash : nullptr;
    _data->version = version && *version ? version : nullptr;
    if (hash && !*hash) {
        SN_FREE(hash);
    }
    if (version && !*version) {
        SN_FREE(version);
    }
    _data->width = readFloat();
    _data->height = readFloat();
    // Tells whether the file carries additional fields. They have to be read past even when their
    // values are not wanted, or all that follows would be misread, so the flag is passed down to
    // bones and attachments.
    const bool nonessential = boolean();
    if (nonessential) {
        SN_FREE(string());
    }
    if (_failed || !readBones(nonessential) || !readSlots() || !readConstraints()) {
        return false;
    }

    // The default skin comes without a name in the stream. Null is normal here and means it has no
    // slots; only _failed separates that from an error.
    snSkin* defaultSkin = readSkin("default", nonessential);
    if (_failed) {
        return false;
    }
    const int skinsCount = count();
    // One place more than the count, because the default skin is not included in it. When present
    // it takes index 0 and the named skins follow.
    _data->skins = SN_CALLOC(snSkin*, skinsCount + 1);
    if (defaultSkin) {
        _data->skins[_data->skinsCount++] = defaultSkin;
        _data->defaultSkin = defaultSkin;
    }
    for (int i = 0; i < skinsCount && !_failed; ++i) {
        char* skinName = name();
        if (!skinName) {
            return false;
        }
        snSkin* skin = readSkin(skinName, nonessential);
        SN_FREE(skinName);
        if (skin) {
            _data->skins[_data->skinsCount++] = skin; // an empty body leaves no gap
        }
    }
    // Linked meshes wait until every skin is read, since a parent may come later in the stream
    // than the mesh that names it. Events and skins must both be complete before the animations,
    // which look up event data by index and deformed attachments by skin, slot and name.
    if (_failed || !resolveLinkedMeshes() || !readEvents()) {
        return false;
    }
    const int animationsCount = count();
    _data->animations = SN_CALLOC(snAnimation*, animationsCount);
    for (int i = 0; i < animationsCount && !_failed; ++i) {
        char* animationName = name();
        if (!animationName || !readAnimation(animationName)) {
            return false;
        }
    }
    return !_failed;
}

// Parents must precede their children, which also rules out cycles. Positions and lengths are
// multiplied by the scale; rotation, shear and scale factors are not distances and stay as read.
bool BinaryReader::readBones(bool nonessential)
{
    const int bonesCount = count();
    _data->bones = SN_CALLOC(snBoneData*, bonesCount);
    for (int i = 0; i < bonesCount; ++i) {
        char* boneName = name();
        if (!boneName) {
            return false;
        }
        snBoneData* parent = nullptr;
        if (i > 0) {
            // The limit is the bone's own position, so bone 3 may name 0, 1 or 2. Bone 0 is the
            // root and has no parent field in the stream at all.
            const int parentIndex = index(i, "a bone's parent comes after it");
            if (parentIndex < 0) {
                SN_FREE(boneName);
                return false;
            }
            parent = _data->bones[parentIndex];
        }
        snBoneData* bone = snBoneData_create(i, boneName, parent);
        SN_FREE(boneName);
        // Stored before its fields are read, so a failure further down leaves the bone with the
        // data instead of leaking it. The slots, constraints and events follow the same pattern.
        _data->bones[_data->bonesCount++] = bone;
        bone->rotation = readFloat();
        bone->x = readFloat() * _scale;
        bone->y = readFloat() * _scale;
        bone->scaleX = readFloat();
        bone->scaleY = readFloat();
        bone->shearX = readFloat();
        bone->shearY = readFloat();
        bone->length = readFloat() * _scale;
        bone->inheritRotation = boolean();
        bone->inheritScale = boolean();
        // Four bytes that have no place in the bone data; they are consumed only to keep the
        // cursor in step.
        if (nonessential) {
            for (int k = 0; k < 4; ++k) {
                byte();
            }
        }
        if (_failed) {
            return false;
        }
    }
    return true;
}

bool BinaryReader::readSlots()
{
    const int slotsCount = count();
    _data->slots = SN_CALLOC(snSlotData*, slotsCount);
    for (int i = 0; i < slotsCount; ++i) {
        char* slotName = name();
        if (!slotName) {
            return false;
        }
        const int boneIndex = index(_data->bonesCount, "a slot's bone");
        if (boneIndex < 0) {
            SN_FREE(slotName);
            return false;
        }
        snSlotData* slot = snSlotData_create(i, slotName, _data->bones[boneIndex]);
        SN_FREE(slotName);
        _data->slots[_data->slotsCount++] = slot;
        color(&slot->r, &slot->g, &slot->b, &slot->a);
        char* attachment = string();
        snSlotData_setAttachmentName(slot, attachment);
        SN_FREE(attachment);
        const int blend = varint();
        // An unknown blend mode falls back to normal instead of failing the file, unlike a bad
        // index, because nothing after it depends on the value.
        slot->blendMode = blend >= 0 && blend <= 3 ? blend : SN_BLEND_MODE_NORMAL;
        if (_failed) {
            return false;
        }
    }
    return true;
}

// The counter is raised per stored bone rather than set to n up front, so if the third of five
// indices is bad the constraint reports two bones, both valid.
bool BinaryReader::readConstraintBones(snBoneData*** bones, int* bonesCount)
{
    const int n = count();
    *bones = SN_CALLOC(snBoneData*, n);
    for (int k = 0; k < n; ++k) {
        const int boneIndex = index(_data->bonesCount, "a constraint's bone");
        if (boneIndex < 0) {
            return false;
        }
        (*bones)[(*bonesCount)++] = _data->bones[boneIndex];
    }
    return !_failed;
}

// The three kinds of constraint start alike, so this template serves them all. The caller must
// have allocated the list for as many constraints as it will read. A null return does not mean
// nothing was made: the constraint may already be in the list, where the data owns it.
template <class ConstraintData>
ConstraintData* BinaryReader::readConstraintHead(ConstraintData** list, int* listCount,
                                                 ConstraintData* (*create)(const char*))
{
    char* constraintName = name();
    if (!constraintName) {
        return nullptr;
    }
    ConstraintData* constraint = create(constraintName);
    SN_FREE(constraintName);
    list[(*listCount)++] = constraint;
    return readConstraintBones(&constraint->bones, &constraint->bonesCount) ? constraint : nullptr;
}

// The order is IK, transform, path. Targets are bones for the first two and a slot for path
// constraints, so bones and slots must already be in place.
bool BinaryReader::readConstraints()
{
    const int ikCount = count();
    _data->ikConstraints = SN_CALLOC(snIkConstraintData*, ikCount);
    for (int i = 0; i < ikCount; ++i) {
        snIkConstraintData* ik =
            readConstraintHead(_data->ikConstraints, &_data->ikConstraintsCount, snIkConstraintData_create);
        if (!ik) {
            return false;
        }
        const int target = index(_data->bonesCount, "a constraint's target");
        if (target < 0) {
            return false;
        }
        ik->target = _data->bones[target];
        ik->mix = readFloat();
        ik->bendDirection = signedByte();
    }
    const int transformCount = count();
    _data->transformConstraints = SN_CALLOC(snTransformConstraintData*, transformCount);
    for (int i = 0; i < transformCount && !_failed; ++i) {
        snTransformConstraintData* c = readConstraintHead(
            _data->transformConstraints, &_data->transformConstraintsCount, snTransformConstraintData_create);
        if (!c) {
            return false;
        }
        const int target = index(_data->bonesCount, "a constraint's target");
        if (target < 0) {
            return false;
        }
        c->target = _data->bones[target];
        c->offsetRotation = readFloat();
        c->offsetX = readFloat() * _scale;
        c->offsetY = readFloat() * _scale;
        c->offsetScaleX = readFloat();
        c->offsetScaleY = readFloat();
        c->offsetShearY = readFloat();
        c->rotateMix = readFloat();
        c->translateMix = readFloat();
        c->scaleMix = readFloat();
        c->shearMix = readFloat();
    }
    const int pathCount = count();
    _data->pathConstraints = SN_CALLOC(snPathConstraintData*, pathCount);
    for (int i = 0; i < pathCount && !_failed; ++i) {
        snPathConstraintData* c =
            readConstraintHead(_data->pathConstraints, &_data->pathConstraintsCount, snPathConstraintData_create);
        if (!c) {
            return false;
        }
        const int target = index(_data->slotsCount, "a path constraint's slot");
        if (target < 0) {
            return false;
        }
        c->target = _data->slots[target];
        c->positionMode = varint();
        c->spacingMode = varint();
        c->rotateMode = varint();
        // Checked before the values below are read, because the modes decide whether those values
        // are scaled.
        if (c->positionMode < 0 || c->positionMode > 1 || c->spacingMode < 0 || c->spacingMode > 2 ||
            c->rotateMode < 0 || c->rotateMode > 2) {
            return invalid("a path constraint's mode");
        }
        c->offsetRotation = readFloat();
        c->position = readFloat();
        // Only a fixed position is a distance and takes the scale; otherwise it is kept as read.
        // Spacing works the same way for its length and fixed modes. With a scale of 0.5, a fixed
        // position of 100 becomes 50. The path timelines repeat this choice, so the two places
        // must change together.
        if (c->positionMode == SN_POSITION_MODE_FIXED) {
            c->position *= _scale;
        }
        c->spacing = readFloat();
        if (c->spacingMode == SN_SPACING_MODE_LENGTH || c->spacingMode == SN_SPACING_MODE_FIXED) {
            c->spacing *= _scale;
        }
        c->rotateMix = readFloat();
        c->translateMix = readFloat();
    }
    return !_failed;
}

// Returns null both for a skin without slots and on failure. The result of readAttachment is not
// looked at; the _failed test after each slot catches its errors, and the skin is disposed here
// because it has not been stored anywhere yet.
snSkin* BinaryReader::readSkin(const char* skinName, bool nonessential)
{
    const int slotCount = count();
    if (slotCount == 0 || _failed) {
        return nullptr;
    }
    snSkin* skin = snSkin_create(skinName);
    for (int i = 0; i < slotCount; ++i) {
        const int slotIndex = index(_data->slotsCount, "a skin's slot");
        const int attachments = slotIndex < 0 ? 0 : count();
        for (int k = 0; k < attachments && !_failed; ++k) {
            char* key = name();
            if (!key) {
                break;
            }
            readAttachment(skin, slotIndex, key, nonessential);
            SN_FREE(key);
        }
        if (_failed) {
            snSkin_dispose(skin);
            return nullptr;
        }
    }
    return skin;
}

// Makes one attachment through the loader, fills it and puts it in the skin under the key. A
// loader may return null without an error to refuse an attachment; its fields are then read into
// scratch storage, since skipping them would leave the cursor in the wrong place.
bool BinaryReader::readAttachment(snSkin* skin, int slotIndex, const char* key, bool nonessential)
{
    char* attachmentName = string();
    // Names fall back in steps: the label is the attachment's own name or else the key, and the
    // path is the stored path or else the label. With key "head" and neither of the others, all of
    // them are "head"; with the name "hat" and no path, the loader gets "hat" twice.
    const char* label = attachmentName ? attachmentName : key;
    const int type = byte();
    if (_failed) {
        SN_FREE(attachmentName);
        return false;
    }
    if (type > SN_ATTACHMENT_PATH) {
        SN_FREE(attachmentName);
        return invalid("an unknown attachment type"); // nothing more can be read after it
    }
    char* path = nullptr;
    if (type == SN_ATTACHMENT_REGION || type == SN_ATTACHMENT_MESH || type == SN_ATTACHMENT_LINKED_MESH) {
        path = string();
    }
    const char* pathOrName = path ? path : label;
    snAttachmentLoader* loader = _binary->attachmentLoader;
    snAttachment* attachment =
        _failed ? nullptr : snAttachmentLoader_createAttachment(loader, skin, type, label, pathOrName);
    bool ok = !_failed;
    // A null attachment is an error only if the loader left a message; the message then becomes
    // the reader's failure.
    if (!attachment && ok && loader->error1) {
        ok = fail(loader->error1, loader->error2);
    }
    // A linked mesh is an ordinary mesh once made, so that is the type to expect from the loader.
    // The check has to come before the switch, whose casts trust the type.
    const int expected = type == SN_ATTACHMENT_LINKED_MESH ? SN_ATTACHMENT_MESH : type;
    if (attachment && attachment->type != expected) {
        snAttachment_dispose(attachment);
        SN_FREE(path);
        SN_FREE(attachmentName);
        return invalid("the loader made another kind of attachment");
    }
    // A refused attachment is still read past, then left out.
    float scratch[4];
    switch (type) {
    case SN_ATTACHMENT_REGION: {
        auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
        const float rotation = readFloat();
        const float x = readFloat() * _scale;
        const float y = readFloat() * _scale;
        const float scaleX = readFloat();
        const float scaleY = readFloat();
        const float width = readFloat() * _scale;
        const float height = readFloat() * _scale;
        color(&scratch[0], &scratch[1], &scratch[2], &scratch[3]);
        if (region) {
            region->path = snString_copy(pathOrName);
            region->rotation = rotation;
            region->x = x;
            region->y = y;
            region->scaleX = scaleX;
            region->scaleY = scaleY;
            region->width = width;
            region->height = height;
            region->r = scratch[0];
            region->g = scratch[1];
            region->b = scratch[2];
            region->a = scratch[3];
            snRegionAttachment_updateOffset(region);
            snAttachmentLoader_configureAttachment(loader, attachment);
        }
        break;
    }
    case SN_ATTACHMENT_BOUNDING_BOX: {
        // Zeroed so that bones stays null when the vertices are unweighted, as readVertices does
        // not touch that field then. The arrays are freed by hand because this object lives on the
        // stack.
        snBoundingBoxAttachment scratchBox{};
        auto* box = attachment ? reinterpret_cast<snBoundingBoxAttachment*>(attachment) : &scratchBox;
        const int vertexCount = count();
        readVertices(&box->super, vertexCount);
        if (nonessential) {
            color(&scratch[0], &scratch[1], &scratch[2], &scratch[3]);
        }
        if (box == &scratchBox) {
            SN_FREE(scratchBox.super.bones);
            SN_FREE(scratchBox.super.vertices);
        } else if (!_failed) {
            snAttachmentLoader_configureAttachment(loader, attachment);
        }
        break;
    }
    case SN_ATTACHMENT_MESH: {
        // Read into a mesh of our own when the loader skipped it.
        snMeshAttachment* own = attachment ? nullptr : snMeshAttachment_create(label);
        snMeshAttachment* target = attachment ? reinterpret_cast<snMeshAttachment*>(attachment) : own;
        color(&target->r, &target->g, &target->b, &target->a);
        // Each vertex has at least its two UV floats, hence 8 bytes. The same count sizes the UVs
        // and the vertices and bounds the triangles and the hull.
        const int vertexCount = count(8);
        target->regionUVs = floats(vertexCount * 2, 1);
        target->triangles = shorts(&target->trianglesCount);
        for (int t = 0; t < target->trianglesCount && !_failed; ++t) {
            // Triangle entries index the vertices, so with 4 vertices the highest valid entry is
            // 3.
            if (target->triangles[t] >= vertexCount) {
                invalid("a triangle's vertex");
            }
        }
        readVertices(&target->super, vertexCount);
        const int hull = varint();
        if (!_failed && (hull < 0 || hull > vertexCount)) {
            invalid("a mesh's hull");
        }
        // A refused hull may be any number: doubling it could overflow.
        target->hullLength = _failed ? 0 : hull * 2;
        if (nonessential) {
            target->edges = nullptr;
            int edgesCount = 0;
            unsigned short* edges = shorts(&edgesCount);
            target->edgesCount = edgesCount;
            // The file stores edges as 16-bit values but the mesh wants ints, so they are widened
            // one by one and the temporary array is freed.
            target->edges = SN_MALLOC(int, edgesCount > 0 ? edgesCount : 1);
            for (int e = 0; e < edgesCount; ++e) {
                target->edges[e] = edges[e];
            }
            SN_FREE(edges);
            target->width = readFloat() * _scale;
            target->height = readFloat() * _scale;
        }
        if (!_failed) {
            snMeshAttachment_updateUVs(target);
        }
        if (own) {
            snAttachment_dispose(&own->super.super);
        } else if (!_failed) {
            target->path = snString_copy(pathOrName);
            snAttachmentLoader_configureAttachment(loader, attachment);
        }
        break;
    }
    case SN_ATTACHMENT_LINKED_MESH: {
        snMeshAttachment* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        float r, g, b, a;
        color(&r, &g, &b, &a);
        char* skinName = string();
        char* parent = name();
        const int inheritDeform = boolean();
        float width = 0, height = 0;
        if (nonessential) {
            width = readFloat() * _scale;
            height = readFloat() * _scale;
        }
        // The mesh has no vertices of its own in the stream, so it is queued by parent and skin
        // name for resolving later. The queue takes over both strings; setting the locals to null
        // keeps the frees below from releasing them too.
        if (mesh && !_failed) {
            mesh->path = snString_copy(pathOrName);
            mesh->r = r;
            mesh->g = g;
            mesh->b = b;
            mesh->a = a;
            mesh->inheritDeform = inheritDeform;
            mesh->width = width;
            mesh->height = height;
            queueLinkedMesh(parent, skinName, slotIndex, mesh);
            parent = nullptr;
            skinName = nullptr;
        }
        SN_FREE(skinName);
        SN_FREE(parent);
        break;
    }
    default: {
        snPathAttachment scratchPath{};
        auto* p = attachment ? reinterpret_cast<snPathAttachment*>(attachment) : &scratchPath;
        p->closed = boolean();
        p->constantSpeed = boolean();
        const int vertexCount = count();
        readVertices(&p->super, vertexCount);
        // One length for every three vertices, so 12 vertices come with 4 lengths. They are
        // distances and take the scale.
        p->lengthsLength = vertexCount / 3;
        p->lengths = floats(p->lengthsLength, _scale);
        if (nonessential) {
            color(&scratch[0], &scratch[1], &scratch[2], &scratch[3]);
        }
        if (p == &scratchPath) {
            SN_FREE(scratchPath.super.bones);
            SN_FREE(scratchPath.super.vertices);
            SN_FREE(scratchPath.lengths);
        }
        break;
    }
    }
    SN_FREE(path);
    SN_FREE(attachmentName);
    if (attachment) {
        // In the skin even when reading it failed, so the skin frees it.
        snSkin_addAttachment(skin, slotIndex, key, attachment);
    }
    return ok && !_failed;
}

void BinaryReader::queueLinkedMesh(char* parent, char* skin, int slotIndex, snMeshAttachment* mesh)
{
    snSkeletonReader_queueLinkedMesh(_binary, snLinkedMeshEntry{parent, skin, slotIndex, mesh});
}

// Fills either of two layouts. Unweighted vertices are plain x, y pairs and leave bones untouched.
// Weighted ones put a bone count followed by that many bone indices into bones, and x, y, weight
// per bone into vertices: a vertex on bones 5 and 7 adds 2, 5, 7 and six floats.
bool BinaryReader::readVertices(snVertexAttachment* attachment, int vertexCount)
{
    attachment->worldVerticesLength = vertexCount * 2;
    if (!boolean()) {
        attachment->vertices = floats(vertexCount * 2, _scale);
        attachment->verticesCount = _failed ? 0 : vertexCount * 2;
        return !_failed;
    }
    // Weighted: sized as read, each bone index checked against the bones.
    // Grown as the records come, so a large count in a small file costs
    // nothing it cannot back with data.
    int bonesCapacity = vertexCount < 1024 ? vertexCount * 3 + 1 : 4096;
    int verticesCapacity = vertexCount < 1024 ? vertexCount * 6 + 1 : 8192;
    int* bones = SN_MALLOC(int, bonesCapacity);
    float* vertices = SN_MALLOC(float, verticesCapacity);
    int b = 0;
    int v = 0;
    for (int i = 0; i < vertexCount && !_failed; ++i) {
        // A bone entry takes at least 13 bytes: one for its index and twelve for three floats.
        const int n = count(13);
        if (b + 1 + n > bonesCapacity) {
            bonesCapacity = (b + 1 + n) * 2;
            int* grown = SN_MALLOC(int, bonesCapacity);
            std::memcpy(grown, bones, sizeof(int) * static_cast<size_t>(b));
            SN_FREE(bones);
            bones = grown;
        }
        if (v + 3 * n > verticesCapacity) {
            verticesCapacity = (v + 3 * n) * 2;
            float* grown = SN_MALLOC(float, verticesCapacity);
            std::memcpy(grown, vertices, sizeof(float) * static_cast<size_t>(v));
            SN_FREE(vertices);
            vertices = grown;
        }
        bones[b++] = n;
        for (int k = 0; k < n && !_failed; ++k) {
            const int bone = index(_data->bonesCount, "a vertex's bone");
            // A failed index is stored as 0 so that no negative one ends up in the array; the
            // loops then end on _failed.
            bones[b++] = bone < 0 ? 0 : bone;
            vertices[v++] = readFloat() * _scale;
            vertices[v++] = readFloat() * _scale;
            vertices[v++] = readFloat();
        }
    }
    // Handed over on failure as well, with counts matching what was written, so that the
    // attachment's owner can free the arrays.
    attachment->bones = bones;
    attachment->bonesCount = b;
    attachment->vertices = vertices;
    attachment->verticesCount = v;
    return !_failed;
}

bool BinaryReader::resolveLinkedMeshes()
{
    // The callback sends errors through fail, which keeps the rule that the first message wins and
    // sets the flag the rest of the reader checks.
    return snSkeletonReader_resolveLinkedMeshes(
        _binary, _data, [this](const char* head, const char* detail) { return fail(head, detail); });
}

bool BinaryReader::readEvents()
{
    const int eventsCount = count();
    _data->events = SN_CALLOC(snEventData*, eventsCount);
    for (int i = 0; i < eventsCount && !_failed; ++i) {
        char* eventName = name();
        if (!eventName) {
            return false;
        }
        snEventData* event = snEventData_create(eventName);
        SN_FREE(eventName);
        _data->events[_data->eventsCount++] = event;
        event->intValue = signedVarint();
        event->floatValue = readFloat();
        event->stringValue = string();
    }
    return !_failed;
}

// A curve describes the way from one frame to the next, so the last frame has none in the stream:
// 3 frames carry 2 curves. A type other than stepped or Bezier has no further bytes and leaves the
// timeline's curve as it was created.
bool BinaryReader::readCurve(snCurveTimeline* timeline, int frameIndex, int framesCount)
{
    if (frameIndex >= framesCount - 1) {
        return true;
    }
    const int type = byte();
    if (type == SN_CURVE_STEPPED) {
        snCurveTimeline_setStepped(timeline, frameIndex);
    } else if (type == SN_CURVE_BEZIER) {
        // Read into locals first because the order in which function arguments are evaluated is
        // not fixed.
        const float cx1 = readFloat();
        const float cy1 = readFloat();
        const float cx2 = readFloat();
        const float cy2 = readFloat();
        snCurveTimeline_setCurve(timeline, frameIndex, cx1, cy1, cx2, cy2);
    }
    return !_failed;
}

// Takes the timeline into the list, growing it 2, 4, 8 and so on, and stretches the duration to
// the latest time seen. Callers add a timeline even after its frames failed to read, because this
// list is what lets the animation free it.
bool BinaryReader::addTimeline(snTimeline* timeline, float lastTime)
{
    if (_timelinesCount == _timelinesCapacity) {
        const int capacity = _timelinesCapacity < 2 ? 2 : _timelinesCapacity * 2;
        snTimeline** grown = SN_CALLOC(snTimeline*, capacity);
        if (_timelinesCount > 0) {
            std::memcpy(grown, _timelines, sizeof(snTimeline*) * static_cast<size_t>(_timelinesCount));
        }
        SN_FREE(_timelines);
        _timelines = grown;
        _timelinesCapacity = capacity;
    }
    _timelines[_timelinesCount++] = timeline;
    if (lastTime > _duration) {
        _duration = lastTime;
    }
    return !_failed;
}

// Takes ownership of the name. Reads the groups in stream order: slots, bones, IK, transform,
// path, deform, draw order, events. The animation is built and stored whether or not reading
// worked, and the result only reports which it was.
bool BinaryReader::readAnimation(char* animationName)
{
    _timelines = nullptr;
    _timelinesCount = 0;
    _timelinesCapacity = 0;
    _duration = 0;
    // Wrapped in a lambda so that an early return leaves just the reading part; the code after it
    // still has to collect the timelines gathered so far.
    const bool read = [&] {
        const int slotEntries = count();
        for (int i = 0; i < slotEntries && !_failed; ++i) {
            const int slotIndex = index(_data->slotsCount, "a timeline's slot");
            const int timelines = slotIndex < 0 ? 0 : count();
            for (int t = 0; t < timelines && !_failed; ++t) {
                const int type = byte();
                // A frame holds at least its 4-byte time, which bounds the count.
                const int frames = count(4);
                if (_failed) {
                    break;
                }
                if (type == 0) {
                    snAttachmentTimeline* timeline = snAttachmentTimeline_create(frames);
                    timeline->slotIndex = slotIndex;
                    for (int f = 0; f < frames && !_failed; ++f) {
                        const float time = readFloat();
                        char* attachment = string();
                        snAttachmentTimeline_setFrame(timeline, f, time, attachment);
                        SN_FREE(attachment);
                    }
                    addTimeline(&timeline->super, frames > 0 ? timeline->frames[frames - 1] : 0);
                } else if (type == 1) {
                    snColorTimeline* timeline = snColorTimeline_create(frames);
                    timeline->targetIndex = slotIndex;
                    for (int f = 0; f < frames && !_failed; ++f) {
                        const float time = readFloat();
                        float r, g, b, a;
                        color(&r, &g, &b, &a);
                        snColorTimeline_setFrame(timeline, f, time, r, g, b, a);
                        readCurve(&timeline->super, f, frames);
                    }
                    // Frames are stored flat, and a color frame takes five entries: time, r, g, b,
                    // a. With 3 frames the last time is at (3 - 1) * 5 = 10. The other timelines
                    // use the same sum with their own entry size, and without frames the time is
                    // 0.
                    addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * 5] : 0);
                } else {
                    return fail("Invalid timeline type for a slot: ", _data->slots[slotIndex]->name);
                }
            }
        }

        const int boneEntries = count();
        for (int i = 0; i < boneEntries && !_failed; ++i) {
            const int boneIndex = index(_data->bonesCount, "a timeline's bone");
            const int timelines = boneIndex < 0 ? 0 : count();
            for (int t = 0; t < timelines && !_failed; ++t) {
                const int type = byte();
                const int frames = count(4);
                if (_failed) {
                    break;
                }
                if (type < 0 || type > 3) {
                    return fail("Invalid timeline type for a bone: ", _data->bones[boneIndex]->name);
                }
                snBaseTimeline* timeline = type == 0   ? snRotateTimeline_create(frames)
                                           : type == 1 ? snTranslateTimeline_create(frames)
                                           : type == 2 ? snScaleTimeline_create(frames)
                                                       : snShearTimeline_create(frames);
                timeline->targetIndex = boneIndex;
                // Rotation frames hold time and angle; translate, scale and shear frames hold
                // time, x and y. The last three share one setter, but only translation is a
                // distance and takes the scale.
                const int entries = type == 0 ? 2 : 3;
                for (int f = 0; f < frames && !_failed; ++f) {
                    const float time = readFloat();
                    if (type == 0) {
                        snRotateTimeline_setFrame(timeline, f, time, readFloat());
                    } else {
                        const float scale = type == 1 ? _scale : 1;
                        const float x = readFloat() * scale;
                        const float y = readFloat() * scale;
                        snTranslateTimeline_setFrame(timeline, f, time, x, y);
                    }
                    readCurve(&timeline->super, f, frames);
                }
                addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * entries] : 0);
            }
        }

        const int ikEntries = count();
        for (int i = 0; i < ikEntries && !_failed; ++i) {
            const int constraint = index(_data->ikConstraintsCount, "a timeline's IK constraint");
            const int frames = constraint < 0 ? 0 : count(4);
            if (_failed) {
                break;
            }
            snIkConstraintTimeline* timeline = snIkConstraintTimeline_create(frames);
            timeline->targetIndex = constraint;
            for (int f = 0; f < frames && !_failed; ++f) {
                const float time = readFloat();
                const float mix = readFloat();
                // At most one read may stand among the arguments of a call, as their order of
                // evaluation is open; that is why the time and mix are read beforehand.
                snIkConstraintTimeline_setFrame(timeline, f, time, mix, signedByte());
                readCurve(&timeline->super, f, frames);
            }
            addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * 3] : 0);
        }

        const int transformEntries = count();
        for (int i = 0; i < transformEntries && !_failed; ++i) {
            const int constraint = index(_data->transformConstraintsCount, "a timeline's transform constraint");
            const int frames = constraint < 0 ? 0 : count(4);
            if (_failed) {
                break;
            }
            snTransformConstraintTimeline* timeline = snTransformConstraintTimeline_create(frames);
            timeline->targetIndex = constraint;
            for (int f = 0; f < frames && !_failed; ++f) {
                const float time = readFloat();
                const float rotate = readFloat();
                const float translate = readFloat();
                const float scale = readFloat();
                const float shear = readFloat();
                snTransformConstraintTimeline_setFrame(timeline, f, time, rotate, translate, scale, shear);
                readCurve(&timeline->super, f, frames);
            }
            addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * 5] : 0);
        }

        const int pathEntries = count();
        for (int i = 0; i < pathEntries && !_failed; ++i) {
            const int constraint = index(_data->pathConstraintsCount, "a timeline's path constraint");
            const int timelines = constraint < 0 ? 0 : count();
            for (int t = 0; t < timelines && !_failed; ++t) {
                const snPathConstraintData* data = _data->pathConstraints[constraint];
                const int type = byte();
                const int frames = count(4);
                if (_failed) {
                    break;
                }
                if (type == 0 || type == 1) {
                    snBaseTimeline* timeline = type == 0 ? snPathConstraintPositionTimeline_create(frames)
                                                         : snPathConstraintSpacingTimeline_create(frames);
                    timeline->targetIndex = constraint;
                    // Must follow the same rule as the constraint's own position and spacing, or
                    // the animated values would be in other units than the setup ones.
                    float scale = 1;
                    if (type == 0 && data->positionMode == SN_POSITION_MODE_FIXED) {
                        scale = _scale;
                    } else if (type == 1 && (data->spacingMode == SN_SPACING_MODE_LENGTH ||
                                             data->spacingMode == SN_SPACING_MODE_FIXED)) {
                        scale = _scale;
                    }
                    for (int f = 0; f < frames && !_failed; ++f) {
                        const float time = readFloat();
                        snPathConstraintPositionTimeline_setFrame(timeline, f, time, readFloat() * scale);
                        readCurve(&timeline->super, f, frames);
                    }
                    addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * 2] : 0);
                } else if (type == 2) {
                    snPathConstraintMixTimeline* timeline = snPathConstraintMixTimeline_create(frames);
                    timeline->targetIndex = constraint;
                    for (int f = 0; f < frames && !_failed; ++f) {
                        const float time = readFloat();
                        const float rotate = readFloat();
                        snPathConstraintMixTimeline_setFrame(timeline, f, time, rotate, readFloat());
                        readCurve(&timeline->super, f, frames);
                    }
                    addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[(frames - 1) * 3] : 0);
                }
            }
        }

        const int deformSkins = count();
        for (int i = 0; i < deformSkins && !_failed; ++i) {
            const int skinIndex = index(_data->skinsCount, "a deform timeline's skin");
            const int slots = skinIndex < 0 ? 0 : count();
            for (int s = 0; s < slots && !_failed; ++s) {
                const int slotIndex = index(_data->slotsCount, "a deform timeline's slot");
                const int attachments = slotIndex < 0 ? 0 : count();
                for (int a = 0; a < attachments && !_failed; ++a) {
                    char* key = name();
                    const int frames = count(4);
                    if (_failed) {
                        SN_FREE(key);
                        break;
                    }
                    snAttachment* attachment = snSkin_getAttachment(_data->skins[skinIndex], slotIndex, key);
                    // A region has no vertex list, so casting it to a vertex attachment below
                    // would read the wrong fields. The message is made before the key is freed.
                    if (!attachment || attachment->type == SN_ATTACHMENT_REGION) {
                        fail("Attachment not found: ", key);
                        SN_FREE(key);
                        break;
                    }
                    SN_FREE(key);
                    const snVertexAttachment* vertices = reinterpret_cast<snVertexAttachment*>(attachment);
                    const bool weighted = vertices->bones != nullptr;
                    // A deform moves x and y but not the weight, so each weighted triple counts as
                    // two: 12 stored floats give a length of 8. Unweighted vertices are pairs
                    // already.
                    const int length = weighted ? vertices->verticesCount / 3 * 2 : vertices->verticesCount;
                    snDeformTimeline* timeline = snDeformTimeline_create(frames, length);
                    timeline->slotIndex = slotIndex;
                    timeline->attachment = attachment;
                    float* frame = SN_MALLOC(float, length > 0 ? length : 1);
                    for (int f = 0; f < frames && !_failed; ++f) {
                        const float time = readFloat();
                        std::memset(frame, 0, sizeof(float) * static_cast<size_t>(length));
                        // At first this is the number of values that follow, with 0 meaning that
                        // nothing moves and no start is stored. With end 2 and start 4, entries 4
                        // and 5 are read and the others stay 0. The limit is tested as length -
                        // start because start + end could overflow.
                        const int end = varint();
                        if (end != 0) {
                            const int start = varint();
                            if (!_failed && (start < 0 || end < 0 || start > length || end > length - start)) {
                                invalid("a deform frame's range");
                                break;
                            }
                            for (int v = start; v < start + end && !_failed; ++v) {
                                frame[v] = readFloat() * _scale;
                            }
                        }
                        // Unweighted frames store final positions, so the setup vertices are added
                        // to the offsets; weighted frames keep the bare offsets. This runs for an
                        // empty range too, which then gives the setup shape.
                        if (!weighted) {
                            for (int v = 0; v < length; ++v) {
                                frame[v] += vertices->vertices[v];
                            }
                        }
                        snDeformTimeline_setFrame(timeline, f, time, frame);
                        readCurve(&timeline->super, f, frames);
                    }
                    SN_FREE(frame);
                    addTimeline(&timeline->super.super, frames > 0 ? timeline->frames[frames - 1] : 0);
                }
            }
        }

        const int drawOrderFrames = count(4);
        if (drawOrderFrames > 0 && !_failed) {
            const int slotsCount = _data->slotsCount;
            snDrawOrderTimeline* timeline = snDrawOrderTimeline_create(drawOrderFrames, slotsCount);
            // Added before its frames are read, so any exit from the loop leaves it owned. The 0
            // has no effect on the duration, which each frame raises itself.
            addTimeline(&timeline->super, 0);
            int* order = SN_MALLOC(int, slotsCount > 0 ? slotsCount : 1);
            int* unchanged = SN_MALLOC(int, slotsCount > 0 ? slotsCount : 1);
            for (int f = 0; f < drawOrderFrames && !_failed; ++f) {
                const float time = readFloat();
                const int offsets = count(2);
                for (int k = 0; k < slotsCount; ++k) {
                    order[k] = -1;
                }
                // The file lists only the slots that move, so this is how many stay in sequence.
                // It also caps the writes to the unchanged array.
                const int room = slotsCount - offsets;
                if (room < 0) {
                    invalid("a draw order frame");
                    break;
                }
                int unchangedCount = 0;
                int original = 0;
                for (int k = 0; k < offsets && !_failed; ++k) {
                    const int slotIndex = index(slotsCount, "a draw order frame's slot");
                    const int offset = varint();
                    if (_failed) {
                        break;
                    }
                    // Slots skipped on the way to the next moved one are collected as unchanged.
                    // Since original only rises, moved slots must be listed in ascending order; a
                    // repeated or lower one never matches and is rejected below.
                    while (original != slotIndex && original < slotsCount && unchangedCount < room) {
                        unchanged[unchangedCount++] = original++;
                    }
                    // The offset is relative to the slot's own position and may be negative. The
                    // sum is taken as long so that a large offset cannot overflow, and a target
                    // outside the list or already taken is an error.
                    const long target = static_cast<long>(original) + offset;
                    if (original != slotIndex || target < 0 || target >= slotsCount || order[target] != -1) {
                        invalid("a draw order frame's offset");
                        break;
                    }
                    order[target] = original++;
                }
                while (!_failed && original < slotsCount && unchangedCount < room) {
                    unchanged[unchangedCount++] = original++;
                }
                // Fills the free places from the back with the unchanged slots, which keeps their
                // sequence. With 4 slots and slot 0 moved by 2, order[2] is 0 and unchanged holds
                // 1, 2, 3, giving 1, 2, 0, 3.
                for (int k = slotsCount - 1; k >= 0 && !_failed; --k) {
                    if (order[k] == -1) {
                        if (unchangedCount == 0) {
                            invalid("a draw order frame");
                            break;
                        }
                        order[k] = unchanged[--unchangedCount];
                    }
                }
                if (!_failed) {
                    snDrawOrderTimeline_setFrame(timeline, f, time, order);
                    if (time > _duration) {
                        _duration = time;
                    }
                }
            }
            SN_FREE(order);
            SN_FREE(unchanged);
        }

        const int eventFrames = count(4);
        if (eventFrames > 0 && !_failed) {
            snEventTimeline* timeline = snEventTimeline_create(eventFrames);
            addTimeline(&timeline->super, 0);
            for (int f = 0; f < eventFrames && !_failed; ++f) {
                const float time = readFloat();
                const int eventIndex = index(_data->eventsCount, "an event key's event");
                if (eventIndex < 0) {
                    break;
                }
                snEventData* eventData = _data->events[eventIndex];
                snEvent* event = snEvent_create(time, eventData);
                event->intValue = signedVarint();
                event->floatValue = readFloat();
                // The flag says whether this key has its own text. If not, it gets a copy of the
                // event's default, so that the key and the event data never share one string.
                event->stringValue = boolean() ? string() : snString_copy(eventData->stringValue);
                snEventTimeline_setFrame(timeline, f, event);
                if (time > _duration) {
                    _duration = time;
                }
            }
        }
        return !_failed;
    }();

    snAnimation* animation = snAnimation_create(animationName, 0);
    SN_FREE(animationName);
    // The array made by snAnimation_create for zero timelines is replaced by one of the right
    // size. The timelines themselves are not copied, only their pointers, so the workspace array
    // can go.
    SN_FREE(animation->timelines);
    // One free place after the timelines, for the event loader to append to.
    animation->timelines = SN_CALLOC(snTimeline*, _timelinesCount + 1);
    if (_timelinesCount > 0) {
        std::memcpy(animation->timelines, _timelines, sizeof(snTimeline*) * static_cast<size_t>(_timelinesCount));
    }
    animation->timelinesCount = _timelinesCount;
    animation->duration = _duration;
    SN_FREE(_timelines);
    _timelines = nullptr;
    _data->animations[_data->animationsCount++] = animation;
    return read;
}

} // namespace

snSkeletonBinary* snSkeletonBinary_create(snAttachmentLoader* attachmentLoader)
{
    return snSkeletonReader_create<snSkeletonBinary>(attachmentLoader);
}

namespace {

// Frees the names each entry owns but not its mesh, which belongs to a skin. The array itself is
// kept, so the next read can fill it again.
void clearLinkedMeshes(snSkeletonBinary* self)
{
    for (int i = 0; i < self->linkedMeshCount; ++i) {
        SN_FREE(self->linkedMeshes[i].parent);
        SN_FREE(self->linkedMeshes[i].skin);
    }
    self->linkedMeshCount = 0;
}

} // namespace

void snSkeletonBinary_dispose(snSkeletonBinary* self)
{
    clearLinkedMeshes(self);
    SN_FREE(self->linkedMeshes);
    SN_FREE(self->error);
    SN_FREE(self);
}

// The caller owns the returned data. On failure it gets null, and the message stays in self->error
// until the next read or dispose; after a success the error is null.
snSkeletonData* snSkeletonBinary_readSkeletonData(snSkeletonBinary* self, const unsigned char* bytes, int length)
{
    SN_FREE(self->error);
    self->error = nullptr;
    clearLinkedMeshes(self);
    snSkeletonData* data = snSkeletonData_create();
    // Null bytes or a negative length become an empty range, so the first read fails with the
    // usual message that the data ends early.
    BinaryReader reader(self, data, bytes, bytes ? (length > 0 ? length : 0) : 0);
    const bool read = reader.readAll();
    // Cleared before the data can be disposed, because queued entries point at meshes owned by its
    // skins.
    clearLinkedMeshes(self);
    if (!read) {
        snSkeletonData_dispose(data);
        return nullptr;
    }
    return data;
}

snSkeletonData* snSkeletonBinary_readSkeletonDataFile(snSkeletonBinary* self, const char* path)
{
    // The bytes are passed on as unsigned because the reader shifts and masks them; as signed
    // chars, values from 128 up would be negative.
    return snSkeletonReader_readFile(self, path, [self](const char* bytes, int length) {
        return snSkeletonBinary_readSkeletonData(self, reinterpret_cast<const unsigned char*>(bytes), length);
    });
}

} // namespace sinew
