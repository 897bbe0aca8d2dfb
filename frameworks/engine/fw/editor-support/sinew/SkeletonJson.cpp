/*
 * Parses skeleton JSON text into skeleton data, scaling lengths and positions on the way. The
 * entry point builds a JSON tree and an empty definition, and a short-lived reader fills the
 * definition section by section, each section resolving names against those read before it. New
 * objects are stored in the definition as soon as they are made, so one dispose call cleans up
 * after a failure anywhere. Failures travel as false up the call chain, with the message left in
 * the reader's error field. The tree is freed at the end, so whatever the definition keeps must be
 * copied out of it.
 */
#include "SkeletonJson.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "Animation.h"
#include "AtlasGlue.h"
#include "BoundingBoxAttachment.h"
#include "Event.h"
#include "Extension.h"
#include "Json.h"
#include "PathAttachment.h"
#include "RegionAttachment.h"
#include "SkeletonReaderSupport.h"
#include "platform/TextCodec.h"

namespace sinew {

namespace {

// The head of the message for a member the format requires.
constexpr const char* kMissing = "Required member missing: ";

// Replaces any earlier message, which is freed first, so neither argument may point into it. The
// result is always false, which lets callers fail and return in one statement.
bool setError(snSkeletonJson* self, const char* head, const char* detail)
{
    SN_FREE(self->error);
    self->error = snError_compose(head, detail);
    return false;
}

// A string node may still lack its text, so both the type and the pointer are checked before
// callers use valueString.
bool isString(const Json* json)
{
    return json && json->type == Json_String && json->valueString;
}

// The child of that name when it is an array or object, else null.
Json* container(Json* object, const char* name)
{
    Json* item = Json_getItem(object, name);
    return item && (item->type == Json_Array || item->type == Json_Object) ? item : nullptr;
}

// Turns two hex digits into a channel from 0 to 1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is
// about 0.502. If either character is not a hex digit the result is -1, and the second is not
// looked at when the first is bad.
float hexPair(const char* text)
{
    const int high = fw::codec::hexDigitValue(text[0]);
    const int low = high < 0 ? -1 : fw::codec::hexDigitValue(text[1]);
    if (low < 0) {
        return -1;
    }
    return static_cast<float>(high * 16 + low) / 255.0f;
}

// RRGGBBAA; another length gives -1 for all four, a bad pair -1 for its own.
void readColor(const char* text, float* r, float* g, float* b, float* a)
{
    // The channels are listed in text order, so pair i starts at character i * 2: "FF8000FF" gives
    // r = 1, g about 0.502, b = 0 and a = 1.
    float* channels[] = {r, g, b, a};
    const bool full = std::strlen(text) == 8;
    for (int i = 0; i < 4; ++i) {
        *channels[i] = full ? hexPair(text + i * 2) : -1;
    }
}

// The array is sized from the JSON list's length, so the readers can store one pointer per child
// without growing it.
template <typename T>
T** allocArray(int count)
{
    return SN_CALLOC(T*, count > 0 ? count : 0);
}

void readCurve(Json* frame, snCurveTimeline* timeline, int frameIndex);
int listsIn(Json* map);

// A number of a record read from its JSON key, `otherwise` when absent; a
// length or position is scaled as it is read.
template <class T>
struct FloatField {
    const char* key;
    // A pointer to member, so one table can describe the fields of a type without naming a
    // particular record.
    float T::*member;
    float otherwise;
    // Set for lengths and positions; angles, scale factors and mixes must stay unscaled.
    bool scaled;
};

// Fills a record from its field table. The array is taken by reference so its length N is deduced
// from the table, and adding a row needs no other change. A default passes through the scaling as
// well, which makes no difference to the zero defaults of the scaled rows.
template <class T, std::size_t N>
void readFloats(Json* map, T* record, const FloatField<T> (&fields)[N], float scale)
{
    for (const FloatField<T>& field : fields) {
        const float value = Json_getFloat(map, field.key, field.otherwise);
        record->*field.member = field.scaled ? value * scale : value;
    }
}

// A bone's, slot's or constraint's name. One that is missing, or is not
// text (a number, say), is the empty one: the bone index and the lookups by
// name read it as text.
const char* skeletonItemName(Json* map)
{
    const char* name = Json_getString(map, "name", "");
    return name != nullptr ? name : "";
}

// Holds the state of one parse: the borrowed settings and output, the scale, and the name indexes.
// It owns neither pointer, and it must not outlive the data, because the index keys point into
// names stored there.
class JsonReader {
public:
    JsonReader(snSkeletonJson* json, snSkeletonData* data) : _json(json), _data(data), _scale(json->scale) {}

    bool readAll(Json* root);

private:
    bool fail(const char* head, const char* detail) { return setError(_json, head, detail); }

    bool readSkeleton(Json* root);
    bool readBones(Json* root);
    bool readSlots(Json* root);
    bool readIk(Json* root);
    bool readTransform(Json* root);
    bool readPath(Json* root);
    bool readConstraintBones(Json* map, const char* head, snBoneData*** bones, int* count);
    // Each constraint of the root's list under `key` (none when the list is
    // absent): made by name, stored in the data's array, its bones and its
    // target found (or the error set), then its own values read.
    template <class Data, class Target, class ReadValues>
    bool readConstraints(Json* root, const char* key, Data*** constraints, int* count, Data* (*create)(const char*),
                         const char* boneHead, Target* (JsonReader::*find)(const char*) const, const char* targetHead,
                         ReadValues readValues);
    // Each named member of the root's list under `key` (none when the list
    // is absent), after a fresh array for all of them: one without a name
    // is refused as `unnamed`, and `readOne(map)` false stops the read.
    template <class T, class ReadOne>
    bool readNamedEntries(Json* root, const char* key, T*** array, const char* unnamed, ReadOne readOne);
    bool readSkins(Json* root);
    bool readAttachment(snSkin* skin, int slotIndex, Json* map);
    bool readVertices(Json* map, snVertexAttachment* attachment, int verticesLength);
    bool resolveLinkedMeshes();
    bool readEvents(Json* root);
    bool readAnimation(Json* map);
    bool add(snAnimation* animation, int* index, snTimeline* timeline, float lastTime);
    // Adds a curve timeline, then sets its frames in order and reads each
    // one's curve; `setFrame(i, frame)` false stops the read (its error set).
    template <class SetFrame>
    bool addCurveFrames(snAnimation* animation, int* index, snCurveTimeline* curve, Json* frames, SetFrame setFrame);
    bool queueLinkedMesh(const char* parent, const char* skin, int slotIndex, snMeshAttachment* mesh);

    // Bones and slots by name, indexed once as they are read (a linear
    // search per reference made large skeletons quadratic); the first of a
    // repeated name wins, as in the data's own search.
    snBoneData* findBone(const char* name) const
    {
        const int index = indexOf(_boneIndex, name);
        return index < 0 ? nullptr : _data->bones[index];
    }
    int findBoneIndex(const char* name) const { return indexOf(_boneIndex, name); }
    snSlotData* findSlot(const char* name) const
    {
        const int index = indexOf(_slotIndex, name);
        return index < 0 ? nullptr : _data->slots[index];
    }
    int findSlotIndex(const char* name) const { return indexOf(_slotIndex, name); }
    // The name must not be null, because making a string_view from it measures the string. Callers
    // therefore test optional names first and use -1 themselves when there is none.
    static int indexOf(const std::unordered_map<std::string_view, int>& index, const char* name)
    {
        auto found = index.find(name);
        return found == index.end() ? -1 : found->second;
    }

