/*
 * Turns an attachment's local vertices into world positions, either through the slot's one bone or
 * as a weighted sum over several. The presence of a bone list picks the path, and it also decides
 * what the slot's deform means: full replacement positions without weights, offsets per bone
 * influence with them. Both paths add the skeleton's own position, which the bones' world
 * positions do not include.
 */
#include "VertexAttachment.h"

#include "Bone.h"
#include "Extension.h"
#include "Skeleton.h"
#include "Slot.h"

namespace sinew {

void _spVertexAttachment_deinit(snVertexAttachment* self)
{
    _spAttachment_deinit(&self->super);
    SN_FREE(self->bones);
    SN_FREE(self->vertices);
}

void snVertexAttachment_computeWorldVertices(snVertexAttachment* self, snSlot* slot, float* worldVertices)
{
    snVertexAttachment_computeWorldVertices1(self, 0, self->worldVerticesLength, slot, worldVertices, 0);
}

void snVertexAttachment_computeWorldVertices1(snVertexAttachment* self, int start, int count, snSlot* slot,
                                              float* worldVertices, int offset)
{
    snSkeleton* skeleton = slot->bone->skeleton;
    const int deformLength = slot->attachmentVerticesCount;
    const float* deform = slot->attachmentVertices;
    // Bounds the output index, not the source index: start 4, count 6 and offset 2 write floats 2
    // to 7 from vertices 2 to 4. Start and count must be even, as vertices are handled in x, y
    // pairs.
    const int end = offset + count;
    if (!self->bones) {
        // A deform replaces the setup vertices rather than adding to them.
        const float* vertices = deformLength > 0 ? deform : self->vertices;
        const snBone* bone = slot->bone;
        const float x = skeleton->x + bone->worldX;
        const float y = skeleton->y + bone->worldY;
        for (int v = start, w = offset; w < end; v += 2, w += 2) {
            const float vx = vertices[v];
            const float vy = vertices[v + 1];
            worldVertices[w] = vx * bone->a + vy * bone->b + x;
            worldVertices[w + 1] = vx * bone->c + vy * bone->d + y;
        }
        return;
    }
    // Vertices have differing numbers of bones, so the place to start is found by walking the
    // list. With a list beginning 2, p, q, 1, r and a start of 4, v ends at 5 and skip at 3.
    int v = 0;
    int skip = 0;
    for (int i = 0; i < start; i += 2) {
        const int n = self->bones[v];
        v += n + 1;
        skip += n;
    }
    snBone** skeletonBones = skeleton->bones;
    // Three floats per influence in the vertices, two in the deform: a skip of 3 gives b = 9 and f
    // = 6.
    int b = skip * 3;
    int f = skip * 2;
    for (int w = offset; w < end; w += 2) {
        float wx = skeleton->x;
        float wy = skeleton->y;
        int n = self->bones[v++];
        // Turns the bone count into the end index of this vertex's run in the list.
        n += v;
        for (; v < n; ++v, b += 3) {
            const snBone* bone = skeletonBones[self->bones[v]];
            float vx = self->vertices[b];
            float vy = self->vertices[b + 1];
            const float weight = self->vertices[b + 2];
            if (deformLength != 0) {
                vx += deform[f];
                vy += deform[f + 1];
                f += 2;
            }
            // Weights are used as they are, without being normalised, so they should add up to 1
            // for each vertex.
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        worldVertices[w] = wx;
        worldVertices[w + 1] = wy;
    }
}

} // namespace sinew
