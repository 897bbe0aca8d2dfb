/*
 * Stores keyed timelines and applies them to a skeleton's bones, slots and constraints at a given
 * time. An animation calls its timelines in order through a small function table that each one
 * carries. Value timelines find the keys around the time, ease between them and move the present
 * pose toward the result by alpha; attachment and draw-order timelines hold the latest key, and
 * event timelines report the keys just passed. A timeline is created with a fixed number of keys,
 * which the setters then fill in ascending time order, since the lookup is a binary search.
 * Timelines own their keys and the copies in them.
 */
#include "Animation.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Event.h"
#include "Extension.h"
#include "MeshAttachment.h"
#include "Skeleton.h"
#include "base/NumberCast.h"

namespace sinew {

void snTimeline_dispose(snTimeline* self)
{
    self->vtable->dispose(self);
}

// Only the zeroed array of timeline pointers is made here; the entries are filled in afterwards. A
// negative count becomes 0, so that apply and dispose loop over nothing.
snAnimation* snAnimation_create(const char* name, int timelinesCount)
{
    snAnimation* self = snNamedRecord_create<snAnimation>(name);
    self->timelinesCount = timelinesCount > 0 ? timelinesCount : 0;
    self->timelines = SN_CALLOC(snTimeline*, self->timelinesCount);
    return self;
}

// Frees the timelines together with the animation, so a timeline must not be shared between two
// animations.
void snAnimation_dispose(snAnimation* self)
{
    for (int i = 0; i < self->timelinesCount; ++i) {
        // A reader that failed part-way leaves later entries unset.
        if (self->timelines[i]) {
            snTimeline_dispose(self->timelines[i]);
        }
    }
    SN_FREE(self->timelines);
    SN_FREE(self->name);
    SN_FREE(self);
}

} // namespace sinew