    snSkeletonJson* _json;
    snSkeletonData* _data;
    float _scale;
    // Keys are views of the names held by the bone data, not of the JSON text, and the values are
    // positions in the data's bones array.
    std::unordered_map<std::string_view, int> _boneIndex;
    std::unordered_map<std::string_view, int> _slotIndex;
};

// The order matters, and the first failure stops the chain. Slots and constraints look up bones,
// path constraints look up slots, and skins need slot indexes and the bone count. Linked meshes
// wait until every skin is in. Animations come last because they refer to slots, bones,
// constraints, skins and events, and deform timelines read the vertices of finished attachments.
bool JsonReader::readAll(Json* root)
{
    return readSkeleton(root) && readBones(root) && readSlots(root) && readIk(root) && readTransform(root) &&
           readPath(root) && readSkins(root) && resolveLinkedMeshes() && readEvents(root) &&
           readNamedEntries(root, "animations", &_data->animations, "an animation without a name",
                            [this](Json* map) { return readAnimation(map); });
}

// The header object is optional as a whole, but once present it must carry both its hash and its
// version string; width and height fall back to 0.
bool JsonReader::readSkeleton(Json* root)
{
    Json* skeleton = Json_getItem(root, "skeleton");
    if (!skeleton) {
        return true;
    }
    const char* hash = Json_getString(skeleton, "hash", nullptr);
    const char* version = Json_getString(skeleton, "sinew", nullptr);
    if (!hash) {
        return fail(kMissing, "hash");
    }
    if (!version) {
        return fail(kMissing, "sinew");
    }
    // Copied because the originals belong to the JSON tree, which is freed when the read ends.
    _data->hash = snString_copy(hash);
    _data->version = snString_copy(version);
    _data->width = Json_getFloat(skeleton, "width", 0);
    _data->height = Json_getFloat(skeleton, "height", 0);
    return true;
}

// Bones are the one section that must exist, and it must be an array. Reading them in file order,
// with parents looked up among those already read, is what keeps a parent ahead of its children in
// the data.
bool JsonReader::readBones(Json* root)
{
    Json* bones = Json_getItem(root, "bones");
    if (!bones || bones->type != Json_Array) {
        return fail(kMissing, "bones");
    }
    _data->bones = allocArray<snBoneData>(bones->size);
    for (Json* map = bones->child; map; map = map->next) {
        const char* name = skeletonItemName(map);
        snBoneData* parent = nullptr;
        if (const char* parentName = Json_getString(map, "parent", nullptr)) {
            // Only bones read so far are in the index, so a parent listed after its child is
            // refused just like one that does not exist.
            parent = findBone(parentName);
            if (!parent) {
                return fail("Parent bone not found: ", parentName);
            }
        }
        snBoneData* bone = snBoneData_create(_data->bonesCount, name, parent);
        // emplace leaves an existing key alone, which is how the first of two bones with the same
        // name wins. The key views the bone's own name, so it stays valid while the data lives.
        _boneIndex.emplace(bone->name, _data->bonesCount);
        _data->bones[_data->bonesCount++] = bone;
        // The defaults describe a bone that changes nothing: no offset, rotation or shear, and a
        // scale of 1. Only length, x and y are distances, so only they take the loader's scale;
        // with a scale of 0.5 an x of 40 is stored as 20.
        static const FloatField<snBoneData> kBoneFloats[] = {
            {"length", &snBoneData::length, 0, true},
            {"x", &snBoneData::x, 0, true},
            {"y", &snBoneData::y, 0, true},
            {"rotation", &snBoneData::rotation, 0, false},
            {"scaleX", &snBoneData::scaleX, 1, false},
            {"scaleY", &snBoneData::scaleY, 1, false},
            {"shearX", &snBoneData::shearX, 0, false},
            {"shearY", &snBoneData::shearY, 0, false},
        };
        readFloats(map, bone, kBoneFloats, _scale);
        // Both flags default to on, so a file only has to mention them to switch inheritance off.
        bone->inheritRotation = Json_getInt(map, "inheritRotation", 1);
        bone->inheritScale = Json_getInt(map, "inheritScale", 1);
    }
    return true;
}

// Slots may be absent, but one that is present must name a bone already read. The order of the
// list becomes the slot index used by skins, timelines and draw orders.
bool JsonReader::readSlots(Json* root)
{
    Json* slots = container(root, "slots");
    if (!slots) {
        return true;
    }
    _data->slots = allocArray<snSlotData>(slots->size);
    for (Json* map = slots->child; map; map = map->next) {
        const char* name = skeletonItemName(map);
        const char* boneName = Json_getString(map, "bone", nullptr);
        if (!boneName) {
            return fail(kMissing, "bone");
        }
        snBoneData* bone = findBone(boneName);
        if (!bone) {
            return fail("Slot bone not found: ", boneName);
        }
        snSlotData* slot = snSlotData_create(_data->slotsCount, name, bone);
        // The index is recorded before the count moves on, so it equals the position the slot is
        // stored at on the next line.
        _slotIndex.emplace(slot->name, _data->slotsCount);
        _data->slots[_data->slotsCount++] = slot;
        // Without a color member, the values set when the slot was created stay as they are.
        if (const char* color = Json_getString(map, "color", nullptr)) {
            readColor(color, &slot->r, &slot->g, &slot->b, &slot->a);
        }
        Json* attachment = Json_getItem(map, "attachment");
        // Anything but a text value, including an explicit JSON null, means the slot starts with
        // no attachment.
        snSlotData_setAttachmentName(slot, isString(attachment) ? attachment->valueString : nullptr);
        // An absent or unlisted word leaves the blend mode given at creation.
        if (const char* blend = Json_getString(map, "blend", nullptr)) {
            if (std::strcmp(blend, "additive") == 0) {
                slot->blendMode = SN_BLEND_MODE_ADDITIVE;
            } else if (std::strcmp(blend, "multiply") == 0) {
                slot->blendMode = SN_BLEND_MODE_MULTIPLY;
            } else if (std::strcmp(blend, "screen") == 0) {
                slot->blendMode = SN_BLEND_MODE_SCREEN;
            }
        }
    }
    return true;
}

// Fills a constraint's bone list, which has to be an array but may be empty. The output pointer
// and count are the constraint's own fields, and the count rises only as bones are found, so a
// failure halfway leaves the constraint in a state that can be disposed.
bool JsonReader::readConstraintBones(Json* map, const char* head, snBoneData*** bones, int* count)
{
    Json* names = Json_getItem(map, "bones");
    if (!names || names->type != Json_Array) {
        return fail(kMissing, "bones");
    }
    *bones = allocArray<snBoneData>(names->size);
    *count = 0;
    for (Json* name = names->child; name; name = name->next) {
        // An entry that is not text counts as a bone not found, and the message then ends with an
        // empty name.
        snBoneData* bone = isString(name) ? findBone(name->valueString) : nullptr;
        if (!bone) {
            return fail(head, isString(name) ? name->valueString : "");
        }
        (*bones)[(*count)++] = bone;
    }
    return true;
}

// Shared by the three constraint kinds. The caller supplies the create function, the member
// function that finds the target (a bone for IK and transform, a slot for path) and a callback for
// the remaining values. The callback runs only after the bones and target are set.
template <class Data, class Target, class ReadValues>
bool JsonReader::readConstraints(Json* root, const char* key, Data*** constraints, int* count,
                                 Data* (*create)(const char*), const char* boneHead,
                                 Target* (JsonReader::*find)(const char*) const, const char* targetHead,
                                 ReadValues readValues)
{
    Json* list = container(root, key);
    if (!list) {
        return true;
    }
    *constraints = allocArray<Data>(list->size);
    for (Json* map = list->child; map; map = map->next) {
        // Stored in the data before its members are read, so the data's disposal covers it if one
        // of them fails.
        Data* c = create(skeletonItemName(map));
        (*constraints)[(*count)++] = c;
        if (!readConstraintBones(map, boneHead, &c->bones, &c->bonesCount)) {
            return false;
        }
        const char* target = Json_getString(map, "target", nullptr);
        c->target = target ? (this->*find)(target) : nullptr;
        if (!c->target) {
            return fail(targetHead, target);
        }
        readValues(map, c);
    }
    return true;
}

bool JsonReader::readIk(Json* root)
{
    return readConstraints(root, "ik", &_data->ikConstraints, &_data->ikConstraintsCount, snIkConstraintData_create,
                           "IK bone not found: ", &JsonReader::findBone,
                           "Target bone not found: ", [](Json* map, snIkConstraintData* ik) {
                               // The file's yes/no value becomes a sign: nonzero or absent gives
                               // 1, zero gives -1.
                               ik->bendDirection = Json_getInt(map, "bendPositive", 1) ? 1 : -1;
                               ik->mix = Json_getFloat(map, "mix", 1);
                           });
}

bool JsonReader::readTransform(Json* root)
{
    return readConstraints(root, "transform", &_data->transformConstraints, &_data->transformConstraintsCount,
                           snTransformConstraintData_create, "Transform bone not found: ", &JsonReader::findBone,
                           "Target bone not found: ", [this](Json* map, snTransformConstraintData* c) {
                               // Only the two position offsets are scaled. Offsets default to 0
                               // and mixes to 1, so a bare transform constraint follows its target
                               // fully and without offset.
                               static const FloatField<snTransformConstraintData> kTransformFloats[] = {
                                   {"rotation", &snTransformConstraintData::offsetRotation, 0, false},
                                   {"x", &snTransformConstraintData::offsetX, 0, true},
                                   {"y", &snTransformConstraintData::offsetY, 0, true},
                                   {"scaleX", &snTransformConstraintData::offsetScaleX, 0, false},
                                   {"scaleY", &snTransformConstraintData::offsetScaleY, 0, false},
                                   {"shearY", &snTransformConstraintData::offsetShearY, 0, false},
                                   {"rotateMix", &snTransformConstraintData::rotateMix, 1, false},
                                   {"translateMix", &snTransformConstraintData::translateMix, 1, false},
                                   {"scaleMix", &snTransformConstraintData::scaleMix, 1, false},
                                   {"shearMix", &snTransformConstraintData::shearMix, 1, false},
                               };
                               readFloats(map, c, kTransformFloats, _scale);
                           });
}

// Maps a word to its position in the list, so the list must follow the order of the matching
// enum's values. With {"length", "fixed", "percent"}, "percent" gives 2. A null word gives
// `otherwise`, while a word that is not listed gives 0, the first entry.
int modeOf(const char* word, std::initializer_list<const char*> words, int otherwise)
{
    if (!word) {
        return otherwise;
    }
    int index = 0;
    for (const char* candidate : words) {
        if (std::strcmp(word, candidate) == 0) {
            return index;
        }
        ++index;
    }
    return 0;
}

bool JsonReader::readPath(Json* root)
{
    return readConstraints(
        root, "path", &_data->pathConstraints, &_data->pathConstraintsCount, snPathConstraintData_create,
        "Path bone not found: ", &JsonReader::findSlot,
        "Target slot not found: ", [this](Json* map, snPathConstraintData* c) {
            c->positionMode =
                modeOf(Json_getString(map, "positionMode", nullptr), {"fixed", "percent"}, SN_POSITION_MODE_PERCENT);
            c->spacingMode = modeOf(Json_getString(map, "spacingMode", nullptr), {"length", "fixed", "percent"},
                                    SN_SPACING_MODE_LENGTH);
            c->rotateMode = modeOf(Json_getString(map, "rotateMode", nullptr), {"tangent", "chain", "chainScale"},
                                   SN_ROTATE_MODE_TANGENT);
            c->offsetRotation = Json_getFloat(map, "rotation", 0);
            c->position = Json_getFloat(map, "position", 0);
            // A fixed position is a distance and takes the scale; a percent position is a fraction
            // of the path and must not. The mode therefore has to be read before the value.
            if (c->positionMode == SN_POSITION_MODE_FIXED) {
                c->position *= _scale;
            }
            c->spacing = Json_getFloat(map, "spacing", 0);
            // Length and fixed spacing are distances, percent spacing is not: with a scale of 0.5,
            // a spacing of 10 becomes 5 in the first two modes and stays 10 in percent.
            if (c->spacingMode == SN_SPACING_MODE_LENGTH || c->spacingMode == SN_SPACING_MODE_FIXED) {
                c->spacing *= _scale;
            }
            c->rotateMix = Json_getFloat(map, "rotateMix", 1);
            c->translateMix = Json_getFloat(map, "translateMix", 1);
        });
}

// Common walk for skins, events and animations. It only allocates the array and checks names;
// `readOne` must store its entry and raise the matching count itself, before anything in it can
// fail.
template <class T, class ReadOne>
bool JsonReader::readNamedEntries(Json* root, const char* key, T*** array, const char* unnamed, ReadOne readOne)
{
    Json* list = container(root, key);
    if (!list) {
        return true;
    }
    *array = allocArray<T>(list->size);
    for (Json* map = list->child; map; map = map->next) {
        if (!map->name) {
            return fail("Invalid skeleton JSON: ", unnamed);
        }
        if (!readOne(map)) {
            return false;
        }
    }
    return true;
}

// Walks three levels, skin, then slot, then attachment, where each level's key is its name. Linked
// meshes found on the way are only queued, since their parent may sit in a skin that has not been
// read yet.
bool JsonReader::readSkins(Json* root)
{
    return readNamedEntries(root, "skins", &_data->skins, "a skin without a name", [this](Json* skinMap) {
        snSkin* skin = snSkin_create(skinMap->name);
        // The skin joins the data before its attachments are read, so a bad attachment still
        // leaves it to be freed with the data.
        _data->skins[_data->skinsCount++] = skin;
        if (std::strcmp(skinMap->name, "default") == 0) {
            // An extra pointer to the entry just stored, not a second owner.
            _data->defaultSkin = skin;
        }
        for (Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
            const int slotIndex = slotMap->name ? findSlotIndex(slotMap->name) : -1;
            for (Json* attachmentMap = slotMap->child; attachmentMap; attachmentMap = attachmentMap->next) {
                if (!readAttachment(skin, slotIndex, attachmentMap)) {
                    return false;
                }
            }
        }
        return true;
    });
}

// The entry holds names that still belong to the JSON tree, so the queue has to be resolved before
// the tree is freed. It always returns true, which lets the caller end its mesh case with this
// call.
bool JsonReader::queueLinkedMesh(const char* parent, const char* skin, int slotIndex, snMeshAttachment* mesh)
{
    snSkeletonReader_queueLinkedMesh(_json, snLinkedMeshEntry{parent, skin, slotIndex, mesh});
    return true;
}

// Reads one attachment in three steps: work out its names and type, have the loader create it,
// then fill in the fields of that type. The skin takes ownership between the last two, so later
// error paths simply return.
bool JsonReader::readAttachment(snSkin* skin, int slotIndex, Json* map)
{
    const char* key = map->name;
    if (!key || map->type != Json_Object) {
        return fail("Invalid skeleton JSON: ", "an attachment that is not a named object");
    }
    // Three names with fallbacks. The key is what the skin files the attachment under, the name
    // defaults to the key, and the path defaults to the name. With key "head" and only a name of
    // "red/head", the loader gets "red/head" for both name and path, while lookups in the skin
    // still use "head".
    const char* name = Json_getString(map, "name", key);
    const char* path = Json_getString(map, "path", name);
    const char* typeName = Json_getString(map, "type", "region");
    // Either can be null when the member exists but is not text.
    if (!name || !path) {
        return fail(kMissing, "name");
    }
    int type;
    if (typeName && std::strcmp(typeName, "region") == 0) {
        type = SN_ATTACHMENT_REGION;
    } else if (typeName && std::strcmp(typeName, "boundingbox") == 0) {
        type = SN_ATTACHMENT_BOUNDING_BOX;
    } else if (typeName && std::strcmp(typeName, "mesh") == 0) {
        type = SN_ATTACHMENT_MESH;
    } else if (typeName && std::strcmp(typeName, "linkedmesh") == 0) {
        type = SN_ATTACHMENT_LINKED_MESH;
    } else if (typeName && std::strcmp(typeName, "path") == 0) {
        type = SN_ATTACHMENT_PATH;
    } else {
        return fail("Unknown attachment type: ", typeName ? typeName : "");
    }

    snAttachmentLoader* loader = _json->attachmentLoader;
    snAttachment* attachment = snAttachmentLoader_createAttachment(loader, skin, type, name, path);
    if (!attachment) {
        // A null attachment has two meanings: with error1 set the loader failed and the read
        // stops, without it the loader chose not to supply this one.
        if (loader->error1) {
            return fail(loader->error1, loader->error2);
        }
        return true; // the loader skips it
    }
    // In the skin at once, so a failure below still frees it with the skin.
    snSkin_addAttachment(skin, slotIndex, key, attachment);

    // Branches on the type of the attachment that was created, not on the type word, because the
    // casts below depend on what the object really is.
    switch (attachment->type) {
    case SN_ATTACHMENT_REGION: {
        auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
        // Frees any path the attachment already carries before storing a fresh copy, so the old
        // string is not lost.
        SN_FREE(region->path);
        region->path = snString_copy(path);
        region->x = Json_getFloat(map, "x", 0) * _scale;
        region->y = Json_getFloat(map, "y", 0) * _scale;
        region->scaleX = Json_getFloat(map, "scaleX", 1);
        region->scaleY = Json_getFloat(map, "scaleY", 1);
        region->rotation = Json_getFloat(map, "rotation", 0);
        region->width = Json_getFloat(map, "width", 32) * _scale;
        region->height = Json_getFloat(map, "height", 32) * _scale;
        if (const char* color = Json_getString(map, "color", nullptr)) {
            readColor(color, &region->r, &region->g, &region->b, &region->a);
        }
        // Runs after position, scale, rotation and size are set, since the offsets are worked out
        // from them.
        snRegionAttachment_updateOffset(region);
        snAttachmentLoader_configureAttachment(loader, attachment);
        return true;
    }
    case SN_ATTACHMENT_BOUNDING_BOX: {
        auto* box = reinterpret_cast<snBoundingBoxAttachment*>(attachment);
        const int vertexCount = Json_getInt(map, "vertexCount", 0);
        // The count is limited before it is doubled: the largest allowed, 16777216, gives
        // 33554432, which fits an int. The range test comes first, so readVertices never sees a
        // bad count.
        if (vertexCount < 0 || vertexCount > (1 << 24) || !readVertices(map, &box->super, vertexCount * 2)) {
            // readVertices leaves its own message when it fails. If there is none, the count was
            // out of range and the message is set here.
            return _json->error ? false : fail("Invalid vertices: ", name);
        }
        box->super.verticesCount = vertexCount * 2;
        snAttachmentLoader_configureAttachment(loader, attachment);
        return true;
    }
    case SN_ATTACHMENT_MESH: {
        auto* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        SN_FREE(mesh->path);
        mesh->path = snString_copy(path);
        if (const char* color = Json_getString(map, "color", nullptr)) {
            readColor(color, &mesh->r, &mesh->g, &mesh->b, &mesh->a);
        }
        mesh->width = Json_getFloat(map, "width", 32) * _scale;
        mesh->height = Json_getFloat(map, "height", 32) * _scale;
        // A parent member makes this a linked mesh, whatever the type word said. Its geometry is
        // not read here, so the method returns before the uvs and triangles are required.
        if (Json* parent = Json_getItem(map, "parent")) {
            if (!isString(parent)) {
                return fail(kMissing, "parent");
            }
            mesh->inheritDeform = Json_getInt(map, "deform", 1);
            return queueLinkedMesh(parent->valueString, Json_getString(map, "skin", nullptr), slotIndex, mesh);
        }
        Json* uvs = Json_getItem(map, "uvs");
        if (!uvs || uvs->type != Json_Array) {
            return fail(kMissing, "uvs");
        }
        Json* triangles = Json_getItem(map, "triangles");
        if (!triangles || triangles->type != Json_Array) {
            return fail(kMissing, "triangles");
        }
        // Texture coordinates come in u, v pairs, so they set the vertex count: 8 numbers mean 4
        // vertices, and triangle indexes 0 to 3 are accepted.
        const int vertexCount = uvs->size / 2;
        mesh->trianglesCount = triangles->size;
        mesh->triangles = SN_MALLOC(unsigned short, triangles->size);
        int i = 0;
        for (Json* t = triangles->child; t; t = t->next) {
            // Every index names a vertex, or drawing reads past the mesh.
            if (t->valueInt < 0 || t->valueInt >= vertexCount) {
                return fail("Invalid triangles: ", name);
            }
            mesh->triangles[i++] = static_cast<unsigned short>(t->valueInt);
        }
        mesh->regionUVs = SN_MALLOC(float, uvs->size);
        i = 0;
        for (Json* u = uvs->child; u; u = u->next) {
            mesh->regionUVs[i++] = u->valueFloat;
        }
        // The number of uvs doubles as the expected number of world coordinates, since each vertex
        // has two of both.
        if (!readVertices(map, &mesh->super, uvs->size)) {
            return false;
        }
        snMeshAttachment_updateUVs(mesh);
        mesh->hullLength = Json_getInt(map, "hull", 0);
        // Edges are optional, unlike uvs and triangles.
        if (Json* edges = container(map, "edges")) {
            mesh->edgesCount = edges->size;
            mesh->edges = SN_MALLOC(int, edges->size);
            i = 0;
            for (Json* e = edges->child; e; e = e->next) {
                mesh->edges[i++] = e->valueInt;
            }
        }
        snAttachmentLoader_configureAttachment(loader, attachment);
        return true;
    }
    case SN_ATTACHMENT_PATH: {
        auto* pathAttachment = reinterpret_cast<snPathAttachment*>(attachment);
        pathAttachment->closed = Json_getInt(map, "closed", 0);
        pathAttachment->constantSpeed = Json_getInt(map, "constantSpeed", 1);
        const int vertexCount = Json_getInt(map, "vertexCount", 0);
        // Checked ahead of the doubling in the next call, which could otherwise overflow.
        if (vertexCount < 0 || vertexCount > (1 << 24)) {
            return fail("Invalid vertices: ", name);
        }
        if (!readVertices(map, &pathAttachment->super, vertexCount * 2)) {
            return false;
        }
        Json* lengths = Json_getItem(map, "lengths");
        if (!lengths || lengths->type != Json_Array) {
            return fail(kMissing, "lengths");
        }
        // One length is kept for every three vertices, so 12 vertices give 4 lengths.
        pathAttachment->lengthsLength = vertexCount / 3;
        pathAttachment->lengths = SN_CALLOC(float, pathAttachment->lengthsLength);
        int i = 0;
        // Bounded by the array as well as the list: surplus numbers are ignored, and missing ones
        // stay at the zero they were allocated with.
        for (Json* l = lengths->child; l && i < pathAttachment->lengthsLength; l = l->next) {
            pathAttachment->lengths[i++] = l->valueFloat * _scale;
        }
        return true;
    }
    default:
        return true;
    }
}

// Reads plain or weighted vertices into the attachment. The layout is not marked in the file but
// told by length: as many numbers as world coordinates means plain x, y pairs, and any other
// length is parsed as weighted records. `verticesLength` is the count of world coordinates, two
// per vertex.
bool JsonReader::readVertices(Json* map, snVertexAttachment* attachment, int verticesLength)
{
    Json* vertices = Json_getItem(map, "vertices");
    if (!vertices || vertices->type != Json_Array) {
        return fail(kMissing, "vertices");
    }
    attachment->worldVerticesLength = verticesLength;
    const int count = vertices->size;
    // Asks for at least one float so that an empty list still gets a buffer.
    float* values = SN_MALLOC(float, count > 0 ? count : 1);
    int i = 0;
    for (Json* v = vertices->child; v; v = v->next) {
        values[i++] = v->valueFloat;
    }
    if (count == verticesLength) {
        // Plain vertices keep this buffer: it is scaled in place and handed to the attachment, so
        // this path does not free it.
        for (int k = 0; k < count; ++k) {
            values[k] *= _scale;
        }
        attachment->verticesCount = count;
        attachment->vertices = values;
        return true;
    }
    // Weighted: per vertex a bone count, then (bone, x, y, weight) per bone.
    // Checked in full first: the per-frame pass trusts the layout.
    int bonesCount = 0;
    int floatsCount = 0;
    int vertexRecords = 0;
    for (int k = 0; k < count;) {
        const float n = values[k++];
        // The test is written as !(n >= 0) so that NaN is refused too. The limit by the number of
        // bones comes before the multiplication, and the last condition makes sure the four
        // numbers per bone are really there before the loop below reads them.
        if (!(n >= 0) || n > static_cast<float>(_data->bonesCount) || n != std::floor(n) ||
            static_cast<int>(n) * 4 > count - k) {
            SN_FREE(values);
            return fail("Invalid vertices: ", map->name);
        }
        // Each influence starts with its bone index, four numbers apart. It must name a bone
        // already read, since it is stored as an index into the data's bones.
        for (int b = 0; b < static_cast<int>(n); ++b) {
            const float bone = values[k + b * 4];
            if (!(bone >= 0) || bone >= static_cast<float>(_data->bonesCount)) {
                SN_FREE(values);
                return fail("Invalid vertices: ", map->name);
            }
        }
        // Sizes for the second pass: the bones array takes the influence count plus one index per
        // bone, the vertices array x, y and weight per bone.
        bonesCount += 1 + static_cast<int>(n);
        floatsCount += 3 * static_cast<int>(n);
        k += 4 * static_cast<int>(n);
        ++vertexRecords;
    }
    // Each record is one vertex with two world coordinates, so 4 records must match a length of 8.
    if (vertexRecords * 2 != verticesLength) {
        SN_FREE(values);
        return fail("Invalid vertices: ", map->name);
    }
    // Both arrays were measured by the pass above, so the copy needs no further bounds checks.
    attachment->bones = SN_MALLOC(int, bonesCount > 0 ? bonesCount : 1);
    attachment->bonesCount = bonesCount;
    attachment->vertices = SN_MALLOC(float, floatsCount > 0 ? floatsCount : 1);
    attachment->verticesCount = floatsCount;
    int b = 0;
    int f = 0;
    // Splits each record into the two arrays. The numbers 2, 0, 10, 5, 0.75, 1, -4, 5, 0.25
    // describe one vertex on two bones; at scale 1 bones becomes 2, 0, 1 and vertices becomes 10,
    // 5, 0.75, -4, 5, 0.25.
    for (int k = 0; k < count;) {
        const int n = static_cast<int>(values[k++]);
        attachment->bones[b++] = n;
        for (int g = 0; g < n; ++g, k += 4) {
            attachment->bones[b++] = static_cast<int>(values[k]);
            attachment->vertices[f++] = values[k + 1] * _scale;
            attachment->vertices[f++] = values[k + 2] * _scale;
            // The weight is a share, not a distance, so it is left unscaled.
            attachment->vertices[f++] = values[k + 3];
        }
    }
    SN_FREE(values);
    return true;
}

// Runs the shared resolver over the queued meshes. The lambda gives it this reader's way of
// reporting, so its failures end up in the same error field.
bool JsonReader::resolveLinkedMeshes()
{
    return snSkeletonReader_resolveLinkedMeshes(
        _json, _data, [this](const char* head, const char* detail) { return fail(head, detail); });
}

bool JsonReader::readEvents(Json* root)
{
    return readNamedEntries(root, "events", &_data->events, "an event without a name", [this](Json* map) {
        snEventData* event = snEventData_create(map->name);
        _data->events[_data->eventsCount++] = event;
        // These values are the event's defaults; a frame in an animation can override each of
        // them.
        event->intValue = Json_getInt(map, "int", 0);
        event->floatValue = Json_getFloat(map, "float", 0);
        event->stringValue = snString_copy(Json_getString(map, "string", nullptr));
        return true;
    });
}

// Reads the frame's curve into the interval it starts.
void readCurve(Json* frame, snCurveTimeline* timeline, int frameIndex)
{
    Json* curve = Json_getItem(frame, "curve");
    if (!curve) {
        return;
    }
    // A curve member that is neither "stepped" nor an array of at least four numbers leaves the
    // timeline's curve as it was.
    if (curve->type == Json_String && curve->valueString && std::strcmp(curve->valueString, "stepped") == 0) {
        snCurveTimeline_setStepped(timeline, frameIndex);
    } else if (curve->type == Json_Array && curve->size >= 4) {
        // The four numbers are two control points, x then y for each. The size test above
        // guarantees that the chain of next pointers is long enough.
        Json* c = curve->child;
        const float cx1 = c->valueFloat;
        const float cy1 = c->next->valueFloat;
        const float cx2 = c->next->next->valueFloat;
        const float cy2 = c->next->next->next->valueFloat;
        snCurveTimeline_setCurve(timeline, frameIndex, cx1, cy1, cx2, cy2);
    }
}

// The number of timeline lists in every child object of the map.
int listsIn(Json* map)
{
    // A map with two lists under "arm" and one under "leg" gives 3; a null map gives 0, so
    // optional sections need no test by the caller.
    int count = 0;
    for (Json* child = map ? map->child : nullptr; child; child = child->next) {
        count += child->size;
    }
    return count;
}

// Hands a timeline to the animation, which owns it from then on, and stretches the duration to
// cover it. Timelines ending at 0.5 and 1.2 leave a duration of 1.2.
bool JsonReader::add(snAnimation* animation, int* index, snTimeline* timeline, float lastTime)
{
    if (*index >= animation->timelinesCount) {
        // A refused timeline has no owner yet, so it is freed here, and the caller must not use it
        // after a false result.
        snTimeline_dispose(timeline);
        return fail("Invalid skeleton JSON: ", animation->name);
    }
    animation->timelines[(*index)++] = timeline;
    if (lastTime > animation->duration) {
        animation->duration = lastTime;
    }
    return true;
}

// The frames array of a timeline list; null when it is not one.
Json* framesOf(Json* list)
{
    return list && list->type == Json_Array ? list : nullptr;
}

// Takes the time of the final frame in the list, so frames are expected in rising time order. An
// empty list gives 0.
float lastTimeOf(Json* frames)
{
    Json* last = frames->child;
    while (last && last->next) {
        last = last->next;
    }
    return last ? Json_getFloat(last, "time", 0) : 0;
}

// Adding comes before filling, so a frame that fails leaves the timeline with the animation to be
// freed later. `setFrame` writes through the caller's typed pointer to the same timeline that
// `curve` points at.
template <class SetFrame>
bool JsonReader::addCurveFrames(snAnimation* animation, int* index, snCurveTimeline* curve, Json* frames,
                                SetFrame setFrame)
{
    if (!add(animation, index, &curve->super, lastTimeOf(frames))) {
        return false;
    }
    int i = 0;
    for (Json* frame = frames->child; frame; frame = frame->next, ++i) {
        if (!setFrame(i, frame)) {
            return false;
        }
        readCurve(frame, curve, i);
    }
    return true;
}

// The index of the constraint so named; -1 when none is (or without a name).
template <class ConstraintData>
int constraintIndexOf(ConstraintData* const* constraints, int count, const char* name)
{
    // Testing the name in the loop condition keeps strcmp from ever seeing null.
    for (int c = 0; c < count && name; ++c) {
        if (std::strcmp(constraints[c]->name, name) == 0) {
            return c;
        }
    }
    return -1;
}

// Counts the timelines first, creates the animation with that many places, then handles each
// section in turn. All sections share `index`, the next free place in the timeline array. Once the
// animation is stored in the data, error paths can return without freeing it.
bool JsonReader::readAnimation(Json* map)
{
    Json* slots = container(map, "slots");
    Json* bones = container(map, "bones");
    Json* ik = container(map, "ik");
    Json* transform = container(map, "transform");
    Json* paths = container(map, "paths");
    Json* deform = container(map, "deform");
    Json* drawOrder = container(map, "drawOrder");
    Json* events = container(map, "events");

    // Sections differ in depth. Slots, bones and paths hold lists inside named objects, ik and
    // transform hold one list per constraint, and draw order and events are a single timeline
    // each. Two bones with two lists each plus a draw order make 5.
    int count = listsIn(slots) + listsIn(bones) + (ik ? ik->size : 0) + (transform ? transform->size : 0) +
                listsIn(paths) + (drawOrder ? 1 : 0) + (events ? 1 : 0);
    // Deform is one level deeper, skin, then slot, then attachment, so the lists are counted per
    // skin.
    for (Json* skin = deform ? deform->child : nullptr; skin; skin = skin->next) {
        count += listsIn(skin);
    }
    snAnimation* animation = snAnimation_create(map->name, count);
    _data->animations[_data->animationsCount++] = animation;
    int index = 0;

    for (Json* slotMap = slots ? slots->child : nullptr; slotMap; slotMap = slotMap->next) {
        const int slotIndex = slotMap->name ? findSlotIndex(slotMap->name) : -1;
        // A slot that is not known ends the read, because the timeline would have no valid index
        // to act on.
        if (slotIndex == -1) {
            return fail("Slot not found: ", slotMap->name);
        }
        for (Json* list = slotMap->child; list; list = list->next) {
            Json* frames = framesOf(list);
            if (!frames || !list->name) {
                return fail("Invalid skeleton JSON: ", "timeline frames");
            }
            if (std::strcmp(list->name, "color") == 0) {
                snColorTimeline* timeline = snColorTimeline_create(frames->size);
                timeline->targetIndex = slotIndex;
                const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
                    const char* color = Json_getString(frame, "color", nullptr);
                    if (!color) {
                        return fail(kMissing, "color");
                    }
                    float r, g, b, a;
                    readColor(color, &r, &g, &b, &a);
                    snColorTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), r, g, b, a);
                    return true;
                });
                if (!read) {
                    return false;
                }
            } else if (std::strcmp(list->name, "attachment") == 0) {
                snAttachmentTimeline* timeline = snAttachmentTimeline_create(frames->size);
                timeline->slotIndex = slotIndex;
                if (!add(animation, &index, &timeline->super, lastTimeOf(frames))) {
                    return false;
                }
                int i = 0;
                for (Json* frame = frames->child; frame; frame = frame->next, ++i) {
                    Json* name = Json_getItem(frame, "name");
                    // The name member must be there, but may be JSON null, which sets a frame with
                    // no attachment. Leaving it out is an error rather than another way to say the
                    // same.
                    if (!name || (name->type != Json_NULL && !isString(name))) {
                        return fail(kMissing, "name");
                    }
                    snAttachmentTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                                  isString(name) ? name->valueString : nullptr);
                }
            } else {
                return fail("Invalid timeline type for a slot: ", list->name);
            }
        }
    }

    for (Json* boneMap = bones ? bones->child : nullptr; boneMap; boneMap = boneMap->next) {
        const int boneIndex = boneMap->name ? findBoneIndex(boneMap->name) : -1;
        if (boneIndex == -1) {
            return fail("Bone not found: ", boneMap->name);
        }
        for (Json* list = boneMap->child; list; list = list->next) {
            Json* frames = framesOf(list);
            if (!frames || !list->name) {
                return fail("Invalid skeleton JSON: ", "timeline frames");
            }
            const bool rotate = std::strcmp(list->name, "rotate") == 0;
            snBaseTimeline* timeline;
            float scale = 1;
            if (rotate) {
                timeline = snRotateTimeline_create(frames->size);
            } else if (std::strcmp(list->name, "translate") == 0) {
                timeline = snTranslateTimeline_create(frames->size);
                // Only translation is a distance. Rotation, scale and shear keep the factor of 1.
                scale = _scale;
            } else if (std::strcmp(list->name, "scale") == 0) {
                timeline = snScaleTimeline_create(frames->size);
            } else if (std::strcmp(list->name, "shear") == 0) {
                timeline = snShearTimeline_create(frames->size);
            } else {
                return fail("Invalid timeline type for a bone: ", list->name);
            }
            timeline->targetIndex = boneIndex;
            const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
                const float time = Json_getFloat(frame, "time", 0);
                if (rotate) {
                    snRotateTimeline_setFrame(timeline, i, time, Json_getFloat(frame, "angle", 0));
                } else {
                    // Translate, scale and shear frames all hold a time and an x, y pair, so one
                    // setter serves the three.
                    snTranslateTimeline_setFrame(timeline, i, time, Json_getFloat(frame, "x", 0) * scale,
                                                 Json_getFloat(frame, "y", 0) * scale);
                }
                return true;
            });
            if (!read) {
                return false;
            }
        }
    }

    for (Json* constraintMap = ik ? ik->child : nullptr; constraintMap; constraintMap = constraintMap->next) {
        Json* frames = framesOf(constraintMap);
        if (!frames) {
            return fail("Invalid skeleton JSON: ", "timeline frames");
        }
        if (_data->ikConstraintsCount == 0) {
            return fail("IK constraint not found: ", constraintMap->name);
        }
        snIkConstraintTimeline* timeline = snIkConstraintTimeline_create(frames->size);
        const int target = constraintIndexOf(_data->ikConstraints, _data->ikConstraintsCount, constraintMap->name);
        if (target >= 0) {
            timeline->targetIndex = target;
        }
        const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
            snIkConstraintTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                            Json_getFloat(frame, "mix", 1),
                                            Json_getInt(frame, "bendPositive", 1) ? 1 : -1);
            return true;
        });
        if (!read) {
            return false;
        }
    }

    for (Json* constraintMap = transform ? transform->child : nullptr; constraintMap;
         constraintMap = constraintMap->next) {
        Json* frames = framesOf(constraintMap);
        if (!frames) {
            return fail("Invalid skeleton JSON: ", "timeline frames");
        }
        if (_data->transformConstraintsCount == 0) {
            return fail("Transform constraint not found: ", constraintMap->name);
        }
        snTransformConstraintTimeline* timeline = snTransformConstraintTimeline_create(frames->size);
        const int target =
            constraintIndexOf(_data->transformConstraints, _data->transformConstraintsCount, constraintMap->name);
        if (target >= 0) {
            timeline->targetIndex = target;
        }
        const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
            snTransformConstraintTimeline_setFrame(
                timeline, i, Json_getFloat(frame, "time", 0), Json_getFloat(frame, "rotateMix", 1),
                Json_getFloat(frame, "translateMix", 1), Json_getFloat(frame, "scaleMix", 1),
                Json_getFloat(frame, "shearMix", 1));
            return true;
        });
        if (!read) {
            return false;
        }
    }

    for (Json* constraintMap = paths ? paths->child : nullptr; constraintMap; constraintMap = constraintMap->next) {
        const int constraintIndex =
            constraintIndexOf(_data->pathConstraints, _data->pathConstraintsCount, constraintMap->name);
        if (constraintIndex == -1) {
            return fail("Path constraint not found: ", constraintMap->name);
        }
        // The constraint's own modes decide whether the values in its timelines are distances.
        const snPathConstraintData* data = _data->pathConstraints[constraintIndex];
        for (Json* list = constraintMap->child; list; list = list->next) {
            Json* frames = framesOf(list);
            if (!frames || !list->name) {
                return fail("Invalid skeleton JSON: ", "timeline frames");
            }
            const bool position = std::strcmp(list->name, "position") == 0;
            const bool spacing = std::strcmp(list->name, "spacing") == 0;
            if (position || spacing) {
                snBaseTimeline* timeline = position ? snPathConstraintPositionTimeline_create(frames->size)
                                                    : snPathConstraintSpacingTimeline_create(frames->size);
                timeline->targetIndex = constraintIndex;
                float scale = 1;
                // Same rule as for the constraint's setup values: distances are scaled and
                // percentages are not, so animated and setup values stay in the same units.
                if (position && data->positionMode == SN_POSITION_MODE_FIXED) {
                    scale = _scale;
                } else if (spacing && (data->spacingMode == SN_SPACING_MODE_LENGTH ||
                                       data->spacingMode == SN_SPACING_MODE_FIXED)) {
                    scale = _scale;
                }
                const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
                    // Serves position and spacing alike. The list's name is also the key of the
                    // value in each frame, so a "spacing" list reads "spacing".
                    snPathConstraintPositionTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                                              Json_getFloat(frame, list->name, 0) * scale);
                    return true;
                });
                if (!read) {
                    return false;
                }
            } else if (std::strcmp(list->name, "mix") == 0) {
                snPathConstraintMixTimeline* timeline = snPathConstraintMixTimeline_create(frames->size);
                timeline->targetIndex = constraintIndex;
                const bool read = addCurveFrames(animation, &index, &timeline->super, frames, [&](int i, Json* frame) {
                    snPathConstraintMixTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0),
                                                         Json_getFloat(frame, "rotateMix", 1),
                                                         Json_getFloat(frame, "translateMix", 1));
                    return true;
                });
                if (!read) {
                    return false;
                }
            }
        }
    }

    for (Json* skinMap = deform ? deform->child : nullptr; skinMap; skinMap = skinMap->next) {
        snSkin* skin = skinMap->name ? snSkeletonData_findSkin(_data, skinMap->name) : nullptr;
        if (!skin) {
            return fail("Skin not found: ", skinMap->name);
        }
        for (Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
            const int slotIndex = slotMap->name ? findSlotIndex(slotMap->name) : -1;
            if (slotIndex == -1) {
                return fail("Slot not found: ", slotMap->name);
            }
            for (Json* list = slotMap->child; list; list = list->next) {
                Json* frames = framesOf(list);
                if (!frames || !list->name) {
                    return fail("Invalid skeleton JSON: ", "timeline frames");
                }
                // Found by the key the skin files it under, not by the attachment's own name.
                snAttachment* attachment = snSkin_getAttachment(skin, slotIndex, list->name);
                if (!attachment) {
                    return fail("Attachment not found: ", list->name);
                }
                if (attachment->type == SN_ATTACHMENT_REGION) {
                    return fail("Attachment not found: ", list->name); // nothing to deform
                }
                const snVertexAttachment* vertices = reinterpret_cast<snVertexAttachment*>(attachment);
                const bool weighted = vertices->bones != nullptr;
                // Deform values are x, y pairs. Weighted vertices are stored as x, y, weight, so
                // 18 floats are 6 influences and need 12 values; plain vertices already are pairs.
                const int deformLength = weighted ? vertices->verticesCount / 3 * 2 : vertices->verticesCount;
                snDeformTimeline* timeline = snDeformTimeline_create(frames->size, deformLength);
                timeline->slotIndex = slotIndex;
                timeline->attachment = attachment;
                if (!add(animation, &index, &timeline->super.super, lastTimeOf(frames))) {
                    return false;
                }
                // One scratch buffer serves all frames of the list. It is allocated after the
                // timeline has been added, so the return above has nothing to free.
                float* frameVertices = SN_CALLOC(float, deformLength > 0 ? deformLength : 1);
                int i = 0;
                for (Json* frame = frames->child; frame; frame = frame->next, ++i) {
                    Json* values = container(frame, "vertices");
                    // Cleared for each frame, because a frame may list only part of the values and
                    // the rest must count as no change, not as what the previous frame left.
                    std::memset(frameVertices, 0, sizeof(float) * static_cast<size_t>(deformLength));
                    if (values) {
                        const int start = Json_getInt(frame, "offset", 0);
                        // Keeps the write below inside the buffer. With a length of 8 and an
                        // offset of 6, at most 2 values fit. Subtracting a checked offset avoids
                        // the overflow that adding the two could cause.
                        if (start < 0 || start > deformLength || values->size > deformLength - start) {
                            SN_FREE(frameVertices);
                            return fail("Invalid deform vertices: ", list->name);
                        }
                        int v = start;
                        for (Json* value = values->child; value; value = value->next) {
                            frameVertices[v++] = value->valueFloat * _scale;
                        }
                    }
                    // The file stores differences from the setup shape. For plain vertices the
                    // setup position is added, so 2 on a setup x of 10 gives 12 at scale 1;
                    // weighted ones stay differences.
                    if (!weighted) {
                        for (int v = 0; v < deformLength; ++v) {
                            frameVertices[v] += vertices->vertices[v];
                        }
                    }
                    snDeformTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), frameVertices);
                    readCurve(frame, &timeline->super, i);
                }
                SN_FREE(frameVertices);
            }
        }
    }

    if (drawOrder) {
        Json* frames = framesOf(drawOrder);
        if (!frames) {
            return fail("Invalid skeleton JSON: ", "drawOrder");
        }
        const int slotsCount = _data->slotsCount;
        snDrawOrderTimeline* timeline = snDrawOrderTimeline_create(frames->size, slotsCount);
        // Added before the work arrays exist, so a refusal can return at once.
        if (!add(animation, &index, &timeline->super, lastTimeOf(frames))) {
            return false;
        }
        int* order = SN_MALLOC(int, slotsCount > 0 ? slotsCount : 1);
        int* unchanged = SN_MALLOC(int, slotsCount > 0 ? slotsCount : 1);
        int i = 0;
        // Failures inside the loops clear this flag instead of returning, so both work arrays are
        // freed on one path.
        bool ok = true;
        for (Json* frame = frames->child; frame && ok; frame = frame->next, ++i) {
            Json* offsets = container(frame, "offsets");
            if (!offsets) {
                // A frame without offsets passes no order at all and leaves the work arrays alone.
                snDrawOrderTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), nullptr);
                continue;
            }
            for (int k = 0; k < slotsCount; ++k) {
                // -1 marks a place in the new order that no slot has claimed yet.
                order[k] = -1;
            }
            // The number of slots the frame does not mention, and so the most that can go on the
            // unchanged list.
            const int room = slotsCount - offsets->size;
            int unchangedCount = 0;
            int original = 0;
            for (Json* entry = offsets->child; entry && ok; entry = entry->next) {
                const char* slotName = Json_getString(entry, "slot", nullptr);
                const int slotIndex = slotName ? findSlotIndex(slotName) : -1;
                if (slotIndex == -1) {
                    ok = fail("Slot not found: ", slotName);
                    break;
                }
                // Slots before the one named are unmoved and are noted in their setup order.
                // `original` only moves forward, so entries must be listed by rising slot index.
                while (original != slotIndex && original < slotsCount && unchangedCount < room) {
                    unchanged[unchangedCount++] = original++;
                }
                const long target = static_cast<long>(original) + Json_getInt(entry, "offset", 0);
                // Offsets out of order or off the slot list would write
                // outside the order or leave gaps the fill cannot close.
                if (original != slotIndex || target < 0 || target >= slotsCount || order[target] != -1) {
                    ok = fail("Invalid draw order offset: ", slotName);
                    break;
                }
                // With slots 0 to 3 and one entry moving slot 0 by 2, order[2] becomes 0 and
                // `original` moves on to 1.
                order[target] = original++;
            }
            if (!ok) {
                break;
            }
            // The slots after the last entry are unmoved as well.
            while (original < slotsCount && unchangedCount < room) {
                unchanged[unchangedCount++] = original++;
            }
            // Fills the free places from the back, taking unmoved slots from the end of their
            // list, which keeps their relative order. In the example above the list is 1, 2, 3 and
            // the final order is 1, 2, 0, 3.
            for (int k = slotsCount - 1; k >= 0; --k) {
                if (order[k] == -1) {
                    if (unchangedCount == 0) {
                        ok = fail("Invalid draw order offset: ", "");
                        break;
                    }
                    order[k] = unchanged[--unchangedCount];
                }
            }
            if (ok) {
                snDrawOrderTimeline_setFrame(timeline, i, Json_getFloat(frame, "time", 0), order);
            }
        }
        SN_FREE(order);
        SN_FREE(unchanged);
        if (!ok) {
            return false;
        }
    }

    if (events) {
        Json* frames = framesOf(events);
        if (!frames) {
            return fail("Invalid skeleton JSON: ", "events");
        }
        snEventTimeline* timeline = snEventTimeline_create(frames->size);
        if (!add(animation, &index, &timeline->super, lastTimeOf(frames))) {
            return false;
        }
        int i = 0;
        for (Json* frame = frames->child; frame; frame = frame->next, ++i) {
            const char* name = Json_getString(frame, "name", nullptr);
            // The event must be defined in the skeleton's own events section, as the frame refers
            // to that definition.
            snEventData* eventData = name ? snSkeletonData_findEvent(_data, name) : nullptr;
            if (!eventData) {
                return fail("Event not found: ", name);
            }
            snEvent* event = snEvent_create(Json_getFloat(frame, "time", 0), eventData);
            // Each value falls back to the definition: with a default int of 5, a frame without
            // "int" gets 5.
            event->intValue = Json_getInt(frame, "int", eventData->intValue);
            event->floatValue = Json_getFloat(frame, "float", eventData->floatValue);
            // The event gets its own copy, since the text may belong to the JSON tree or to the
            // definition.
            event->stringValue = snString_copy(Json_getString(frame, "string", eventData->stringValue));
            snEventTimeline_setFrame(timeline, i, event);
        }
    }
    return true;
}

} // namespace

