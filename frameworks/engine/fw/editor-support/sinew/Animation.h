// A named animation: its duration and the timelines applied in order. The
// timeline kinds build on the common head declared here.
#pragma once

namespace sinew {

struct snSkeleton;
struct snEvent;
struct snTimeline;
struct snAttachment;

struct snTimelineVtable {
    void (*apply)(const snTimeline* self, snSkeleton* skeleton, float lastTime, float time, snEvent** firedEvents,
                  int* eventsCount, float alpha);
    void (*dispose)(snTimeline* self);
};

struct snTimeline {
    int type;
    snTimelineVtable* vtable; // allocated per timeline, freed with it
};

// Calls the timeline's own dispose.
void snTimeline_dispose(snTimeline* self);

struct snAnimation {
    const char* name;
    float duration;
    int timelinesCount;
    snTimeline** timelines; // in application order
};

// Room for exactly `timelinesCount` timelines, all unset.
snAnimation* snAnimation_create(const char* name, int timelinesCount);
// Disposes every timeline that was set.
void snAnimation_dispose(snAnimation* self);

// Every timeline with alpha 1. A looping animation of non-zero duration
// takes both times modulo its duration (lastTime only when positive). Fired
// events are appended to `events` when it is given.
void snAnimation_apply(const snAnimation* self, snSkeleton* skeleton, float lastTime, float time, int loop,
                       snEvent** events, int* eventsCount);
void snAnimation_mix(const snAnimation* self, snSkeleton* skeleton, float lastTime, float time, int loop,
                     snEvent** events, int* eventsCount, float alpha);

void snTimeline_apply(const snTimeline* self, snSkeleton* skeleton, float lastTime, float time, snEvent** firedEvents,
                      int* eventsCount, float alpha);

enum snTimelineType {
    SN_TIMELINE_SCALE,
    SN_TIMELINE_ROTATE,
    SN_TIMELINE_TRANSLATE,
    SN_TIMELINE_SHEAR,
    SN_TIMELINE_COLOR,
    SN_TIMELINE_ATTACHMENT,
    SN_TIMELINE_EVENT,
    SN_TIMELINE_DRAWORDER,
    SN_TIMELINE_DEFORM,
    SN_TIMELINE_IKCONSTRAINT,
    SN_TIMELINE_TRANSFORMCONSTRAINT,
    SN_TIMELINE_PATHCONSTRAINTPOSITION,
    SN_TIMELINE_PATHCONSTRAINTSPACING,
    SN_TIMELINE_PATHCONSTRAINTMIX
};

enum { SN_CURVE_LINEAR = 0, SN_CURVE_STEPPED = 1, SN_CURVE_BEZIER = 2 };
// Words per interval: the curve type, then nine (x, y) samples.
constexpr int SN_CURVE_BLOCK = 19;

// The shape of each interval between consecutive frames.
struct snCurveTimeline {
    snTimeline super;
    int curvesCount; // intervals: frames - 1
    float* curves;   // SN_CURVE_BLOCK floats per interval, all 0 (linear) at first
};

// The interval that starts at `frameIndex` (0 .. frames - 2) is stepped or a
// Bezier from (0, 0) to (1, 1) through the two control points.
void snCurveTimeline_setLinear(snCurveTimeline* self, int frameIndex);
void snCurveTimeline_setStepped(snCurveTimeline* self, int frameIndex);
void snCurveTimeline_setCurve(snCurveTimeline* self, int frameIndex, float cx1, float cy1, float cx2, float cy2);
// The eased 0..1 progress through the interval for a linear 0..1 percent.
float snCurveTimeline_getCurvePercent(const snCurveTimeline* self, int frameIndex, float percent);

// Curve timelines with a fixed number of floats per frame (the time first).
struct snBaseTimeline {
    snCurveTimeline super;
    int framesCount; // floats: frames × entries
    float* frames;
    int targetIndex; // the bone, slot or constraint it drives
};

using snScaleTimeline = snBaseTimeline;
using snRotateTimeline = snBaseTimeline;
using snTranslateTimeline = snBaseTimeline;
using snShearTimeline = snBaseTimeline;
using snColorTimeline = snBaseTimeline;
using snIkConstraintTimeline = snBaseTimeline;
using snTransformConstraintTimeline = snBaseTimeline;
using snPathConstraintPositionTimeline = snBaseTimeline;
using snPathConstraintSpacingTimeline = snBaseTimeline;
using snPathConstraintMixTimeline = snBaseTimeline;

// Each takes the number of frames.
snScaleTimeline* snScaleTimeline_create(int framesCount);
snRotateTimeline* snRotateTimeline_create(int framesCount);
snTranslateTimeline* snTranslateTimeline_create(int framesCount);
snShearTimeline* snShearTimeline_create(int framesCount);
snColorTimeline* snColorTimeline_create(int framesCount);
snIkConstraintTimeline* snIkConstraintTimeline_create(int framesCount);
snTransformConstraintTimeline* snTransformConstraintTimeline_create(int framesCount);
snPathConstraintPositionTimeline* snPathConstraintPositionTimeline_create(int framesCount);
snPathConstraintSpacingTimeline* snPathConstraintSpacingTimeline_create(int framesCount);
snPathConstraintMixTimeline* snPathConstraintMixTimeline_create(int framesCount);

// A frame index outside the timeline is ignored.
void snRotateTimeline_setFrame(snRotateTimeline* self, int frameIndex, float time, float degrees);
// Also for scale and shear timelines.
void snTranslateTimeline_setFrame(snTranslateTimeline* self, int frameIndex, float time, float x, float y);
void snColorTimeline_setFrame(snColorTimeline* self, int frameIndex, float time, float r, float g, float b, float a);
void snIkConstraintTimeline_setFrame(snIkConstraintTimeline* self, int frameIndex, float time, float mix,
                                     int bendDirection);
void snTransformConstraintTimeline_setFrame(snTransformConstraintTimeline* self, int frameIndex, float time,
                                            float rotateMix, float translateMix, float scaleMix, float shearMix);
// Also for spacing timelines.
void snPathConstraintPositionTimeline_setFrame(snPathConstraintPositionTimeline* self, int frameIndex, float time,
                                               float value);
void snPathConstraintMixTimeline_setFrame(snPathConstraintMixTimeline* self, int frameIndex, float time,
                                          float rotateMix, float translateMix);

struct snAttachmentTimeline {
    snTimeline super;
    int framesCount; // frames
    float* frames;
    int slotIndex;
    const char** attachmentNames; // owned; null empties the slot
};

snAttachmentTimeline* snAttachmentTimeline_create(int framesCount);
void snAttachmentTimeline_setFrame(snAttachmentTimeline* self, int frameIndex, float time, const char* attachmentName);

struct snEventTimeline {
    snTimeline super;
    int framesCount;
    float* frames;
    snEvent** events; // owned
};

snEventTimeline* snEventTimeline_create(int framesCount);
// Owns the event; the frame time becomes the event's time.
void snEventTimeline_setFrame(snEventTimeline* self, int frameIndex, snEvent* event);

struct snDrawOrderTimeline {
    snTimeline super;
    int framesCount;
    float* frames;
    const int** drawOrders; // per frame: slotsCount setup indices, or null for the setup order
    int slotsCount;
};

snDrawOrderTimeline* snDrawOrderTimeline_create(int framesCount, int slotsCount);
// Copies slotsCount indices (or stores null).
void snDrawOrderTimeline_setFrame(snDrawOrderTimeline* self, int frameIndex, float time, const int* drawOrder);

struct snDeformTimeline {
    snCurveTimeline super;
    int framesCount;
    float* frames;
    int frameVerticesCount;
    const float** frameVertices;
    int slotIndex;
    snAttachment* attachment; // the attachment it deforms
};

snDeformTimeline* snDeformTimeline_create(int framesCount, int frameVerticesCount);
// Copies frameVerticesCount floats (or stores null).
void snDeformTimeline_setFrame(snDeformTimeline* self, int frameIndex, float time, const float* vertices);

} // namespace sinew