namespace sinew {

namespace {

// Degrees into [-180, 180]. Huge values are brought near first, so a
// file's 1e30 cannot turn the subtraction into an endless loop.
float wrapDegrees(float degrees)
{
    // The limit leaves at most ten turns for the loops below. fmod keeps the sign, so 3700 becomes
    // 100 and -3700 becomes -100. An infinite value becomes NaN, which fails both loop tests and
    // is returned as it is.
    if (std::fabs(degrees) > 3600.0f) {
        degrees = std::fmod(degrees, 360.0f);
    }
    while (degrees > 180.0f) {
        degrees -= 360.0f;
    }
    while (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

// The float index of the first frame whose time is above `target`, for
// first time <= target < last time; `step` floats per frame.
int binarySearch(const float* values, int valuesLength, float target, int step)
{
    // low and high count frames, not floats, and close in on the last frame whose time is not
    // above the target; the result is the one after it. With times 0, 1, 2, 3, step 1 and target
    // 1.5, high starts at 2; frame 2 is above, so high becomes 1; frame 1 is not, so low becomes
    // 1; the result is 2.
    int low = 0;
    int high = valuesLength / step - 2;
    // With two frames the answer can only be the second, whose float index equals step.
    if (high <= 0) {
        return step;
    }
    int current = high / 2;
    while (true) {
        if (values[(current + 1) * step] <= target) {
            low = current + 1;
        } else {
            high = current;
        }
        if (low == high) {
            return (low + 1) * step;
        }
        current = (low + high) / 2;
    }
}

// The frame in force at `time` for timelines of one time per frame.
int heldFrame(const float* frames, int framesCount, float time)
{
    // The negated test also sends a NaN time to the last key. Callers check beforehand that there
    // is a key and that the time is not before the first. With keys at 0, 1 and 2, time 1.5 gets 2
    // from the search, so key 1 is in force.
    if (!(time < frames[framesCount - 1])) {
        return framesCount - 1;
    }
    return binarySearch(frames, framesCount, time, 1) - 1;
}

void initCurve(snCurveTimeline* self, int type, int framesCount,
               void (*apply)(const snTimeline*, snSkeleton*, float, float, snEvent**, int*, float),
               void (*dispose)(snTimeline*))
{
    self->super.type = type;
    // Each timeline allocates a table of its own, which is why each dispose function frees one.
    self->super.vtable = SN_NEW(snTimelineVtable);
    self->super.vtable->apply = apply;
    self->super.vtable->dispose = dispose;
    // There is one curve per gap between keys, so 4 keys have 3 curves and the last key has none.
    // With fewer than two keys there are no curves at all.
    self->curvesCount = framesCount > 1 ? framesCount - 1 : 0;
    self->curves = SN_CALLOC(float, self->curvesCount* SN_CURVE_BLOCK);
}

// The same head without curves, for the kinds that hold or fire keys and do not ease between them.
void initHead(snTimeline* self, int type,
              void (*apply)(const snTimeline*, snSkeleton*, float, float, snEvent**, int*, float),
              void (*dispose)(snTimeline*))
{
    self->type = type;
    self->vtable = SN_NEW(snTimelineVtable);
    self->vtable->apply = apply;
    self->vtable->dispose = dispose;
}

void disposeBase(snTimeline* timeline)
{
    // The cast back to the larger record relies on super staying the first member at each level.
    // The record is freed last because the other pointers are read from it.
    snBaseTimeline* self = reinterpret_cast<snBaseTimeline*>(timeline);
    SN_FREE(self->frames);
    SN_FREE(self->super.curves);
    SN_FREE(self->super.super.vtable);
    SN_FREE(self);
}

// Shared frame lookup of the fixed-entry kinds: the float index of the
// previous frame and the eased percent toward the next; -1 before the first
// frame, and the last frame with percent 0 at or after it.
int findFrame(const snBaseTimeline* self, float time, int entries, float* percent)
{
    const float* frames = self->frames;
    // Written so that a NaN time or key (a file may hold any float) lands in
    // the first or the last case: the search below needs a time strictly
    // between the first and the last key.
    if (self->framesCount < entries || !(time >= frames[0])) {
        // percent is not set on this path, so callers must return on a negative frame before they
        // read it.
        return -1;
    }
    // At or after the last key there is no next frame to read. The percent of -1 tells frameValue
    // and applyRotate to take this key's own value.
    if (!(time < frames[self->framesCount - entries])) {
        *percent = -1;
        return self->framesCount - entries;
    }
    // For keys of 3 floats at times 0, 1 and 2, time 1.5 gives next = 6. The gap is then curve 6 /
    // 3 - 1 = 1, linear is 1 - (1.5 - 2) / (1 - 2) = 0.5, and the previous frame starts at float
    // 3.
    const int next = binarySearch(frames, self->framesCount, time, entries);
    const float frameTime = frames[next];
    const float linear = 1 - (time - frameTime) / (frames[next - entries] - frameTime);
    *percent = snCurveTimeline_getCurvePercent(&self->super, next / entries - 1, linear);
    return next - entries;
}

// A frame value: the frame's own at the end, else toward the next frame.
inline float frameValue(const float* frames, int frame, int entries, int offset, float percent)
{
    const float previous = frames[frame + offset];
    // The next frame is read only for a percent of 0 or more, because after the last frame the
    // array ends. From 10 to 20 at 0.25 the result is 12.5.
    if (percent < 0) {
        return previous;
    }
    return previous + (frames[frame + entries + offset] - previous) * percent;
}

snBaseTimeline* createBase(int type, int framesCount, int entries,
                           void (*apply)(const snTimeline*, snSkeleton*, float, float, snEvent**, int*, float))
{
    snBaseTimeline* self = SN_NEW(snBaseTimeline);
    if (framesCount < 0) {
        framesCount = 0;
    }
    initCurve(&self->super, type, framesCount, apply, disposeBase);
    // For these kinds framesCount is stored in floats, not in keys: 4 colour keys of 5 floats give
    // 20. findFrame and setFrameValues count on this, whereas the attachment, event, draw-order
    // and deform timelines store the number of keys.
    self->framesCount = framesCount * entries;
    self->frames = SN_CALLOC(float, self->framesCount);
    return self;
}

void applyRotate(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 2, &percent);
    if (frame < 0) {
        return;
    }
    snBone* bone = skeleton->bones[self->targetIndex];
    const float* frames = self->frames;
    float amount;
    if (percent < 0) {
        // Keys are offsets from the setup rotation. amount is what the bone's present rotation
        // still lacks to reach setup plus key.
        amount = bone->data->rotation + frames[frame + 1] - bone->rotation;
    } else {
        const float previous = frames[frame + 1];
        // Turns the shorter way between two keys: from 170 to -170 the raw difference of -340
        // wraps to 20, so halfway gives 180 and not 0.
        const float delta = wrapDegrees(frames[frame + 3] - previous);
        amount = bone->data->rotation + (previous + delta * percent) - bone->rotation;
    }
    // The total is wrapped as well, so a partial mix also goes the short way: a lack of 350
    // degrees at alpha 0.5 turns the bone by -5.
    bone->rotation += wrapDegrees(amount) * alpha;
}

void applyTranslate(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 3, &percent);
    if (frame < 0) {
        return;
    }
    snBone* bone = skeleton->bones[self->targetIndex];
    const float x = frameValue(self->frames, frame, 3, 1, percent);
    const float y = frameValue(self->frames, frame, 3, 2, percent);
    // Three kinds share this function because their frames have the same layout of time, x and y;
    // the type picks the bone fields to move.
    switch (timeline->type) {
    case SN_TIMELINE_TRANSLATE:
        bone->x += (bone->data->x + x - bone->x) * alpha;
        bone->y += (bone->data->y + y - bone->y) * alpha;
        break;
    case SN_TIMELINE_SCALE:
        // Scale keys are factors of the setup scale, not offsets. With setup 2 and key 1.5 the
        // goal is 3, so a bone now at 2 goes to 2.5 at alpha 0.5.
        bone->scaleX += (bone->data->scaleX * x - bone->scaleX) * alpha;
        bone->scaleY += (bone->data->scaleY * y - bone->scaleY) * alpha;
        break;
    // Shear is the only other kind created with this function. Its keys are offsets from the setup
    // shear.
    default:
        bone->shearX += (bone->data->shearX + x - bone->shearX) * alpha;
        bone->shearY += (bone->data->shearY + y - bone->shearY) * alpha;
        break;
    }
}

void applyColor(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 5, &percent);
    if (frame < 0) {
        return;
    }
    snSlot* slot = skeleton->slots[self->targetIndex];
    const float r = frameValue(self->frames, frame, 5, 1, percent);
    const float g = frameValue(self->frames, frame, 5, 2, percent);
    const float b = frameValue(self->frames, frame, 5, 3, percent);
    const float a = frameValue(self->frames, frame, 5, 4, percent);
    // Colour keys are absolute and the slot's setup colour plays no part. At full alpha the key's
    // value is written outright, free of the rounding of adding a difference; at alpha 0.25 a
    // component of 1 with a key of 0 becomes 0.75.
    if (alpha < 1) {
        slot->r += (r - slot->r) * alpha;
        slot->g += (g - slot->g) * alpha;
        slot->b += (b - slot->b) * alpha;
        slot->a += (a - slot->a) * alpha;
    } else {
        slot->r = r;
        slot->g = g;
        slot->b = b;
        slot->a = a;
    }
}

void applyIk(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 3, &percent);
    if (frame < 0) {
        return;
    }
    snIkConstraint* constraint = skeleton->ikConstraints[self->targetIndex];
    constraint->mix += (frameValue(self->frames, frame, 3, 1, percent) - constraint->mix) * alpha;
    // The bend direction comes whole from the previous key, as a blend would pass through values
    // between the two. Alpha does not scale it either, so even a slight mix switches it at once.
    // It is stored as a float, and a plain conversion to int is undefined outside int's range.
    constraint->bendDirection = fw::saturatingCast<int>(self->frames[frame + 2]);
}

