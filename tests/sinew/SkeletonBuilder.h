// Builds skeleton data in code, the way a reader would, so each test shows
// its whole skeleton. Also a guard that counts (or refuses) the runtime's
// allocations for the length of a test.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/SkeletonData.h"

namespace sinew::test {

// Assembles skeleton data piece by piece and watches the memory the runtime uses. The builder's
// methods create an object, resolve the names it refers to against what was added before, and
// append it to an array in the data, so bones come before the slots and constraints that name
// them, and slots before path constraints. The hooks class works apart from the builder: it puts
// counting functions in place of the runtime's allocator and keeps its counts in one static state.
template <typename T>
void append(T**& array, int& count, T* item)
{
    T** grown = SN_CALLOC(T*, count + 1);
    // The first append has nothing to copy, and memcpy must not be given a null source even for
    // zero bytes.
    if (count > 0) {
        std::memcpy(grown, array, sizeof(T*) * static_cast<size_t>(count));
    }
    grown[count++] = item;
    // Only the old pointer array goes; the items it pointed to live on in the grown one.
    SN_FREE(array);
    array = grown;
}

struct BoneSetup {
    float x = 0, y = 0, rotation = 0, length = 0, scaleX = 1, scaleY = 1;
};

class SkeletonBuilder {
public:
    SkeletonBuilder() : data(snSkeletonData_create()) {}
    // Disposes whatever data points to at the end, so a test that sets the public field to null
    // keeps the skeleton for itself.
    ~SkeletonBuilder()
    {
        if (data) {
            snSkeletonData_dispose(data);
        }
    }
    // Two builders with the same pointer would dispose the data twice.
    SkeletonBuilder(const SkeletonBuilder&) = delete;
    SkeletonBuilder& operator=(const SkeletonBuilder&) = delete;

    snBoneData* bone(const char* name, const char* parent, BoneSetup setup = {})
    {
        // The index passed is the present count, which is the place append() then gives the bone,
        // so index and array position agree.
        snBoneData* bone = snBoneData_create(data->bonesCount, name, snSkeletonData_findBone(data, parent));
        bone->x = setup.x;
        bone->y = setup.y;
        bone->rotation = setup.rotation;
        bone->length = setup.length;
        bone->scaleX = setup.scaleX;
        bone->scaleY = setup.scaleY;
        append(data->bones, data->bonesCount, bone);
        return bone;
    }

    snSlotData* slot(const char* name, const char* bone, const char* attachment = nullptr)
    {
        snSlotData* slot = snSlotData_create(data->slotsCount, name, snSkeletonData_findBone(data, bone));
        snSlotData_setAttachmentName(slot, attachment);
        append(data->slots, data->slotsCount, slot);
        return slot;
    }

    snSkin* skin(const char* name)
    {
        snSkin* skin = snSkin_create(name);
        append(data->skins, data->skinsCount, skin);
        // The skin named "default" is both in the list and pointed to by defaultSkin.
        if (std::strcmp(name, "default") == 0) {
            data->defaultSkin = skin;
        }
        return skin;
    }

    snIkConstraintData* ik(const char* name, std::initializer_list<const char*> bones, const char* target)
    {
        snIkConstraintData* ik = snIkConstraintData_create(name);
        // Names are looked up at once, so the bones and the target must have been added already.
        fillBones(ik->bones, ik->bonesCount, bones);
        ik->target = snSkeletonData_findBone(data, target);
        append(data->ikConstraints, data->ikConstraintsCount, ik);
        return ik;
    }

    snTransformConstraintData* transform(const char* name, std::initializer_list<const char*> bones, const char* target)
    {
        snTransformConstraintData* constraint = snTransformConstraintData_create(name);
        fillBones(constraint->bones, constraint->bonesCount, bones);
        constraint->target = snSkeletonData_findBone(data, target);
        append(data->transformConstraints, data->transformConstraintsCount, constraint);
        return constraint;
    }

    snPathConstraintData* path(const char* name, std::initializer_list<const char*> bones, const char* slot)
    {
        snPathConstraintData* constraint = snPathConstraintData_create(name);
        fillBones(constraint->bones, constraint->bonesCount, bones);
        // The target here is a slot, unlike the other two constraints, which aim at a bone.
        constraint->target = snSkeletonData_findSlot(data, slot);
        append(data->pathConstraints, data->pathConstraintsCount, constraint);
        return constraint;
    }

    snSkeletonData* data;

private:
    void fillBones(snBoneData**& array, int& count, std::initializer_list<const char*> names)
    {
        count = static_cast<int>(names.size());
        array = SN_CALLOC(snBoneData*, count);
        int i = 0;
        for (const char* name : names) {
            array[i++] = snSkeletonData_findBone(data, name);
        }
    }
};

// A float array from the runtime's hooks, as readers make them.
inline float* floats(std::initializer_list<float> values)
{
    // The array carries no length, so the caller has to keep the count beside it.
    float* array = SN_MALLOC(float, values.size());
    int i = 0;
    for (float v : values) {
        array[i++] = v;
    }
    return array;
}

// Counts the runtime's allocations and releases while it lives; with a limit,
// refuses every allocation after that many.
class AllocationHooks {
public:
    explicit AllocationHooks(long limit = -1)
    {
        // The counts are static and outlive an instance, so each new one starts them again. Two
        // guards alive at once would share and reset the same counts.
        state().allocations = 0;
        state().releases = 0;
        state().limit = limit;
        _setMalloc(&allocate);
        _setFree(&release);
    }
    ~AllocationHooks()
    {
        _setMalloc(nullptr);
        _setFree(nullptr);
    }
    AllocationHooks(const AllocationHooks&) = delete;
    AllocationHooks& operator=(const AllocationHooks&) = delete;

    long allocations() const { return state().allocations; }
    long releases() const { return state().releases; }

private:
    struct State {
        long allocations, releases, limit;
    };
    static State& state()
    {
        // The hooks are plain functions with no object passed in, so what they count has to be
        // reachable without one.
        static State s{};
        return s;
    }
    static void* allocate(size_t size)
    {
        // With a limit of 2 the first two calls succeed and the third gets null; a limit of 0
        // refuses the first. Refused calls are not counted.
        if (state().limit >= 0 && state().allocations >= state().limit) {
            return nullptr;
        }
        ++state().allocations;
        return std::malloc(size);
    }
    static void release(void* pointer)
    {
        // Releasing null frees nothing, and counting it would spoil a comparison with the
        // allocations.
        if (pointer) {
            ++state().releases;
        }
        std::free(pointer);
    }
};

} // namespace sinew::test
