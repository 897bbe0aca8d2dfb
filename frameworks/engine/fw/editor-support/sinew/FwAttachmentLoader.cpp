/*
 * Wraps an atlas attachment loader and replaces the renderer object of regions and meshes with
 * drawable vertices. Creation is forwarded to the inner loader, which leaves an atlas region as
 * the renderer object; configuring then reads the page texture from it and stores the vertices in
 * its place. Disposing an attachment deletes those vertices, so configuring must happen once,
 * before any disposal.
 */
#include "FwAttachmentLoader.h"

#include "AttachmentVertices.h"
#include "Extension.h"
#include "MeshAttachment.h"
#include "RegionAttachment.h"

namespace sinew {

namespace {

// Two triangles, 0-1-2 and 2-3-0, cover the quad and share the diagonal between corners 0 and 2.
unsigned short quadIndices[] = {0, 1, 2, 2, 3, 0};

fw::Texture2D* pageTexture(void* rendererObject)
{
    auto* region = static_cast<snAtlasRegion*>(rendererObject);
    return region && region->page ? region->page->rendererObject : nullptr;
}

void dispose(snAttachmentLoader* loader)
{
    auto* self = reinterpret_cast<FwAttachmentLoader*>(loader);
    snAttachmentLoader_dispose(&self->atlasAttachmentLoader->super);
    _spAttachmentLoader_deinit(loader);
}

snAttachment* createAttachment(snAttachmentLoader* loader, snSkin* skin, int type, const char* name, const char* path)
{
    auto* self = reinterpret_cast<FwAttachmentLoader*>(loader);
    snAttachment* attachment =
        snAttachmentLoader_createAttachment(&self->atlasAttachmentLoader->super, skin, type, name, path);
    // The caller holds only the outer loader, so the inner loader's error is passed on to it. A
    // null without an error stays a plain null.
    if (!attachment && self->atlasAttachmentLoader->super.error1) {
        _spAttachmentLoader_setError(loader, self->atlasAttachmentLoader->super.error1,
                                     self->atlasAttachmentLoader->super.error2);
    }
    return attachment;
}

void configureAttachment(snAttachmentLoader* loader, snAttachment* attachment)
{
    attachment->attachmentLoader = loader;
    if (attachment->type == SN_ATTACHMENT_REGION) {
        auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
        auto* vertices = new AttachmentVertices(pageTexture(region->rendererObject), 4, quadIndices, 6);
        vertices->copyUVs(region->uvs);
        // From here on the field no longer holds an atlas region, so the texture had to be looked
        // up first.
        region->rendererObject = vertices;
    } else if (attachment->type == SN_ATTACHMENT_MESH) {
        auto* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        // The length counts x and y separately: 8 floats make 4 vertices.
        auto* vertices = new AttachmentVertices(pageTexture(mesh->rendererObject), mesh->super.worldVerticesLength / 2,
                                                mesh->triangles, mesh->trianglesCount);
        if (mesh->uvs) {
            vertices->copyUVs(mesh->uvs);
        }
        mesh->rendererObject = vertices;
    }
}

void disposeAttachment(snAttachmentLoader*, snAttachment* attachment)
{
    if (attachment->type == SN_ATTACHMENT_REGION) {
        auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
        delete static_cast<AttachmentVertices*>(region->rendererObject);
        // Cleared so that a repeated call deletes null, which does nothing.
        region->rendererObject = nullptr;
    } else if (attachment->type == SN_ATTACHMENT_MESH) {
        auto* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        delete static_cast<AttachmentVertices*>(mesh->rendererObject);
        mesh->rendererObject = nullptr;
    }
}

} // namespace

bool FwAttachmentLoader_madeVertices(const snAttachment* attachment)
{
    // The configure callback is private to this file, so finding it in the vtable identifies the
    // loader's kind without a type tag.
    return attachment && attachment->attachmentLoader && attachment->attachmentLoader->vtable &&
           attachment->attachmentLoader->vtable->configureAttachment == configureAttachment;
}

FwAttachmentLoader* FwAttachmentLoader_create(snAtlas* atlas)
{
    FwAttachmentLoader* self = SN_NEW(FwAttachmentLoader);
    _spAttachmentLoader_init(&self->super, dispose, createAttachment, configureAttachment, disposeAttachment);
    self->atlasAttachmentLoader = snAtlasAttachmentLoader_create(atlas);
    return self;
}

} // namespace sinew