void applyTransform(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 5, &percent);
    if (frame < 0) {
        return;
    }
    snTransformConstraint* constraint = skeleton->transformConstraints[self->targetIndex];
    // The four mixes start from the constraint's present values and head for absolute keys; unlike
    // the bone kinds, they add no setup value.
    constraint->rotateMix += (frameValue(self->frames, frame, 5, 1, percent) - constraint->rotateMix) * alpha;
    constraint->translateMix += (frameValue(self->frames, frame, 5, 2, percent) - constraint->translateMix) * alpha;
    constraint->scaleMix += (frameValue(self->frames, frame, 5, 3, percent) - constraint->scaleMix) * alpha;
    constraint->shearMix += (frameValue(self->frames, frame, 5, 4, percent) - constraint->shearMix) * alpha;
}

void applyPathValue(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 2, &percent);
    if (frame < 0) {
        return;
    }
    snPathConstraint* constraint = skeleton->pathConstraints[self->targetIndex];
    // The reference lets one body serve both kinds, whose frames are alike: a time and one value.
    // A new kind created with this function would land on spacing unless it is told apart here.
    float& target = timeline->type == SN_TIMELINE_PATHCONSTRAINTPOSITION ? constraint->position : constraint->spacing;
    target += (frameValue(self->frames, frame, 2, 1, percent) - target) * alpha;
}

void applyPathMix(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snBaseTimeline* self = reinterpret_cast<const snBaseTimeline*>(timeline);
    float percent;
    const int frame = findFrame(self, time, 3, &percent);
    if (frame < 0) {
        return;
    }
    snPathConstraint* constraint = skeleton->pathConstraints[self->targetIndex];
    constraint->rotateMix += (frameValue(self->frames, frame, 3, 1, percent) - constraint->rotateMix) * alpha;
    constraint->translateMix += (frameValue(self->frames, frame, 3, 2, percent) - constraint->translateMix) * alpha;
}

void applyAttachment(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float)
{
    const snAttachmentTimeline* self = reinterpret_cast<const snAttachmentTimeline*>(timeline);
    // Before the first key the slot keeps the attachment it has.
    if (self->framesCount < 1 || time < self->frames[0]) {
        return;
    }
    const int frame = heldFrame(self->frames, self->framesCount, time);
    const char* name = self->attachmentNames[frame];
    // An attachment cannot be shown in part, so alpha is ignored and the key in force is set even
    // in a faint mix. A null name empties the slot. The name is looked up in the skeleton at each
    // apply, not kept as a pointer.
    snSlot_setAttachment(skeleton->slots[self->slotIndex],
                         name ? snSkeleton_getAttachmentForSlotIndex(skeleton, self->slotIndex, name) : nullptr);
}