snSkeletonJson* snSkeletonJson_create(snAttachmentLoader* attachmentLoader)
{
    return snSkeletonReader_create<snSkeletonJson>(attachmentLoader);
}

// Frees the queue, the last message and the struct. The attachment loader is left to the caller,
// so an error text needed later must be copied before this call.
void snSkeletonJson_dispose(snSkeletonJson* self)
{
    SN_FREE(self->linkedMeshes);
    SN_FREE(self->error);
    SN_FREE(self);
}

// Returns a definition the caller must dispose, or null with the reason in the error field. That
// message lasts until the next read or until the reader is disposed. The same reader can be used
// for several texts, as the state of the previous read is reset first.
snSkeletonData* snSkeletonJson_readSkeletonData(snSkeletonJson* self, const char* text)
{
    SN_FREE(self->error);
    self->error = nullptr;
    self->linkedMeshCount = 0;

    // Numbers are parsed the same under any process locale: no switch needed.
    Json* root = Json_create(text);
    if (!root) {
        const char* at = Json_getError();
        setError(self, "Invalid skeleton JSON: ", at ? at : "");
        return nullptr;
    }
    snSkeletonData* data = snSkeletonData_create();
    bool read = false;
    // Checked here because the sections are looked up as named members of the root.
    if (root->type != Json_Object) {
        setError(self, "Invalid skeleton JSON: ", "the root is not an object");
    } else {
        JsonReader reader(self, data);
        read = reader.readAll(root);
    }
    // The queued entries point at names in the tree, so they are dropped before the tree is freed;
    // the array itself stays for the next read.
    self->linkedMeshCount = 0;
    Json_dispose(root);
    if (!read) {
        // Releases whatever was read before the failure, so the caller never gets a partly filled
        // definition.
        snSkeletonData_dispose(data);
        return nullptr;
    }
    return data;
}

// Leaves loading the file to the shared helper and passes its contents on. The length is not used,
// so the text must end with a zero byte.
snSkeletonData* snSkeletonJson_readSkeletonDataFile(snSkeletonJson* self, const char* path)
{
    return snSkeletonReader_readFile(
        self, path, [self](const char* text, int) { return snSkeletonJson_readSkeletonData(self, text); });
}

} // namespace sinew
