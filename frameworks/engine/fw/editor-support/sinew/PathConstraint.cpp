/*
 * Places a chain of bones along a path and turns them to follow it. apply first fills spaces with
 * the gaps between successive bones, then computeWorldPositions turns the constraint's position
 * and those gaps into points on the path, and apply blends the bones toward the points by the two
 * mixes. Points come either from curve lengths stored with the path or, for constant speed, from
 * lengths measured on the curves in world space. The scratch arrays live in the constraint and are
 * overwritten by the next call, so one constraint cannot serve two calls at once.
 */
#include "PathConstraint.h"

#include <cmath>

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

namespace {

constexpr float kDegRad = 0.017453292f;
constexpr int kNone = -1;
constexpr int kBefore = -2;
constexpr int kAfter = -3;

// A scratch array of exactly `length` floats, reallocated only when the
// length changes; null when memory ran out.
float* ensure(int& count, float*& array, int length)
{
    if (count != length || !array) {
        SN_FREE(array);
        // At least one float is requested, so a null result means failure and not a length of 0.
        array = SN_CALLOC(float, length > 0 ? length : 1);
        // A count of 0 after a failure keeps the pair consistent, and the next call tries again.
        count = array ? length : 0;
    }
    return array;
}

// Extends the path backward in a straight line from its first point, temp[i], using the direction
// to the handle after it. p is negative here: with the point at 10, 0, the handle at 20, 0 and p
// at -5, the result is 5, 0.
void addBeforePosition(float p, const float* temp, int i, float* out, int o)
{
    const float x1 = temp[i];
    const float y1 = temp[i + 1];
    const float r = std::atan2(temp[i + 3] - y1, temp[i + 2] - x1);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// Extends the path forward from its last point, temp[i + 2], along the line from the handle before
// it. p is the distance past the end: handle 80, 0, end 100, 0 and p of 5 give 105, 0.
void addAfterPosition(float p, const float* temp, int i, float* out, int o)
{
    const float x1 = temp[i + 2];
    const float y1 = temp[i + 3];
    const float r = std::atan2(y1 - temp[i + 1], x1 - temp[i]);
    out[o] = x1 + p * std::cos(r);
    out[o + 1] = y1 + p * std::sin(r);
    out[o + 2] = r;
}

// Evaluates the cubic at parameter p with the Bernstein weights; at 0.5 they are 0.125, 0.375,
// 0.375 and 0.125. Without tangents the rotation slot of the triple is left unwritten and may hold
// an old value.
void addCurvePosition(float p, const float* curve, float* out, int o, bool tangents)
{
    const float x1 = curve[0], y1 = curve[1], cx1 = curve[2], cy1 = curve[3];
    const float cx2 = curve[4], cy2 = curve[5], x2 = curve[6], y2 = curve[7];
    // At exactly 0 the curve point and the quadratic point below would coincide, leaving atan2 no
    // direction to measure.
    if (p == 0) {
        p = 0.0001f;
    }
    const float tt = p * p;
    const float ttt = tt * p;
    const float u = 1 - p;
    const float uu = u * u;
    const float uuu = uu * u;
    const float ut = u * p;
    const float ut3 = ut * 3;
    const float uut3 = u * ut3;
    const float utt3 = ut3 * p;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt;
    const float y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[o] = x;
    out[o + 1] = y;
    if (tangents) {
        // The quadratic through the first three control points, taken at the same p, lies on the
        // tangent line behind the curve point, so the line between the two gives the direction.
        out[o + 2] = std::atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}

// Whether the path's data holds what following it reads.
// The forward differences that walk one cubic curve (four points, eight
// values) in equal parameter steps; the scales belong to the step count.
struct CurveSteps {
    // For n steps the scales are 3/n² for tmpScale, 6/n³ for dddScale and 3/n for dScale. Four
    // steps give 0.1875, 0.09375 and 0.75; ten give 0.03, 0.006 and 0.3. A set mixed from two step
    // counts would walk off the curve.
    CurveSteps(const float* points, float tmpScale, float dddScale, float dScale)
    {
        const float x1 = points[0], y1 = points[1], cx1 = points[2], cy1 = points[3];
        const float cx2 = points[4], cy2 = points[5], x2 = points[6], y2 = points[7];
        const float tmpx = (x1 - cx1 * 2 + cx2) * tmpScale;
        const float tmpy = (y1 - cy1 * 2 + cy2) * tmpScale;
        dddfx = ((cx1 - cx2) * 3 - x1 + x2) * dddScale;
        dddfy = ((cy1 - cy2) * 3 - y1 + y2) * dddScale;
        ddfx = tmpx * 2 + dddfx;
        ddfy = tmpy * 2 + dddfy;
        dfx = (cx1 - x1) * dScale + tmpx + dddfx * 0.16666667f;
        dfy = (cy1 - y1) * dScale + tmpy + dddfy * 0.16666667f;
    }
    // The length of the current step.
    float length() const { return std::sqrt(dfx * dfx + dfy * dfy); }
    // On to the next step.
    void next()
    {
        // The first difference must take the second before the second takes the third, or each
        // step would use the values of the one after it.
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
    }

    float dfx, dfy, ddfx, ddfy, dddfx, dddfy;
};

// A position and spacings given as parts of the path made lengths along it.
void toPathLengths(float* position, float* spaces, int spacesCount, float pathLength, bool percentPosition,
                   bool percentSpacing)
{
    if (percentPosition) {
        *position *= pathLength;
    }
    if (percentSpacing) {
        // Scales the array in place, so the gaps must be filled afresh before each run, as apply
        // does.
        for (int i = 0; i < spacesCount; ++i) {
            spaces[i] *= pathLength;
        }
    }
}

// A distance along a closed path brought within its one lap.
float wrapAround(float p, float pathLength)
{
    // fmod keeps the sign of p: on a path 100 long, 250 becomes 50, while -30 stays -30 and needs
    // the lap added to become 70.
    p = std::fmod(p, pathLength);
    return p < 0 ? p + pathLength : p;
}

// Moves `*position` on by `space`: the distance it reaches, brought within
// the one lap of a closed path.
float stepAlong(float* position, float space, bool closed, float pathLength)
{
    *position += space;
    // Only the returned value is wrapped; *position keeps the unwrapped running total for the next
    // step.
    return closed ? wrapAround(*position, pathLength) : *position;
}

// The curve a distance falls on, moved on from `*curve` (distances only grow
// between calls) but never past `lastCurve`, given the running lengths at
// each curve's end; the distance's fraction of that curve.
float curveFraction(float p, const float* lengths, int lastCurve, int* curve)
{
    // A distance equal to a curve's end stays on that curve with fraction 1. With ends at 100 and
    // 250, a distance of 175 moves to curve 1 and yields (175 - 100) / 150 = 0.5.
    for (; *curve < lastCurve && p > lengths[*curve]; ++*curve) {
    }
    const float length = lengths[*curve];
    if (*curve == 0) {
        return p / length;
    }
    const float prev = lengths[*curve - 1];
    return (p - prev) / (length - prev);
}

// Guards the reads in computeWorldPositions, which runs it before touching the path's data.
bool followable(const snPathAttachment* path)
{
    const int length = path->super.worldVerticesLength;
    // One open curve needs six points, 12 floats, because the outer handles at both ends are
    // stored too. A closed path can make a curve from three points, 6 floats, since it ends on its
    // own first point.
    if (length < (path->closed ? 6 : 12) || length % 2 != 0) {
        return false;
    }
    if (!path->super.bones && path->super.verticesCount < length) {
        return false;
    }
    if (!path->constantSpeed) {
        // This is the index of the last curve, not the number of curves: 18 floats give 1 for an
        // open path and 2 for a closed one. The stored lengths must reach that index.
        const int curveCount = length / 6 - (path->closed ? 1 : 2);
        return path->lengths && path->lengthsLength > curveCount;
    }
    return true;
}

} // namespace

// Finds the bones and the target by name in the given skeleton, so its bones and slots must exist
// already. The bones and the definition are only referred to, not owned.
snPathConstraint* snPathConstraint_create(snPathConstraintData* data, const snSkeleton* skeleton)
{
    snPathConstraint* self = SN_NEW(snPathConstraint);
    self->data = data;
    self->bones = SN_CALLOC(snBone*, data->bonesCount);
    bool complete = true;
    for (int i = 0; i < data->bonesCount; ++i) {
        self->bones[i] = data->bones[i] ? snSkeleton_findBone(skeleton, data->bones[i]->name) : nullptr;
        complete = complete && self->bones[i];
    }
    // One missing bone turns the whole constraint off, because apply returns at a count of 0 and
    // so never reads a null entry.
    self->bonesCount = complete ? data->bonesCount : 0;
    self->target = data->target ? snSkeleton_findSlot(skeleton, data->target->name) : nullptr;
    self->position = data->position;
    self->spacing = data->spacing;
    self->rotateMix = data->rotateMix;
    self->translateMix = data->translateMix;
    return self;
}

// Frees the arrays but not the bones in them, which the skeleton disposes of itself.
void snPathConstraint_dispose(snPathConstraint* self)
{
    SN_FREE(self->bones);
    SN_FREE(self->spaces);
    SN_FREE(self->positions);
    SN_FREE(self->world);
    SN_FREE(self->curves);
    SN_FREE(self->lengths);
    SN_FREE(self);
}

void snPathConstraint_apply(snPathConstraint* self)
{
    const float rotateMix = self->rotateMix;
    const float translateMix = self->translateMix;
    if ((rotateMix <= 0 && translateMix <= 0) || !self->target || self->bonesCount == 0) {
        return;
    }
    snAttachment* attachment = self->target->attachment;
    if (!attachment || attachment->type != SN_ATTACHMENT_PATH) {
        return;
    }
    snPathAttachment* path = reinterpret_cast<snPathAttachment*>(attachment);
    const snPathConstraintData* data = self->data;
    const bool tangents = data->rotateMode == SN_ROTATE_MODE_TANGENT;
    const bool scale = data->rotateMode == SN_ROTATE_MODE_CHAIN_SCALE;
    const bool lengthSpacing = data->spacingMode == SN_SPACING_MODE_LENGTH;
    const int boneCount = self->bonesCount;
    // A chain bone is aimed at the point after its own, so n bones need n + 1 points; tangent mode
    // reads the rotation stored with the bone's own point.
    const int spacesCount = tangents ? boneCount : boneCount + 1;
    float* spaces = ensure(self->spacesCount, self->spaces, spacesCount);
    float* lengths = scale ? ensure(self->lengthsCount, self->lengths, boneCount) : nullptr;
    if (!spaces || (scale && !lengths)) {
        return;
    }
    const float spacing = self->spacing;
    spaces[0] = 0;
    if (scale || lengthSpacing) {
        for (int i = 0; i < spacesCount - 1;) {
            const snBone* bone = self->bones[i];
            const float boneLength = bone->data->length;
            // Column a, c is the bone's x axis in world space, so this measures the length after
            // scaling: a length of 50 with a = 0 and c = 2 counts as 100.
            const float x = boneLength * bone->a;
            const float y = boneLength * bone->c;
            const float length = std::sqrt(x * x + y * y);
            if (scale) {
                lengths[i] = length;
            }
            ++i;
            // The gap after bone i is stored at i + 1. In length mode a strongly negative spacing
            // stops at 0 and does not send the next bone backward.
            spaces[i] = lengthSpacing ? std::fmax(0.0f, length + spacing) : spacing;
        }
    } else {
        for (int i = 1; i < spacesCount; ++i) {
            spaces[i] = spacing;
        }
    }

    const float* positions = snPathConstraint_computeWorldPositions(self, path, spacesCount, tangents,
                                                                    data->positionMode == SN_POSITION_MODE_PERCENT,
                                                                    data->spacingMode == SN_SPACING_MODE_PERCENT);
    if (!positions) {
        return;
    }
    const snSkeleton* skeleton = self->target->bone->skeleton;
    const float skeletonX = skeleton->x;
    const float skeletonY = skeleton->y;
    float boneX = positions[0];
    float boneY = positions[1];
    const float offsetRotation = data->offsetRotation;
    const bool tip = data->rotateMode == SN_ROTATE_MODE_CHAIN_SCALE && offsetRotation == 0;
    for (int i = 0, p = 3; i < boneCount; ++i, p += 3) {
        snBone* bone = self->bones[i];
        // Path points include the skeleton's own offset while worldX does not, so it is taken off
        // first. With the point at 130, the skeleton at 100, worldX at 10 and a mix of 0.5, worldX
        // becomes 20.
        bone->worldX += (boneX - skeletonX - bone->worldX) * translateMix;
        bone->worldY += (boneY - skeletonY - bone->worldY) * translateMix;
        const float x = positions[p];
        const float y = positions[p + 1];
        const float dx = x - boneX;
        const float dy = y - boneY;
        // Stretches the x axis so that the bone spans the gap to the next point. A gap of 60 over
        // a length of 50 at mix 0.5 scales by 1.1; a bone of length 0 is skipped to avoid dividing
        // by it.
        if (scale && lengths[i] != 0) {
            const float s = (std::sqrt(dx * dx + dy * dy) / lengths[i] - 1) * rotateMix + 1;
            bone->a *= s;
            bone->c *= s;
        }
        boneX = x;
        boneY = y;
        if (rotateMix > 0) {
            const float a = bone->a;
            const float c = bone->c;
            float r = 0;
            if (tangents) {
                // p already points at the next triple, so p - 1 is the rotation in this bone's own
                // triple.
                r = positions[p - 1];
            } else if (spaces[i + 1] == 0) {
                // With no gap the two points coincide and atan2 has no direction, so the path's
                // tangent stored with the next point is used.
                r = positions[p + 2];
            } else {
                r = std::atan2(dy, dx);
            }
            // r becomes the turn still needed: the wanted angle plus the offset, less the angle
            // the bone has now.
            r -= std::atan2(c, a) - offsetRotation * kDegRad;
            if (tip) {
                const float length = bone->data->length;
                // Moves the next bone's start from the path point toward where this bone's tip
                // lands after the turn. At mix 1 it is exactly the tip, so the chain stays joined;
                // a and c were read after the scaling above and so include it.
                boneX += (length * (std::cos(r) * a - std::sin(r) * c) - dx) * rotateMix;
                boneY += (length * (std::sin(r) * a + std::cos(r) * c) - dy) * rotateMix;
            }
            snBone_rotateWorld(bone, r, rotateMix);
        }
    }
}

// Expects self->spaces to hold spacesCount gaps already. The result is the constraint's own
// scratch array, so the caller must not free it and must read it before the next call.
float* snPathConstraint_computeWorldPositions(snPathConstraint* self, snPathAttachment* path, int spacesCount,
                                              int tangents, int percentPosition, int percentSpacing)
{
    if (!followable(path) || !self->target) {
        return nullptr;
    }
    snSlot* target = self->target;
    float position = self->position;
    float* spaces = self->spaces;
    // The two extra floats let apply read the point after the last bone in tangent mode, where no
    // triple exists for it.
    float* out = ensure(self->positionsCount, self->positions, spacesCount * 3 + 2);
    if (!out) {
        return nullptr;
    }
    const bool closed = path->closed != 0;
    int verticesLength = path->super.worldVerticesLength;
    int curveCount = verticesLength / 6;
    int prevCurve = kNone;

    if (!path->constantSpeed) {
        const float* lengths = path->lengths;
        // From here curveCount is the index of the last curve, whose stored length is the length
        // of the whole path.
        curveCount -= closed ? 1 : 2;
        const float pathLength = lengths[curveCount];
        toPathLengths(&position, spaces, spacesCount, pathLength, percentPosition, percentSpacing);
        float* world = ensure(self->worldCount, self->world, 8);
        if (!world) {
            return nullptr;
        }
        for (int i = 0, o = 0, curve = 0; i < spacesCount; ++i, o += 3) {
            const float space = spaces[i];
            float p = stepAlong(&position, space, closed, pathLength);
            if (closed) {
                // A wrapped distance can be smaller than the one before it, so the search starts
                // again at the first curve.
                curve = 0;
            } else if (p < 0) {
                // The marker records that world holds the path's start, so further points before
                // it need no reload, and entering curve 0 later still forces one.
                if (prevCurve != kBefore) {
                    prevCurve = kBefore;
                    snPathAttachment_computeWorldVertices1(path, target, 2, 4, world, 0);
                }
                addBeforePosition(p, world, 0, out, o);
                continue;
            } else if (p > pathLength) {
                if (prevCurve != kAfter) {
                    prevCurve = kAfter;
                    snPathAttachment_computeWorldVertices1(path, target, verticesLength - 6, 4, world, 0);
                }
                addAfterPosition(p - pathLength, world, 0, out, o);
                continue;
            }
            // Open paths carry on from the last curve: positions only grow.
            p = curveFraction(p, lengths, curveCount, &curve);
            if (curve != prevCurve) {
                prevCurve = curve;
                // The closing curve takes its first two points from the end of the data and the
                // other two from its start. With 18 floats it covers 14 to 17 and then 0 to 3.
                if (closed && curve == curveCount) {
                    snPathAttachment_computeWorldVertices1(path, target, verticesLength - 4, 4, world, 0);
                    snPathAttachment_computeWorldVertices1(path, target, 0, 4, world, 4);
                } else {
                    snPathAttachment_computeWorldVertices1(path, target, curve * 6 + 2, 8, world, 0);
                }
            }
            // A zero gap asks for the tangent even in chain mode, because apply falls back on it
            // there.
            addCurvePosition(p, world, out, o, tangents || (i > 0 && space == 0));
        }
        return out;
    }

    // Constant speed: measure the whole path, then each visited curve.
    float* world = nullptr;
    if (closed) {
        verticesLength += 2;
        world = ensure(self->worldCount, self->world, verticesLength);
        if (!world) {
            return nullptr;
        }
        // Leaves out the handle before the first point, then puts it at the end, where it leads
        // back into the copy of the first point. 18 floats become 20, which is three curves of 6
        // plus the final point.
        snPathAttachment_computeWorldVertices1(path, target, 2, verticesLength - 4, world, 0);
        snPathAttachment_computeWorldVertices1(path, target, 0, 2, world, verticesLength - 4);
        world[verticesLength - 2] = world[0];
        world[verticesLength - 1] = world[1];
    } else {
        // Drops the outer handles at both ends. 18 floats become 14, which is two curves of 6 plus
        // the final point.
        --curveCount;
        verticesLength -= 4;
        world = ensure(self->worldCount, self->world, verticesLength);
        if (!world) {
            return nullptr;
        }
        snPathAttachment_computeWorldVertices1(path, target, 2, verticesLength, world, 0);
    }

    float* curves = ensure(self->curvesCount, self->curves, curveCount);
    if (!curves) {
        return nullptr;
    }
    float pathLength = 0;
    for (int i = 0; i < curveCount; ++i) {
        // Four straight steps approximate the length of each curve, and curves[i] keeps the
        // running total at its end.
        CurveSteps steps(world + i * 6, 0.1875f, 0.09375f, 0.75f);
        pathLength += steps.length();
        for (int k = 1; k < 4; ++k) {
            steps.next();
            pathLength += steps.length();
        }
        curves[i] = pathLength;
    }
    toPathLengths(&position, spaces, spacesCount, pathLength, percentPosition, percentSpacing);

    float* segments = self->segments;
    float curveLength = 0;
    for (int i = 0, o = 0, curve = 0, segment = 0; i < spacesCount; ++i, o += 3) {
        const float space = spaces[i];
        float p = stepAlong(&position, space, closed, pathLength);
        if (closed) {
            curve = 0;
        } else if (p < 0) {
            addBeforePosition(p, world, 0, out, o);
            continue;
        } else if (p > pathLength) {
            addAfterPosition(p - pathLength, world, verticesLength - 4, out, o);
            continue;
        }
        // curveCount is the number of curves in this branch, hence the - 1.
        p = curveFraction(p, curves, curveCount - 1, &curve);
        const float* points = world + curve * 6;
        if (curve != prevCurve) {
            prevCurve = curve;
            // Ten finer steps are measured only when the curve changes; their running lengths map
            // a distance on it to a parameter.
            CurveSteps steps(points, 0.03f, 0.006f, 0.3f);
            curveLength = steps.length();
            segments[0] = curveLength;
            for (int k = 1; k < 10; ++k) {
                steps.next();
                curveLength += steps.length();
                segments[k] = curveLength;
            }
            segment = 0;
        }
        // Turns the fraction into a length as the ten steps measure it, since the four-step total
        // differs slightly.
        p *= curveLength;
        for (; segment < 9 && p > segments[segment]; ++segment) {
        }
        if (segment == 0) {
            p /= segments[0];
        } else {
            const float prev = segments[segment - 1];
            // Interpolates within the step. With step ends at 12 and 20, a length of 16 gives 1 +
            // 4 / 8 = 1.5, which the factor 0.1 below turns into parameter 0.15.
            p = static_cast<float>(segment) + (p - prev) / (segments[segment] - prev);
        }
        addCurvePosition(p * 0.1f, points, out, o, tangents || (i > 0 && space == 0));
    }
    return out;
}

} // namespace sinew