void disposeAttachment(snTimeline* timeline)
{
    snAttachmentTimeline* self = reinterpret_cast<snAttachmentTimeline*>(timeline);
    for (int i = 0; i < self->framesCount; ++i) {
        SN_FREE(self->attachmentNames[i]);
    }
    SN_FREE(self->attachmentNames);
    SN_FREE(self->frames);
    SN_FREE(self->super.vtable);
    SN_FREE(self);
}

// The events keyed after lastTime up to and including time.
void fireEvents(const snEventTimeline* self, float lastTime, float time, snEvent** firedEvents, int* eventsCount)
{
    const int count = self->framesCount;
    const float* frames = self->frames;
    // Nothing fires when the last key was already passed or the first is not yet reached. The
    // negated forms also stop NaN times, and they give the search below the range it needs.
    if (!(lastTime < frames[count - 1]) || !(time >= frames[0])) {
        return;
    }
    int frame;
    // With lastTime before the first key, the search's precondition does not hold and firing
    // starts at key 0.
    if (!(lastTime >= frames[0])) {
        frame = 0;
    } else {
        frame = binarySearch(frames, count, lastTime, 1);
        const float frameTime = frames[frame];
        // Keys may share a time; firing must begin with the first of them so that they all fire
        // together.
        while (frame > 0 && frames[frame - 1] == frameTime) {
            --frame;
        }
    }
    // Events are appended after those already counted, so the caller's array needs room for them
    // beyond the current count. With keys at 0, 0.5 and 1, going from 0 to 0.5 fires only the
    // middle one: lastTime is exclusive and time inclusive.
    for (; frame < count && time >= frames[frame]; ++frame) {
        firedEvents[(*eventsCount)++] = self->events[frame];
    }
}

void applyEvent(const snTimeline* timeline, snSkeleton*, float lastTime, float time, snEvent** firedEvents,
                int* eventsCount, float)
{
    const snEventTimeline* self = reinterpret_cast<const snEventTimeline*>(timeline);
    if (!firedEvents || !eventsCount || self->framesCount < 1) {
        return;
    }
    if (lastTime > time) {
        // Wrapped around: the tail of the previous pass, then from the start.
        fireEvents(self, lastTime, 2147483648.0f, firedEvents, eventsCount);
        // The start is exclusive in fireEvents, so a value below 0 is needed for a key at time 0
        // to fire. Going from 0.9 to 0.1 fires the keys after 0.9 first, then those from 0 through
        // 0.1.
        lastTime = -1;
    }
    fireEvents(self, lastTime, time, firedEvents, eventsCount);
}

void disposeEvent(snTimeline* timeline)
{
    // Fired events are handed out as the timeline's own pointers, so none of them may be used once
    // this has run.
    snEventTimeline* self = reinterpret_cast<snEventTimeline*>(timeline);
    for (int i = 0; i < self->framesCount; ++i) {
        if (self->events[i]) {
            snEvent_dispose(self->events[i]);
        }
    }
    SN_FREE(self->events);
    SN_FREE(self->frames);
    SN_FREE(self->super.vtable);
    SN_FREE(self);
}

void applyDrawOrder(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float)
{
    const snDrawOrderTimeline* self = reinterpret_cast<const snDrawOrderTimeline*>(timeline);
    if (self->framesCount < 1 || time < self->frames[0]) {
        return;
    }
    // The order is taken whole from the key in force, without regard to alpha. A null entry stands
    // for the skeleton's own slot order.
    const int* order = self->drawOrders[heldFrame(self->frames, self->framesCount, time)];
    if (!order) {
        std::memcpy(skeleton->drawOrder, skeleton->slots, sizeof(snSlot*) * static_cast<size_t>(skeleton->slotsCount));
        return;
    }
    // The smaller count bounds both arrays if the timeline was made for another number of slots.
    // Each entry must be a valid slot index: the order 2, 0, 1 draws slot 2 first.
    const int count = self->slotsCount < skeleton->slotsCount ? self->slotsCount : skeleton->slotsCount;
    for (int i = 0; i < count; ++i) {
        skeleton->drawOrder[i] = skeleton->slots[order[i]];
    }
}

void disposeDrawOrder(snTimeline* timeline)
{
    snDrawOrderTimeline* self = reinterpret_cast<snDrawOrderTimeline*>(timeline);
    for (int i = 0; i < self->framesCount; ++i) {
        SN_FREE(self->drawOrders[i]);
    }
    SN_FREE(self->drawOrders);
    SN_FREE(self->frames);
    SN_FREE(self->super.vtable);
    SN_FREE(self);
}

