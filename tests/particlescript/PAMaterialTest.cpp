// Particle materials from material script files: the defaults, what each
// pass and texture unit property sets, which of several settings wins, the
// library's one material per name and the folder walk.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"

namespace fw {
namespace {

// The compiler keeps every file it read for the life of the process, so
// every test writes files of its own names.
class PAMaterialTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Static, so the count runs on from test to test. A folder name used twice in a process
        // could bring back files the compiler has already read under the same path.
        static std::atomic<int> serial{0};
        // The process id keeps test programs that run at the same time apart, and the counter
        // separates the tests within one of them.
        _dir = std::filesystem::temp_directory_path() /
               ("pamaterial-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override
    {
        // The library is shared by the whole process and keeps the first material of a name, so it
        // has to go before the next test loads its own.
        PAMaterialLibrary::destroyInstance();
        // The pool is cleared by hand here. Coming after the library's end, this also covers
        // anything autoreleased by that step.
        PoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove_all(_dir);
    }

    // The name may contain folders, as in deep/er/smoke.material. They are created first because
    // an output stream does not make them.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = _dir / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that dies at the end of this statement, so the text is flushed
        // and the file closed before anyone gets the path.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Loads one material of the given pass body and returns it.
    PAMaterial* material(const std::string& passBody)
    {
        // Counts over the whole process, so each call gets a new material name and a new file (m0,
        // m1 and so on), even when a test calls this in a loop.
        static std::atomic<int> serial{0};
        const std::string name = "m" + std::to_string(serial++);
        const std::string path = write(name + ".material", "material " + name + "\n{\n technique\n {\n  pass\n  {\n" +
                                                               passBody + "\n  }\n }\n}\n");
        // A failed load is reported here without stopping. The callers then assert that the
        // returned pointer is not null.
        EXPECT_TRUE(PAMaterialLibrary::getInstance()->loadMaterialFile(path));
        return PAMaterialLibrary::getInstance()->findMaterial(name);
    }

    std::filesystem::path _dir;
};

// With no technique there is no pass to take a property from, so the getters show what a new
// material starts with. Other tests rely on these values when they expect a setting to be refused.
TEST_F(PAMaterialTest, ASectionWithoutTechniqueGivesTheDefaults)
{
    const std::string path = write("plain.material", "material plain\n{\n}\n");
    ASSERT_TRUE(PAMaterialLibrary::getInstance()->loadMaterialFile(path));
    const PAMaterial* m = PAMaterialLibrary::getInstance()->findMaterial("plain");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getFileName(), path);
    EXPECT_TRUE(m->isLightingEnabled());
    EXPECT_EQ(m->getAmbientColor(), Vec4(1, 1, 1, 1));
    EXPECT_EQ(m->getDiffuseColor(), Vec4(1, 1, 1, 1));
    EXPECT_EQ(m->getSpecularColor(), Vec4(0, 0, 0, 0));
    EXPECT_EQ(m->getEmissiveColor(), Vec4(0, 0, 0, 0));
    EXPECT_EQ(m->getShininess(), 0.0f);
    // The outer parentheses stop the macro from taking the comma within the braces as the end of
    // an argument.
    EXPECT_EQ(m->getBlendFunc(), (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_TRUE(m->isDepthTestEnabled());
    EXPECT_TRUE(m->isDepthWriteEnabled());
    EXPECT_EQ(m->getTextureFile(), "");
    EXPECT_EQ(m->getWrapMode(), 0x812Fu);
    EXPECT_EQ(PAMaterialLibrary::getInstance()->findMaterial("Plain"), nullptr) << "names are case sensitive";
}

TEST_F(PAMaterialTest, SceneBlendSetsTheFactorsItKnows)
{
    // A first word that is known sets both factors, and a lone src_colour gets zero as its second.
    // A known second word then replaces only the second factor, so "alpha_blend src_colour" goes
    // from {770, 771} to {770, 768}. A third word makes the second one be ignored. If the first
    // word is not known, as with "one one" or "sparkle dest_colour", the default {1, 0} stays
    // whole.
    const struct {
        const char* words;
        BlendFunc blend;
    } cases[] = {
        {"alpha_blend", {770, 771}},
        {"add", {1, 1}},
        {"colour_blend", {768, 769}},
        {"modulate", {774, 0}},
        {"replace", {1, 0}},
        {"src_colour zero", {768, 0}},
        {"dest_colour one", {774, 1}},
        {"src_colour", {768, 0}},
        {"alpha_blend src_colour", {770, 768}},
        {"alpha_blend one extra", {770, 771}},
        {"one one", {1, 0}},
        {"zero", {1, 0}},
        {"sparkle dest_colour", {1, 0}},
    };
    for (const auto& c : cases) {
        // Each row gets a material of its own, so it starts from {1, 0} and not from the result of
        // the row before.
        const PAMaterial* m = material(std::string("scene_blend ") + c.words);
        ASSERT_NE(m, nullptr) << c.words;
        EXPECT_EQ(m->getBlendFunc(), c.blend) << c.words;
    }
}

TEST_F(PAMaterialTest, PassPropertiesSetTheirValueOrNothing)
{
    // Ambient and diffuse are set whole or not at all: three numbers or one bad word leave the
    // default. Specular fills each place by itself, so "1 nope 1 1 5" gives (1, 0, 1, 1) with
    // shininess 5. A switch with two words is refused, whereas a word after the texture name is
    // ignored. An unknown address mode keeps the earlier one, and a known one replaces it.
    const struct {
        const char* body;
        std::function<bool(const PAMaterial&)> holds;
    } cases[] = {
        {"ambient 0.5 0.5 0.5", [](const PAMaterial& m) { return m.getAmbientColor() == Vec4(1, 1, 1, 1); }},
        {"ambient 0.5 0.25 0 1", [](const PAMaterial& m) { return m.getAmbientColor() == Vec4(0.5f, 0.25f, 0, 1); }},
        {"diffuse 1 0 x 1", [](const PAMaterial& m) { return m.getDiffuseColor() == Vec4(1, 1, 1, 1); }},
        {"emissive 0 1 0 1", [](const PAMaterial& m) { return m.getEmissiveColor() == Vec4(0, 1, 0, 1); }},
        {"specular 1 1 1",
         [](const PAMaterial& m) { return m.getSpecularColor() == Vec4(1, 1, 1, 0) && m.getShininess() == 0; }},
        {"specular 0.1 0.2 0.3 0.4 8 9",
         [](const PAMaterial& m) {
             // The fifth number is the shininess, and the sixth is ignored.
             return m.getSpecularColor() == Vec4(0.1f, 0.2f, 0.3f, 0.4f) && m.getShininess() == 8;
         }},
        {"specular 1 nope 1 1 5",
         [](const PAMaterial& m) { return m.getSpecularColor() == Vec4(1, 0, 1, 1) && m.getShininess() == 5; }},
        {"lighting off", [](const PAMaterial& m) { return !m.isLightingEnabled(); }},
        {"lighting dim", [](const PAMaterial& m) { return m.isLightingEnabled(); }},
        {"depth_check off", [](const PAMaterial& m) { return !m.isDepthTestEnabled() && m.isDepthWriteEnabled(); }},
        {"depth_write off", [](const PAMaterial& m) { return m.isDepthTestEnabled() && !m.isDepthWriteEnabled(); }},
        {"depth_write off on", [](const PAMaterial& m) { return m.isDepthWriteEnabled(); }},
        {"texture_unit\n{\n texture fire.png extra\n tex_address_mode repeat\n}",
         [](const PAMaterial& m) { return m.getTextureFile() == "fire.png" && m.getWrapMode() == 0x2901u; }},
        {"texture_unit\n{\n tex_address_mode mirror\n}",
         [](const PAMaterial& m) { return m.getWrapMode() == 0x8370u; }},
        {"texture_unit\n{\n tex_address_mode repeat\n tex_address_mode wobble\n}",
         [](const PAMaterial& m) { return m.getWrapMode() == 0x2901u; }},
        {"texture_unit\n{\n tex_address_mode repeat\n tex_address_mode clamp\n}",
         [](const PAMaterial& m) { return m.getWrapMode() == 0x812Fu; }},
    };
    for (const auto& c : cases) {
        const PAMaterial* m = material(c.body);
        ASSERT_NE(m, nullptr) << c.body;
        EXPECT_TRUE(c.holds(*m)) << c.body;
    }
}

// All passes inside techniques write to the same material in file order. Diffuse goes from red to
// green and lighting from on to off, then the second technique turns lighting on again. It does
// not mention diffuse, so the green stays.
TEST_F(PAMaterialTest, TheLastPassOrTechniqueInTheFileWins)
{
    const std::string path = write("layers.material", R"(
material layered
{
    technique
    {
        pass { diffuse 1 0 0 1 }
        pass { diffuse 0 1 0 1
               lighting off }
    }
    technique
    {
        pass { lighting on }
    }
    pass { diffuse 0 0 1 1 }
}
)");
    ASSERT_TRUE(PAMaterialLibrary::getInstance()->loadMaterialFile(path));
    const PAMaterial* m = PAMaterialLibrary::getInstance()->findMaterial("layered");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getDiffuseColor(), Vec4(0, 1, 0, 1)) << "a pass outside a technique is not read";
    EXPECT_TRUE(m->isLightingEnabled());
}

TEST_F(PAMaterialTest, ANameIsRegisteredOnceAndTheFirstMaterialStaysInForce)
{
    PAMaterialLibrary* library = PAMaterialLibrary::getInstance();
    const std::string first = write("a.material", "material shared { technique { pass { lighting off } } }\n"
                                                  "material other { }\n");
    const std::string second = write("b.material", "material shared { }\n");
    ASSERT_TRUE(library->loadMaterialFile(first));
    // Loading succeeds even when it adds nothing, both for a file read before and for one whose
    // only name is taken.
    ASSERT_TRUE(library->loadMaterialFile(first));
    ASSERT_TRUE(library->loadMaterialFile(second));
    // The two entries are shared and other, both from the first file.
    ASSERT_EQ(library->getMaterials().size(), 2u);
    EXPECT_EQ(library->getMaterials()[0]->getName(), "shared");
    EXPECT_FALSE(library->findMaterial("shared")->isLightingEnabled());
    EXPECT_EQ(library->findMaterial("shared")->getFileName(), first);

    EXPECT_FALSE(library->loadMaterialFile((_dir / "missing.material").string()));
    // A file without any text counts as a failed load, unlike one that holds only empty material
    // sections.
    EXPECT_FALSE(library->loadMaterialFile(write("empty.material", "")));
    EXPECT_FALSE(library->registerMaterial(nullptr));
}

TEST_F(PAMaterialTest, TheFolderWalkLoadsMaterialFilesOfAnyCaseBelowIt)
{
    // The ending is compared without regard to case, but it must be the end of the file name, so
    // fire.material.bak is left out.
    write("fire.MATERIAL", "material fire { }\n");
    write("deep/er/smoke.material", "material smoke { }\n");
    write("fire.material.bak", "material stale { }\n");
    write("notes.txt", "material text { }\n");
    // Opening a pipe for reading waits until someone opens it for writing, which never happens
    // here. If the walk tried to read it, the test would hang and not fail.
    const std::string fifo = (_dir / "pipe.material").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    PAMaterialLibrary* library = PAMaterialLibrary::getInstance();
    // A folder that does not exist adds nothing and raises no error.
    library->loadMaterialFolder((_dir / "nowhere").string());
    EXPECT_TRUE(library->getMaterials().empty());

    library->loadMaterialFolder(_dir.string());
    EXPECT_NE(library->findMaterial("fire"), nullptr);
    EXPECT_NE(library->findMaterial("smoke"), nullptr);
    EXPECT_EQ(library->findMaterial("stale"), nullptr);
    EXPECT_EQ(library->findMaterial("text"), nullptr);
    EXPECT_EQ(library->getMaterials().size(), 2u);
}

} // namespace
} // namespace fw
