// The texture atlas: its text, region coordinates, page textures and their
// parameters, the attachment loader over it and whole-file reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AtlasTestSupport.h"
#include "LogCapture.h"
#include "SkeletonBuilder.h"
#include "editor-support/sinew/AtlasAttachmentLoader.h"
#include "editor-support/sinew/AtlasGlue.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"

namespace sinew_atlas_test {

namespace {

using namespace sinew;
using sinew::test::Atlas;
using sinew::test::pageText;
using sinew::test::regionText;

class SinewAtlas : public sinew::test::AtlasTestBase<fw::test::TextureTest> {
protected:
    // The returned handle owns the atlas and disposes of it when it goes out of scope. Without a
    // directory, page names are resolved in the test's own folder.
    Atlas read(const std::string& text, const std::string& directory = "")
    {
        const std::string folder = directory.empty() ? dir : directory;
        return Atlas(snAtlas_create(text.data(), static_cast<int>(text.size()), folder.c_str(), nullptr));
    }
};

TEST_F(SinewAtlas, ReadsPagesAndRegionsInFileOrderWithCoordinatesFromTheTextureSize)
{
    pageImage("one.png", 100, 50);
    pageImage("two.png", 64, 64);
    // The size line says 200 x 200; the texture's own size governs.
    const std::string text =
        pageText("one.png", "size: 200,200") +
        regionText("head", "false", "10, 5", "20, 10", "  split: 1, 2, 3, 4\n  pad: 5, 6, 7, 8\n") +
        regionText("arm", "false", "0, 0", "4, 4") + "\n" + pageText("two.png") +
        regionText("leg", "true", "32, 0", "8, 16");
    Atlas atlas = read(text);
    ASSERT_NE(atlas, nullptr);
    snAtlasPage* one = atlas->pages;
    ASSERT_NE(one, nullptr);
    ASSERT_NE(one->next, nullptr);
    EXPECT_STREQ(one->name, "one.png");
    // The width is the image's 100, not the 200 of the size line. The coordinates below rest on it
    // too.
    EXPECT_EQ(one->width, 100);
    EXPECT_EQ(one->height, 50);
    EXPECT_EQ(one->format, SN_ATLAS_RGBA8888);
    EXPECT_NE(one->rendererObject, nullptr);
    EXPECT_EQ(one->atlas, atlas.get());

    snAtlasRegion* head = atlas->regions;
    EXPECT_STREQ(head->name, "head");
    EXPECT_EQ(head->page, one);
    // Position 10, 5 on a 100 x 50 image gives 0.1 and 0.1. Adding the size of 20 x 10 gives 30 /
    // 100 and 15 / 50, both 0.3.
    EXPECT_FLOAT_EQ(head->u, 0.1f);
    EXPECT_FLOAT_EQ(head->v, 0.1f);
    EXPECT_FLOAT_EQ(head->u2, 0.3f);
    EXPECT_FLOAT_EQ(head->v2, 0.3f);
    // The original size, offsets and index are not among the arguments above. They are the values
    // `regionText` writes by itself.
    EXPECT_EQ(head->originalWidth, 12);
    EXPECT_EQ(head->originalHeight, 22);
    EXPECT_EQ(head->offsetX, 1);
    EXPECT_EQ(head->offsetY, 2);
    EXPECT_EQ(head->index, -1);
    ASSERT_NE(head->splits, nullptr);
    ASSERT_NE(head->pads, nullptr);
    EXPECT_EQ(head->splits[3], 4);
    EXPECT_EQ(head->pads[0], 5);

    snAtlasRegion* leg = snAtlas_findRegion(atlas.get(), "leg");
    ASSERT_NE(leg, nullptr);
    // The empty line after arm closes the first page, so leg belongs to the page named after it.
    EXPECT_EQ(leg->page, one->next);
    EXPECT_EQ(leg->rotate, 1);
    EXPECT_EQ(snAtlas_findRegion(atlas.get(), "nobody"), nullptr);
}

TEST_F(SinewAtlas, RegionEdgeCases)
{
    pageImage("page.png", 100, 100);
    struct Case {
        const char* what;
        std::string regions;
        float u, v, u2, v2;
        bool splits, pads;
        int width;
    };
    // All rows use a 100 x 100 image. The rotated 10 x 20 region covers 20 across and 10 down,
    // hence 0.2 and 0.1, while its width stays 10. The huge row is held at 2147483647: divided by
    // 100 that is u, and position plus size, 4294967294, gives u2. That sum does not fit an int,
    // so it must not be formed in one.
    const Case cases[] = {
        {"rotated 10 x 20 swaps the extent", regionText("r", "true", "0, 0", "10, 20"), 0, 0, 0.2f, 0.1f, false, false,
         10},
        {"splits without pads", regionText("r", "false", "0, 0", "10, 20", "  split: 1, 1, 1, 1\n"), 0, 0, 0.1f, 0.2f,
         true, false, 10},
        {"of two of one name the first is found",
         regionText("r", "false", "50, 50", "10, 10") + regionText("r", "false", "0, 0", "20, 20"), 0.5f, 0.5f, 0.6f,
         0.6f, false, false, 10},
        {"any first letters of true count", regionText("r", "tr", "0, 0", "10, 20"), 0, 0, 0.2f, 0.1f, false, false,
         10},
        {"trailing empty lines end cleanly", regionText("r", "false", "0, 0", "10, 20") + "\n\n\n", 0, 0, 0.1f, 0.2f,
         false, false, 10},
        {"carriage returns vanish",
         "r\r\n rotate: false\r\n xy: 0, 0\r\n size: 10, 20\r\n orig: 1, 1\r\n "
         "offset: 0, 0\r\n index: 3\r\n",
         0, 0, 0.1f, 0.2f, false, false, 10},
        {"huge values saturate and stay finite in the sums",
         regionText("r", "false", "99999999999999999999, 0", "99999999999999999999, 20"), 21474836.47f, 0, 42949672.94f,
         0.2f, false, false, 2147483647},
    };
    for (const Case& c : cases) {
        Atlas atlas = read(pageText("page.png") + c.regions);
        ASSERT_NE(atlas, nullptr) << c.what;
        // Every row names its region "r", so the lookup also settles which of two equal names
        // wins.
        snAtlasRegion* r = snAtlas_findRegion(atlas.get(), "r");
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_FLOAT_EQ(r->u, c.u) << c.what;
        EXPECT_FLOAT_EQ(r->v, c.v) << c.what;
        EXPECT_FLOAT_EQ(r->u2, c.u2) << c.what;
        EXPECT_FLOAT_EQ(r->v2, c.v2) << c.what;
        EXPECT_EQ(r->splits != nullptr, c.splits) << c.what;
        EXPECT_EQ(r->pads != nullptr, c.pads) << c.what;
        EXPECT_EQ(r->width, c.width) << c.what;
    }
}

TEST_F(SinewAtlas, PageLinesGiveFormatFiltersAndWraps)
{
    pageImage("page.png", 8, 8);
    // The first numbers are what the page records from the text, the GL values what its texture
    // ends up with. They differ where the text asks for mipmaps.
    struct Case {
        std::string page;
        int format, minFilter, magFilter, uWrap, vWrap;
        GLint glMin, glMag, glWrapS, glWrapT;
    };
    // An unknown filter such as Bogus is recorded as 0 and leaves the read intact. The repeat
    // value must match exactly: "xy" repeats both ways, while "yx" is not recognised and clamps
    // both.
    const Case cases[] = {
        // No size line: the format line is known by its single item.
        {pageText("page.png", ""), 7, 2, 2, 1, 1, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {pageText("page.png", "size: 8, 8", "Linear,Linear", "x"), 7, 2, 2, 2, 1, GL_LINEAR, GL_LINEAR, GL_REPEAT,
         GL_CLAMP_TO_EDGE},
        {pageText("page.png", "size: 8, 8", "Nearest,Nearest", "y"), 7, 1, 1, 1, 2, GL_NEAREST, GL_NEAREST,
         GL_CLAMP_TO_EDGE, GL_REPEAT},
        {pageText("page.png", "size: 8, 8", "Linear,Linear", "xy"), 7, 2, 2, 2, 2, GL_LINEAR, GL_LINEAR, GL_REPEAT,
         GL_REPEAT},
        {pageText("page.png", "size: 8, 8", "Linear,Linear", "yx"), 7, 2, 2, 1, 1, GL_LINEAR, GL_LINEAR,
         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        // A prefix takes the last name it begins: MipMap is MipMapLinearLinear.
        // Magnification never gets a mipmap filter, which GL refuses there.
        // The page image has no mipmap levels, so the texture reads level 0
        // with the filter of the same kind rather than draw black.
        {pageText("page.png", "size: 8, 8", "MipMap,MipMap"), 7, 7, 7, 1, 1, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
         GL_CLAMP_TO_EDGE},
        {pageText("page.png", "size: 8, 8", "MipMapNearestLinear,MipMapNearestNearest"), 7, 6, 4, 1, 1, GL_NEAREST,
         GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {pageText("page.png", "size: 8, 8", "MipMapLinearNearest,Bogus"), 7, 5, 0, 1, 1, GL_LINEAR, GL_LINEAR,
         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {"page.png\nformat: RGB565\nfilter: Nearest,Linear\nrepeat: none\n", 4, 1, 2, 1, 1, GL_NEAREST, GL_LINEAR,
         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        // The empty format matches every name: the last, RGBA8888.
        {"page.png\nformat:\nfilter: Linear,Linear\nrepeat: none\n", 7, 2, 2, 1, 1, GL_LINEAR, GL_LINEAR,
         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        Atlas atlas = read(c.page);
        ASSERT_NE(atlas, nullptr) << c.page;
        const snAtlasPage* page = atlas->pages;
        EXPECT_EQ(page->format, c.format) << c.page;
        // The page keeps the filter that was asked for, even where the texture had to be given a
        // plainer one.
        EXPECT_EQ(page->minFilter, c.minFilter) << c.page;
        EXPECT_EQ(page->magFilter, c.magFilter) << c.page;
        EXPECT_EQ(page->uWrap, c.uWrap) << c.page;
        EXPECT_EQ(page->vWrap, c.vWrap) << c.page;
        // Read back from GL while this row's atlas is still alive, so it shows the parameters this
        // read set.
        EXPECT_EQ(textureParameter(page->rendererObject, GL_TEXTURE_MIN_FILTER), c.glMin) << c.page;
        EXPECT_EQ(textureParameter(page->rendererObject, GL_TEXTURE_MAG_FILTER), c.glMag) << c.page;
        EXPECT_EQ(textureParameter(page->rendererObject, GL_TEXTURE_WRAP_S), c.glWrapS) << c.page;
        EXPECT_EQ(textureParameter(page->rendererObject, GL_TEXTURE_WRAP_T), c.glWrapT) << c.page;
    }
}

TEST_F(SinewAtlas, MalformedTextOrAMissingPageImageFailsTheWholeReadAndKeepsNothing)
{
    pageImage("page.png", 8, 8);
    const std::string page = pageText("page.png");
    // The rows that begin with `page` have a complete page before the fault, so there is something
    // to undo. The missing.png row even has a finished region, yet the first page is not kept by
    // itself.
    const std::string cases[] = {
        "page.png\nformat RGBA8888\nfilter: Linear,Linear\nrepeat: none\n",    // format without colon
        "page.png\nformat: RGBA8888\nfilter Linear\nrepeat: none\n",           // filter without colon
        "page.png\nformat: RGBA8888\nfilter: Linear,Linear\n",                 // text ends before repeat
        page + "r\n  rotate false\n",                                          // rotate without colon
        page + "r\n  rotate: false\n  xy: 1, 2, 3\n  size: 1, 1\n",            // three-item position
        page + "r\n  rotate: false\n  xy: 1, 2\n  size: 1\n",                  // one-item size
        page + "r\n  rotate: false\n  xy: 1, 2\n  size: 1, 1\n  orig: 1, 1\n", // ends before the offsets
        page + regionText("r", "false", "0, 0", "1, 1") + "\nmissing.png\nformat: A\nfilter: L,L\nrepeat: none\n",
        "broken.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n", // undecodable image
    };
    file("broken.png", {1, 2, 3});
    // Loading the image beforehand gives a fixed count to compare with, and a texture that is
    // there whether or not a read takes it up.
    fw::Texture2D* texture = cacheDirector.textureCache->addImage(dir + "/page.png");
    const unsigned int references = texture->getReferenceCount();
    for (const std::string& text : cases) {
        EXPECT_EQ(read(text), nullptr) << text;
        // A page made before the failure gave its texture back.
        EXPECT_EQ(texture->getReferenceCount(), references) << text;
    }
}

TEST_F(SinewAtlas, PageImagesAreLookedForBesideTheAtlasFile)
{
    std::filesystem::create_directories(dir + "/skeletons");
    // The same image name in two folders with different widths: 16 or 32 tells which folder was
    // searched.
    pageImage("skeletons/a.png", 16, 16);
    pageImage("a.png", 32, 32);
    const std::string text = pageText("a.png");
    file("skeletons/hero.atlas", fw::test::Bytes(text.begin(), text.end()));
    file("hero.atlas", fw::test::Bytes(text.begin(), text.end()));
    const struct {
        std::string path;
        int width;
    } cases[] = {
        {"skeletons/hero.atlas", 16},
        {"hero.atlas", 32},
        {dir + "/skeletons/hero.atlas", 16},
        // A backslash separates too: here the file's own name holds one.
        {"skeletons\\hero.atlas", 16},
    };
    // Here the backslash is part of a file name in the test's own folder. The directory is still
    // cut at it, so the page is looked for under skeletons and has width 16.
    file("skeletons\\hero.atlas", fw::test::Bytes(text.begin(), text.end()));
    for (const auto& c : cases) {
        Atlas atlas(snAtlas_createFromFile(c.path.c_str(), nullptr));
        ASSERT_NE(atlas, nullptr) << c.path;
        EXPECT_EQ(atlas->pages->width, c.width) << c.path;
    }
    EXPECT_EQ(snAtlas_createFromFile("nowhere.atlas", nullptr), nullptr);
    // A file that exists but holds nothing gives null, like a missing one.
    file("empty.atlas", {});
    EXPECT_EQ(snAtlas_createFromFile("empty.atlas", nullptr), nullptr);
}

TEST_F(SinewAtlas, ReadFileAddsAZeroByteAndLeavesTheLengthAloneOnFailure)
{
    file("three.bin", {'a', 0, 'c'});
    // A value no file length can have, so any write to it on failure would show.
    int length = -7;
    EXPECT_EQ(_spUtil_readFile("nowhere.bin", &length), nullptr);
    EXPECT_EQ(length, -7);
    char* bytes = _spUtil_readFile("three.bin", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 3);
    // Compared with an explicit length of 4, because a plain C string would stop at the zero in
    // the middle. The fourth byte is the added one, which the reported length of 3 leaves out.
    EXPECT_EQ(std::string(bytes, 4), std::string("a\0c\0", 4));
    // The buffer belongs to the caller and goes back through the runtime's own release function.
    _free(bytes);
}

TEST_F(SinewAtlas, AttachmentLoaderTakesRegionsByPathAndReportsWhatItCannotMake)
{
    pageImage("page.png", 100, 100);
    Atlas atlas = read(pageText("page.png") + regionText("img/head", "true", "10, 20", "30, 40"));
    ASSERT_NE(atlas, nullptr);
    snAtlasRegion* head = atlas->regions;
    snAtlasAttachmentLoader* loader = snAtlasAttachmentLoader_create(atlas.get());
    // The calls take the general loader, which is embedded in the atlas loader. The attachment
    // casts below go the other way and need the general part to lie first in the structure.
    snAttachmentLoader* base = &loader->super;

    snAttachment* attachment =
        snAttachmentLoader_createAttachment(base, nullptr, SN_ATTACHMENT_REGION, "head", "img/head");
    ASSERT_NE(attachment, nullptr);
    auto* region = reinterpret_cast<snRegionAttachment*>(attachment);
    // The attachment keeps its own name; the path serves only to find the region.
    EXPECT_STREQ(attachment->name, "head");
    EXPECT_EQ(region->rendererObject, head);
    // The region is rotated, yet its width and height come over unswapped. Only the texture
    // coordinates take the turn into account.
    EXPECT_EQ(region->regionWidth, 30);
    EXPECT_EQ(region->regionHeight, 40);
    EXPECT_EQ(region->regionOriginalWidth, 12);
    EXPECT_EQ(region->regionOffsetY, 2);
    snAttachment_dispose(attachment);

    for (int type : {SN_ATTACHMENT_MESH, SN_ATTACHMENT_LINKED_MESH}) {
        attachment = snAttachmentLoader_createAttachment(base, nullptr, type, "m", "img/head");
        ASSERT_NE(attachment, nullptr);
        auto* mesh = reinterpret_cast<snMeshAttachment*>(attachment);
        // A linked mesh is created as an ordinary mesh, so its type must not be expected to match
        // the one asked for.
        EXPECT_EQ(attachment->type, SN_ATTACHMENT_MESH);
        EXPECT_EQ(mesh->rendererObject, head);
        // For the rotated 30 x 40 region at 10, 20 this is (10 + 40) / 100 = 0.5.
        EXPECT_FLOAT_EQ(mesh->regionU2, head->u2);
        EXPECT_EQ(mesh->regionRotate, 1);
        EXPECT_EQ(mesh->regionOriginalHeight, 22);
        snAttachment_dispose(attachment);
    }
    // These two kinds draw nothing from the atlas, so a path that names no region must not make
    // them fail.
    for (int type : {SN_ATTACHMENT_BOUNDING_BOX, SN_ATTACHMENT_PATH}) {
        attachment = snAttachmentLoader_createAttachment(base, nullptr, type, "shape", "no such region");
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(attachment->type, type);
        snAttachment_dispose(attachment);
    }

    // The reason is split into a fixed text and the offending value, the type as a number or the
    // path.
    const struct {
        int type;
        const char* path;
        const char* error1;
        const char* error2;
    } failures[] = {
        {7, "img/head", "Unknown attachment type: ", "7"},
        {-1, "img/head", "Unknown attachment type: ", "-1"},
        {SN_ATTACHMENT_REGION, "img/none", "Region not found: ", "img/none"},
        {SN_ATTACHMENT_MESH, "img/none", "Region not found: ", "img/none"},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(snAttachmentLoader_createAttachment(base, nullptr, f.type, "x", f.path), nullptr);
        // The error stays on the loader, where each failed call replaces the one before, so it is
        // read right after the call.
        EXPECT_STREQ(base->error1, f.error1);
        EXPECT_STREQ(base->error2, f.error2);
    }
    snAttachmentLoader_dispose(base);
}

TEST_F(SinewAtlas, EverythingAnAtlasAllocatesGoesBackWhenItIsDisposed)
{
    pageImage("page.png", 8, 8);
    // Installed after the image is written and before the first read, so both reads are counted
    // from their first allocation.
    sinew::test::AllocationHooks hooks;
    // The result is not kept, so the atlas is disposed of at the end of this statement.
    read(pageText("page.png") + regionText("r", "false", "0, 0", "1, 1", "  s: 1,1,1,1\n  p: 1,1,1,1\n"));
    // Fails at the one-item position, with a page and part of a region already made. The clean-up
    // on failure has to release those.
    read(pageText("page.png") + "r\n  rotate: false\n  xy: 1\n");
    // Shows that the hooks do count; otherwise the equality below could hold as 0 and 0.
    EXPECT_GT(hooks.allocations(), 0);
    EXPECT_EQ(hooks.allocations(), hooks.releases());
}

} // namespace

namespace {

TEST_F(SinewAtlas, PageNamesThatLeaveTheGameFolderFailTheRead)
{
    // A page beside the atlas's folder is still in the game's; one in a
    // folder beside the game's is not.
    std::filesystem::create_directories(dir + "/skeletons");
    pageImage("outside.png", 8, 8);
    pageImage("skeletons/inside.png", 8, 8);
    const std::string beside = "../../fw_beside_the_game/outside.png";
    // Pages are resolved from the skeletons folder. One step up is still in the game's folder, two
    // steps are not, and a detour through sub/.. does not hide that. An absolute path is refused
    // even though it points at an existing image inside, and so is a step up written with a
    // backslash.
    const struct {
        std::string page;
        bool read;
    } cases[] = {
        {"inside.png", true},        {"../outside.png", true},      {beside, false},
        {"sub/../" + beside, false}, {dir + "/outside.png", false}, {"..\\outside.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // New for each row, so the count below covers this read alone.
        fw::test::LogCapture logs;
        Atlas atlas = read(pageText(c.page), dir + "/skeletons");
        EXPECT_EQ(atlas != nullptr, c.read);
        // No image was written beside the game's folder, so the null atlas alone could mean a
        // missing file. The single log line shows that the name itself was turned down.
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 1u);
    }
}

} // namespace

} // namespace sinew_atlas_test