void applyDeform(const snTimeline* timeline, snSkeleton* skeleton, float, float time, snEvent**, int*, float alpha)
{
    const snDeformTimeline* self = reinterpret_cast<const snDeformTimeline*>(timeline);
    snSlot* slot = skeleton->slots[self->slotIndex];
    snAttachment* shown = slot->attachment;
    // The offsets fit only the attachment they were keyed for, or a mesh that takes its
    // deformation from that one. With anything else on show the slot's vertices stay untouched.
    if (shown != self->attachment) {
        if (!shown || shown->type != SN_ATTACHMENT_MESH) {
            return;
        }
        const snMeshAttachment* mesh = reinterpret_cast<const snMeshAttachment*>(shown);
        if (!mesh->inheritDeform || reinterpret_cast<snAttachment*>(mesh->parentMesh) != self->attachment) {
            return;
        }
    }
    const float* frames = self->frames;
    if (self->framesCount < 1 || !(time >= frames[0])) {
        return;
    }
    const int vertexCount = self->frameVerticesCount;
    // The slot's buffer only grows, so switching between small and large meshes does not allocate
    // each time. The new block is obtained before the old one is freed; when that fails, the slot
    // is left as it was. The old contents need no copying, because the differing count forces
    // alpha to 1 below.
    if (slot->attachmentVerticesCount < vertexCount && slot->attachmentVerticesCapacity < vertexCount) {
        float* grown = SN_MALLOC(float, vertexCount);
        if (!grown) {
            return;
        }
        SN_FREE(slot->attachmentVertices);
        slot->attachmentVertices = grown;
        slot->attachmentVerticesCapacity = vertexCount;
    }
    if (slot->attachmentVerticesCount != vertexCount) {
        alpha = 1; // the slot's old vertices do not fit these to mix with
    }
    slot->attachmentVerticesCount = vertexCount;
    float* vertices = slot->attachmentVertices;

    // At or after the last key its vertices are used alone, since no later key exists to ease
    // toward.
    if (!(time < frames[self->framesCount - 1])) {
        const float* last = self->frameVertices[self->framesCount - 1];
        if (!last) {
            return;
        }
        if (alpha < 1) {
            for (int i = 0; i < vertexCount; ++i) {
                vertices[i] += (last[i] - vertices[i]) * alpha;
            }
        } else {
            std::memcpy(vertices, last, sizeof(float) * static_cast<size_t>(vertexCount));
        }
        return;
    }
    // The search gives the later key of the pair; the curve of the gap has the index of the
    // earlier one.
    const int frame = binarySearch(frames, self->framesCount, time, 1);
    const float* previous = self->frameVertices[frame - 1];
    const float* next = self->frameVertices[frame];
    if (!previous || !next) {
        return;
    }
    const float frameTime = frames[frame];
    const float percent = snCurveTimeline_getCurvePercent(&self->super, frame - 1,
                                                          1 - (time - frameTime) / (frames[frame - 1] - frameTime));
    for (int i = 0; i < vertexCount; ++i) {
        // Easing between the keys comes first, then the mix with the slot. From 2 to 6 at 0.5, v
        // is 4; a slot vertex now at 0 becomes 2 at alpha 0.5.
        const float v = previous[i] + (next[i] - previous[i]) * percent;
        vertices[i] = alpha < 1 ? vertices[i] + (v - vertices[i]) * alpha : v;
    }
}

void disposeDeform(snTimeline* timeline)
{
    snDeformTimeline* self = reinterpret_cast<snDeformTimeline*>(timeline);
    for (int i = 0; i < self->framesCount; ++i) {
        SN_FREE(self->frameVertices[i]);
    }
    SN_FREE(self->frameVertices);
    SN_FREE(self->frames);
    SN_FREE(self->super.curves);
    SN_FREE(self->super.super.vtable);
    SN_FREE(self);
}

void mixAnimation(const snAnimation* self, snSkeleton* skeleton, float lastTime, float time, int loop, snEvent** events,
                  int* eventsCount, float alpha)
{
    // A zero duration is left out because fmod by zero gives NaN.
    if (loop && self->duration != 0) {
        time = std::fmod(time, self->duration);
        // A negative lastTime is kept, so that an event keyed at 0 can fire on the first pass.
        // With duration 2, going from 3.5 to 5 becomes 1.5 to 1; lastTime being the larger is how
        // applyEvent notices the wrap.
        if (lastTime > 0) {
            lastTime = std::fmod(lastTime, self->duration);
        }
    }
    // Array order matters: when two timelines move the same field, the later one starts from what
    // the earlier one left.
    for (int i = 0; i < self->timelinesCount; ++i) {
        if (self->timelines[i]) {
            snTimeline_apply(self->timelines[i], skeleton, lastTime, time, events, eventsCount, alpha);
        }
    }
}

// The common bound for setters and curve lookup; setters given an index outside it leave the keys
// alone.
bool validFrame(int frameIndex, int framesCount)
{
    return frameIndex >= 0 && frameIndex < framesCount;
}

} // namespace

void snTimeline_apply(const snTimeline* self, snSkeleton* skeleton, float lastTime, float time, snEvent** firedEvents,
                      int* eventsCount, float alpha)
{
    self->vtable->apply(self, skeleton, lastTime, time, firedEvents, eventsCount, alpha);
}

void snAnimation_apply(const snAnimation* self, snSkeleton* skeleton, float lastTime, float time, int loop,
                       snEvent** events, int* eventsCount)
{
    mixAnimation(self, skeleton, lastTime, time, loop, events, eventsCount, 1);
}

// An alpha below 1 moves the values part of the way from the present pose, so the base animation
// has to be applied before the one mixed over it. Events fire whatever the alpha.
void snAnimation_mix(const snAnimation* self, snSkeleton* skeleton, float lastTime, float time, int loop,
                     snEvent** events, int* eventsCount, float alpha)
{
    mixAnimation(self, skeleton, lastTime, time, loop, events, eventsCount, alpha);
}

void snCurveTimeline_setLinear(snCurveTimeline* self, int frameIndex)
{
    if (validFrame(frameIndex, self->curvesCount)) {
        // Only the type is written. Samples left from an earlier bezier stay in the block but are
        // not read for this type.
        self->curves[frameIndex * SN_CURVE_BLOCK] = SN_CURVE_LINEAR;
    }
}

void snCurveTimeline_setStepped(snCurveTimeline* self, int frameIndex)
{
    if (validFrame(frameIndex, self->curvesCount)) {
        self->curves[frameIndex * SN_CURVE_BLOCK] = SN_CURVE_STEPPED;
    }
}

void snCurveTimeline_setCurve(snCurveTimeline* self, int frameIndex, float cx1, float cy1, float cx2, float cy2)
{
    if (!validFrame(frameIndex, self->curvesCount)) {
        return;
    }
    // Forward differencing samples the bezier from (0, 0) to (1, 1) at parameter steps of 0.1
    // using additions only: 0.03 is 3 * 0.1², and 0.006 is 6 * 0.1³. With cx1 = 0.25 and cx2 =
    // 0.75, tmpx is 0.0075, dddfx is -0.003 and the first x is 0.075 + 0.0075 - 0.0005 = 0.082.
    const float tmpx = (-cx1 * 2 + cx2) * 0.03f;
    const float tmpy = (-cy1 * 2 + cy2) * 0.03f;
    const float dddfx = ((cx1 - cx2) * 3 + 1) * 0.006f;
    const float dddfy = ((cy1 - cy2) * 3 + 1) * 0.006f;
    float ddfx = tmpx * 2 + dddfx;
    float ddfy = tmpy * 2 + dddfy;
    float dfx = cx1 * 0.3f + tmpx + dddfx * 0.16666667f;
    float dfy = cy1 * 0.3f + tmpy + dddfy * 0.16666667f;
    float x = dfx;
    float y = dfy;
    float* block = self->curves + frameIndex * SN_CURVE_BLOCK;
    block[0] = SN_CURVE_BEZIER;
    // A block is the type followed by x, y pairs, so SN_CURVE_BLOCK must be odd or the last pair
    // would run into the next block. The end point (1, 1) is not stored.
    for (int i = 1; i < SN_CURVE_BLOCK; i += 2) {
        block[i] = x;
        block[i + 1] = y;
        // The order matters: the first difference takes the second one before that takes the
        // third, and the point moves last.
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        x += dfx;
        y += dfy;
    }
}

float snCurveTimeline_getCurvePercent(const snCurveTimeline* self, int frameIndex, float percent)
{
    percent = percent < 0 ? 0 : (percent > 1 ? 1 : percent);
    // Without a curve for this index the clamped percent is used as it is, which means linear.
    if (!validFrame(frameIndex, self->curvesCount)) {
        return percent;
    }
    const float* block = self->curves + frameIndex * SN_CURVE_BLOCK;
    const float type = block[0];
    if (type == SN_CURVE_LINEAR) {
        return percent;
    }
    // A percent of 0 holds the earlier key's value until the next key's time is reached.
    if (type == SN_CURVE_STEPPED) {
        return 0;
    }
    float prevX = 0;
    float prevY = 0;
    for (int i = 1; i < SN_CURVE_BLOCK; i += 2) {
        const float x = block[i];
        // Goes straight between the sample before and this one, starting from the implied point
        // (0, 0). With a first sample of (0.2, 0.4), percent 0.1 gives 0.2. The scan expects x to
        // rise along the block.
        if (x >= percent) {
            const float y = block[i + 1];
            return prevY + (y - prevY) * (percent - prevX) / (x - prevX);
        }
        prevX = x;
        prevY = block[i + 1];
    }
    // Past the last sample the line runs to the implied end (1, 1). Here x is below percent, hence
    // below 1, so the divisor is not zero. From (0.9, 0.6), percent 0.95 gives 0.8.
    const float x = block[SN_CURVE_BLOCK - 2];
    const float y = block[SN_CURVE_BLOCK - 1];
    return y + (1 - y) * (percent - x) / (1 - x);
}

snScaleTimeline* snScaleTimeline_create(int framesCount)
{
    // The entry count given here must match the one the apply function passes to findFrame and the
    // number of values the setter writes. The same holds for the creators below.
    return createBase(SN_TIMELINE_SCALE, framesCount, 3, applyTranslate);
}

snRotateTimeline* snRotateTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_ROTATE, framesCount, 2, applyRotate);
}

snTranslateTimeline* snTranslateTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_TRANSLATE, framesCount, 3, applyTranslate);
}

snShearTimeline* snShearTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_SHEAR, framesCount, 3, applyTranslate);
}

snColorTimeline* snColorTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_COLOR, framesCount, 5, applyColor);
}

snIkConstraintTimeline* snIkConstraintTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_IKCONSTRAINT, framesCount, 3, applyIk);
}

snTransformConstraintTimeline* snTransformConstraintTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_TRANSFORMCONSTRAINT, framesCount, 5, applyTransform);
}

snPathConstraintPositionTimeline* snPathConstraintPositionTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_PATHCONSTRAINTPOSITION, framesCount, 2, applyPathValue);
}

snPathConstraintSpacingTimeline* snPathConstraintSpacingTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_PATHCONSTRAINTSPACING, framesCount, 2, applyPathValue);
}

snPathConstraintMixTimeline* snPathConstraintMixTimeline_create(int framesCount)
{
    return createBase(SN_TIMELINE_PATHCONSTRAINTMIX, framesCount, 3, applyPathMix);
}

namespace {

// Writes one frame of `count` floats when the frame lies inside.
void setFrameValues(snBaseTimeline* self, int frameIndex, std::initializer_list<float> values)
{
    // The number of values doubles as the frame size, and dividing by it turns the stored float
    // count back into keys. A rotate timeline of 3 keys holds 6 floats; index 2 writes floats 4
    // and 5, and index 3 is ignored.
    const int entries = static_cast<int>(values.size());
    if (frameIndex < 0 || frameIndex >= self->framesCount / entries) {
        return;
    }
    float* frame = self->frames + frameIndex * entries;
    for (float v : values) {
        *frame++ = v;
    }
}

} // namespace

void snRotateTimeline_setFrame(snRotateTimeline* self, int frameIndex, float time, float degrees)
{
    setFrameValues(self, frameIndex, {time, degrees});
}

// Scale and shear frames have the same three floats, so this setter fills those timelines too.
void snTranslateTimeline_setFrame(snTranslateTimeline* self, int frameIndex, float time, float x, float y)
{
    setFrameValues(self, frameIndex, {time, x, y});
}

void snColorTimeline_setFrame(snColorTimeline* self, int frameIndex, float time, float r, float g, float b, float a)
{
    setFrameValues(self, frameIndex, {time, r, g, b, a});
}

void snIkConstraintTimeline_setFrame(snIkConstraintTimeline* self, int frameIndex, float time, float mix,
                                     int bendDirection)
{
    // The direction travels as a float to share the frame array; applyIk turns it back into an
    // int.
    setFrameValues(self, frameIndex, {time, mix, static_cast<float>(bendDirection)});
}

void snTransformConstraintTimeline_setFrame(snTransformConstraintTimeline* self, int frameIndex, float time,
                                            float rotateMix, float translateMix, float scaleMix, float shearMix)
{
    setFrameValues(self, frameIndex, {time, rotateMix, translateMix, scaleMix, shearMix});
}

// Spacing timelines have the same two-float frame and can be filled here as well.
void snPathConstraintPositionTimeline_setFrame(snPathConstraintPositionTimeline* self, int frameIndex, float time,
                                               float value)
{
    setFrameValues(self, frameIndex, {time, value});
}

void snPathConstraintMixTimeline_setFrame(snPathConstraintMixTimeline* self, int frameIndex, float time,
                                          float rotateMix, float translateMix)
{
    setFrameValues(self, frameIndex, {time, rotateMix, translateMix});
}

snAttachmentTimeline* snAttachmentTimeline_create(int framesCount)
{
    snAttachmentTimeline* self = SN_NEW(snAttachmentTimeline);
    initHead(&self->super, SN_TIMELINE_ATTACHMENT, applyAttachment, disposeAttachment);
    // Counts keys, with one float per key; names sit in a parallel array at the same index.
    self->framesCount = framesCount > 0 ? framesCount : 0;
    self->frames = SN_CALLOC(float, self->framesCount);
    self->attachmentNames = SN_CALLOC(const char*, self->framesCount);
    return self;
}

void snAttachmentTimeline_setFrame(snAttachmentTimeline* self, int frameIndex, float time, const char* attachmentName)
{
    if (!validFrame(frameIndex, self->framesCount)) {
        return;
    }
    self->frames[frameIndex] = time;
    // The timeline keeps its own copy of the name, so the caller's string need not outlive the
    // call. Setting a key again frees the earlier copy.
    SN_FREE(self->attachmentNames[frameIndex]);
    self->attachmentNames[frameIndex] = snString_copy(attachmentName);
}

snEventTimeline* snEventTimeline_create(int framesCount)
{
    snEventTimeline* self = SN_NEW(snEventTimeline);
    initHead(&self->super, SN_TIMELINE_EVENT, applyEvent, disposeEvent);
    self->framesCount = framesCount > 0 ? framesCount : 0;
    self->frames = SN_CALLOC(float, self->framesCount);
    self->events = SN_CALLOC(snEvent*, self->framesCount);
    return self;
}

void snEventTimeline_setFrame(snEventTimeline* self, int frameIndex, snEvent* event)
{
    if (!validFrame(frameIndex, self->framesCount)) {
        // The timeline owns what it is given, even a key it has no room for.
        if (event) {
            snEvent_dispose(event);
        }
        return;
    }
    // The key's time comes from the event itself, so it must be set on the event before this call;
    // changing it later does not move the key.
    self->frames[frameIndex] = event ? event->time : 0;
    if (self->events[frameIndex]) {
        snEvent_dispose(self->events[frameIndex]);
    }
    self->events[frameIndex] = event;
}

snDrawOrderTimeline* snDrawOrderTimeline_create(int framesCount, int slotsCount)
{
    snDrawOrderTimeline* self = SN_NEW(snDrawOrderTimeline);
    initHead(&self->super, SN_TIMELINE_DRAWORDER, applyDrawOrder, disposeDrawOrder);
    self->framesCount = framesCount > 0 ? framesCount : 0;
    self->frames = SN_CALLOC(float, self->framesCount);
    self->drawOrders = SN_CALLOC(const int*, self->framesCount);
    // Fixes the length of each order array, so setFrame reads this many ints from what it is
    // given.
    self->slotsCount = slotsCount > 0 ? slotsCount : 0;
    return self;
}

void snDrawOrderTimeline_setFrame(snDrawOrderTimeline* self, int frameIndex, float time, const int* drawOrder)
{
    if (!validFrame(frameIndex, self->framesCount)) {
        return;
    }
    self->frames[frameIndex] = time;
    SN_FREE(self->drawOrders[frameIndex]);
    // Cleared first so that a null order, or a copy that could not be allocated, leaves an entry
    // that applyDrawOrder takes as the skeleton's own order.
    self->drawOrders[frameIndex] = nullptr;
    if (drawOrder) {
        int* copy = SN_MALLOC(int, self->slotsCount);
        if (copy) {
            std::memcpy(copy, drawOrder, sizeof(int) * static_cast<size_t>(self->slotsCount));
        }
        self->drawOrders[frameIndex] = copy;
    }
}

snDeformTimeline* snDeformTimeline_create(int framesCount, int frameVerticesCount)
{
    snDeformTimeline* self = SN_NEW(snDeformTimeline);
    if (framesCount < 0) {
        framesCount = 0;
    }
    initCurve(&self->super, SN_TIMELINE_DEFORM, framesCount, applyDeform, disposeDeform);
    // Unlike in createBase this is the number of keys; the vertices lie in separate arrays of
    // frameVerticesCount floats each.
    self->framesCount = framesCount;
    self->frames = SN_CALLOC(float, framesCount);
    self->frameVertices = SN_CALLOC(const float*, framesCount);
    self->frameVerticesCount = frameVerticesCount > 0 ? frameVerticesCount : 0;
    return self;
}

void snDeformTimeline_setFrame(snDeformTimeline* self, int frameIndex, float time, const float* vertices)
{
    if (!validFrame(frameIndex, self->framesCount)) {
        return;
    }
    self->frames[frameIndex] = time;
    SN_FREE(self->frameVertices[frameIndex]);
    // A key without vertices stays null, and applyDeform skips the blend next to such a key.
    // Otherwise the caller's array must hold frameVerticesCount floats, which are copied.
    self->frameVertices[frameIndex] = nullptr;
    if (vertices) {
        float* copy = SN_MALLOC(float, self->frameVerticesCount);
        if (copy) {
            std::memcpy(copy, vertices, sizeof(float) * static_cast<size_t>(self->frameVerticesCount));
        }
        self->frameVertices[frameIndex] = copy;
    }
}

} // namespace sinew
