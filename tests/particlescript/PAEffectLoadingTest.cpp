// Particle effects loaded from script files: what the system and technique
// sections set, where the materials come from, and that a script is
// compiled once and translated into a new tree for every effect.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "2d/particles/ParticleSystem.h"
#include "LogCapture.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {
namespace {

// Compiled scripts and walked folders last as long as the process, so every
// test writes under a folder of its own.
class PAEffectLoadingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The counter separates the tests of one process and the process id separates processes
        // running side by side, so no two share a script path.
        static std::atomic<int> serial{0};
        _dir = std::filesystem::temp_directory_path() /
               ("paeffect-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override
    {
        // Gives back the references taken by keep().
        for (PAParticleSystem3D* system : _kept) {
            system->release();
        }
        // The library is one instance for the whole process; without this a material loaded by one
        // test could be found by the next.
        PAMaterialLibrary::destroyInstance();
        // Objects still waiting in the autorelease pool are let go here, so they do not live on
        // into the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove_all(_dir);
    }

    // Writes a file under the test's folder and returns its full path. The name may hold
    // subfolders, which are made first. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the path is handed out.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = _dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Holds a reference until TearDown, so a test can use the effect without caring about the
    // autorelease pool. Null passes straight through, which lets callers wrap create() directly
    // and check the result afterwards.
    PAParticleSystem3D* keep(PAParticleSystem3D* system)
    {
        if (system) {
            system->retain();
            _kept.push_back(system);
        }
        return system;
    }

    // The effect of a script whose one technique has the given body.
    PAParticleSystem3D* technique(const std::string& body)
    {
        // Each call needs a new file name: compiled scripts are kept by path, so a reused name
        // would give back the body compiled first.
        static std::atomic<int> serial{0};
        const std::string path =
            write("fx/t" + std::to_string(serial++) + ".pu", "system s\n{\n technique t\n {\n" + body + "\n }\n}\n");
        PAParticleSystem3D* effect = keep(PAParticleSystem3D::create(path));
        if (!effect || effect->getChildrenCount() != 1) {
            return nullptr;
        }
        // The technique is not retained by itself; it lives as a child of the effect that keep()
        // holds.
        return static_cast<PAParticleSystem3D*>(effect->getChildren().at(0));
    }

    // How often a folder stands in the list of loaded material folders: 0 means it was never
    // walked, 1 that it was walked once. The text must match exactly, so callers build it the same
    // way as the loader.
    static size_t walks(const std::string& folder)
    {
        const auto& folders = PAParticleSystem3D::getLoadedMaterialFolders();
        return static_cast<size_t>(std::count(folders.begin(), folders.end(), folder));
    }

    std::filesystem::path _dir;
    std::vector<PAParticleSystem3D*> _kept;
};

TEST_F(PAEffectLoadingTest, TechniquePropertiesSetTheirValueOrNothing)
{
    // Each body gets a technique of its own, so a row sees either the value it set or the default
    // that a malformed value left behind. "position 1 2" lacks a third number and leaves 0 0 0,
    // "keep_local yes" is no boolean and leaves false, and of two visual quotas the later one, 9,
    // holds. Quotas that are too large are cut to a ceiling, not rejected: 99999 becomes 1024 for
    // emitters and 64 for techniques.
    const struct {
        const char* body;
        std::function<bool(PAParticleSystem3D&)> holds;
    } cases[] = {
        {"keep_local true", [](PAParticleSystem3D& t) { return t.isKeepLocal(); }},
        {"keep_local yes", [](PAParticleSystem3D& t) { return !t.isKeepLocal(); }},
        {"enabled false", [](PAParticleSystem3D& t) { return !t.isEnabled(); }},
        {"position 1 2 3", [](PAParticleSystem3D& t) { return t.getPosition3D() == Vec3(1, 2, 3); }},
        {"position 1 2", [](PAParticleSystem3D& t) { return t.getPosition3D() == Vec3(0, 0, 0); }},
        {"emitted_emitter_quota 7", [](PAParticleSystem3D& t) { return t.getEmittedEmitterQuota() == 7; }},
        {"emitted_technique_quota 3", [](PAParticleSystem3D& t) { return t.getEmittedSystemQuota() == 3; }},
        {"default_particle_width 4\ndefault_particle_height 5\ndefault_particle_depth 6",
         [](PAParticleSystem3D& t) {
             return t.getDefaultWidth() == 4 && t.getDefaultHeight() == 5 && t.getDefaultDepth() == 6;
         }},
        {"max_velocity 10", [](PAParticleSystem3D& t) { return t.isMaxVelocityInForce() && t.getMaxVelocity() == 10; }},
        {"max_velocity fast", [](PAParticleSystem3D& t) { return !t.isMaxVelocityInForce(); }},
        {"visual_particle_quota 5\nvisual_particle_quota 9",
         [](PAParticleSystem3D& t) { return t.getParticleQuota() == 9; }},
        // A script cannot make the first preparation allocate without bound.
        {"visual_particle_quota 4000000000", [](PAParticleSystem3D& t) { return t.getParticleQuota() == 65536; }},
        {"emitted_emitter_quota 99999", [](PAParticleSystem3D& t) { return t.getEmittedEmitterQuota() == 1024; }},
        {"emitted_technique_quota 99999", [](PAParticleSystem3D& t) { return t.getEmittedSystemQuota() == 64; }},
        {"material nowhere",
         [](PAParticleSystem3D& t) {
             // A material that cannot be found still leaves its name on the technique, while the
             // blend is ordinary alpha blending.
             return t.getMaterialName() == "nowhere" &&
                    t.getBlendFunc() == (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
         }},
        {"lod_index 2\nuse_alias x\nspatial_hashtable_size 9\nmystery 1\n stray",
         [](PAParticleSystem3D& t) { return t.getName() == "t"; }},
    };
    for (const auto& c : cases) {
        PAParticleSystem3D* t = technique(c.body);
        ASSERT_NE(t, nullptr) << c.body;
        EXPECT_TRUE(c.holds(*t)) << c.body;
    }
}

TEST_F(PAEffectLoadingTest, AQuotaOfTwoHundredGivesTwoHundredRecords)
{
    PAParticleSystem3D* t = technique("visual_particle_quota 200");
    ASSERT_NE(t, nullptr);
    t->prepare();
    // Nothing has been emitted yet, so all the records prepare() made are still in the free list.
    EXPECT_EQ(t->getParticlePool().getFreeParticleList().size(), 200u);
}

// Records of every pool of a system, of every technique its records carry
// and of every system under it.
size_t recordsIn(PAParticleSystem3D* system)
{
    ParticlePool& own = system->getParticlePool();
    // Free and active records are added together, so the count does not depend on how many have
    // been emitted so far.
    size_t count = own.getFreeParticleList().size() + own.getActiveParticleList().size();
    for (const auto& entry : system->getEmittedEmitterParticlePools()) {
        count += entry.second.getFreeParticleList().size() + entry.second.getActiveParticleList().size();
    }
    for (const auto& entry : system->getEmittedSystemParticlePools()) {
        for (const auto* list : {&entry.second.getFreeParticleList(), &entry.second.getActiveParticleList()}) {
            for (Particle3D* record : *list) {
                // The carrying record counts as well as what it carries: 10 records that each
                // carry a technique with 100 records add 10 + 10 x 100 = 1010.
                ++count;
                if (Ref* carried = static_cast<PAParticle3D*>(record)->carriedEntity) {
                    // The cast relies on these pools carrying nothing but particle systems;
                    // records of the other pools are counted without looking at what they carry.
                    count += recordsIn(static_cast<PAParticleSystem3D*>(carried));
                }
            }
        }
    }
    for (Node* child : system->getChildren()) {
        count += recordsIn(static_cast<PAParticleSystem3D*>(child));
    }
    return count;
}

// A technique section: its name, visual quota, technique quota and the
// techniques its emitters emit.
std::string techniqueSection(const std::string& name, int quota, int carried, std::vector<std::string> emits = {})
{
    std::string text = " technique " + name + "\n {\n  visual_particle_quota " + std::to_string(quota) +
                       "\n  emitted_technique_quota " + std::to_string(carried) + "\n";
    // With no names given the technique has no emitter at all, and so emits no other technique.
    for (const std::string& emitted : emits) {
        text += "  emitter Point\n  {\n   emits technique_particle " + emitted + "\n  }\n";
    }
    return text + " }\n";
}

TEST_F(PAEffectLoadingTest, AnEffectPastTheParticleLimitIsRefusedWholeBeforeAnythingIsMade)
{
    // The limit is set low enough for small scripts to pass it, yet high enough that one
    // technique's own quota never does.
    Configuration::getInstance()->setValue(ParticleSystem::kMaxParticlesKey, Value(10000));
    std::string many;
    // 200 techniques of 60 records make 12000, past the limit by number alone, with nothing
    // carried.
    for (int i = 0; i < 200; ++i) {
        many += techniqueSection("t" + std::to_string(i), 60, 1);
    }
    // The quotas multiply along what is emitted. In "pair", 64 carried copies of b with 200
    // records each make 12800. In "chain", each b holds 100 of its own, 10 carriers and 10 x 100
    // in copies of c, or 1110, and a carries 10 of those, or 11100. "self" already has 64 x 200 =
    // 12800 one level down, and "cycle" grows tenfold with each level and has no end.
    const struct {
        const char* name;
        std::string techniques;
        bool refused;
    } cases[] = {
        // Every technique alone is far under the limit; together, with all
        // they carry, they are not.
        {"pair", techniqueSection("a", 100, 64, {"b"}) + techniqueSection("b", 200, 1), true},
        {"chain",
         techniqueSection("a", 100, 10, {"b"}) + techniqueSection("b", 100, 10, {"c"}) + techniqueSection("c", 100, 1),
         true},
        {"cycle", techniqueSection("a", 100, 10, {"b"}) + techniqueSection("b", 100, 10, {"a"}), true},
        {"self", techniqueSection("a", 200, 64, {"a"}), true},
        {"many", many, true},
        {"small pair", techniqueSection("a", 100, 10, {"b"}) + techniqueSection("b", 100, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for every case, so that the message is counted for one effect at a time.
        test::LogCapture log;
        PAParticleSystem3D* effect = keep(PAParticleSystem3D::create(
            write(std::string("fx/") + c.name + ".pu", "system fx\n{\n" + c.techniques + "}\n")));
        // Even a refused effect comes back with its techniques in place; the refusal shows only in
        // the missing records and in the log.
        ASSERT_NE(effect, nullptr);
        ASSERT_GT(effect->getChildrenCount(), 0);
        // Starting the effect, preparing it and preparing each technique directly are all tried,
        // because a refusal that covered only one of these ways would still let records be made by
        // another.
        effect->startParticleSystem();
        effect->prepare();
        for (Node* child : effect->getChildren()) {
            static_cast<PAParticleSystem3D*>(child)->prepare();
        }
        const size_t made = recordsIn(effect);
        if (c.refused) {
            // Not even the techniques that would fit are filled: the effect is refused as a whole.
            EXPECT_EQ(made, 0u);
            // One message is expected although preparation was asked for several times.
            EXPECT_EQ(log.countContaining("(setting \"fw.particles.max_total\")"), 1u);
        } else {
            // By its quotas, "small pair" has 100 records and 10 carriers in a, 10 x 100 in the
            // carried copies of b, and 100 in b itself, about 1210. The lower bound fails if the
            // carried copies are left out of the count.
            EXPECT_GT(made, 1000u);
            EXPECT_LE(made, 10000u);
            EXPECT_EQ(log.countContaining("fw.particles.max_total"), 0u);
        }
        effect->stopParticleSystem();
        effect->stopCompletely();
    }
    // The configuration is shared by the whole process, so the limit is taken out again before
    // other tests load their effects.
    Configuration::getInstance()->setValue(ParticleSystem::kMaxParticlesKey, Value());
}

TEST_F(PAEffectLoadingTest, SystemSectionsNameScaleAndHoldTheirTechniquesInOrder)
{
    // Three system sections in one script: one without a name, then two named ones that set partly
    // the same and partly different properties.
    const std::string path = write("fx/sys.pu", R"(
system
{
    technique skipped { }
}
system fire
{
    scale 2 3
    scale_velocity 2.5
    keep_local true
    technique first { }
    technique { }
}
system smoke
{
    scale 1 2 3
}
)");
    PAParticleSystem3D* effect = keep(PAParticleSystem3D::create(path));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "smoke") << "every named section writes into the one system";
    // The scale comes from smoke, the last section to set it.
    EXPECT_EQ(effect->getScaleX(), 1.0f);
    EXPECT_EQ(effect->getScaleY(), 2.0f);
    EXPECT_EQ(effect->getScaleZ(), 3.0f);
    // Only fire sets the velocity scale and keep_local; they survive because smoke, which writes
    // into the same system, does not mention them.
    EXPECT_EQ(effect->getParticleSystemScaleVelocity(), 2.5f);
    EXPECT_TRUE(effect->isKeepLocal());
    ASSERT_EQ(effect->getChildrenCount(), 2) << "the unnamed section is skipped with its technique";
    EXPECT_EQ(effect->getChildren().at(0)->getName(), "first");
    // A technique without a name is kept, with an empty name, whereas a system without a name is
    // skipped.
    EXPECT_EQ(effect->getChildren().at(1)->getName(), "");
    // Loading only builds the tree; starting and preparing are left to the caller.
    EXPECT_EQ(effect->getState(), static_cast<int>(ParticleSystem3D::State::STOPPED));
    EXPECT_FALSE(effect->isPrepared());
}

TEST_F(PAEffectLoadingTest, TheMaterialFolderIsTheScriptFoldersSiblingOrTheBareName)
{
    // The file name and its folder are cut off and "materials" is put in their place:
    // "/data/res/effects/fire.pu" leaves "/data/res". Where nothing is left to stand beside, as
    // for "fire.pu" or "/fire.pu", the result is the bare relative name, while "/fx/fire.pu" still
    // has the root above its folder and gives "/materials".
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/data/res/effects/fire.pu", "/data/res/materials"},
        {"fx/fire.pu", "materials"},
        {"fire.pu", "materials"},
        {"/fire.pu", "materials"},
        {"/fx/fire.pu", "/materials"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PAParticleSystem3D::materialFolderFor(c.path), c.folder) << c.path;
    }
}

TEST_F(PAEffectLoadingTest, EffectsTakeTheirBlendFromTheSiblingMaterialsWalkedOnce)
{
    write("materials/fire.material", "material glow { technique { pass { scene_blend add } } }\n");
    // Both scripts hold the same text but are separate files in one folder. The second is
    // therefore compiled anew, yet leads to the same materials folder.
    const std::string body = "system s { technique t { material glow } }\n";
    const std::string first = write("effects/a.pu", body);
    const std::string second = write("effects/b.pu", body);
    const std::string folder = (_dir / "materials").string();

    PAParticleSystem3D* a = keep(PAParticleSystem3D::create(first));
    // A material file added after the walk is not seen: the folder is walked
    // once.
    write("materials/late.material", "material late { }\n");
    PAParticleSystem3D* b = keep(PAParticleSystem3D::create(second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(walks(folder), 1u);
    // The second effect did not read the folder again, so the file written in between never
    // reached the library.
    EXPECT_EQ(PAMaterialLibrary::getInstance()->findMaterial("late"), nullptr);
    // The blend is checked on the second effect, whose own load walked nothing: it must find the
    // material that the first load brought in. "add" stands for source and destination both taken
    // in full.
    const auto* technique = static_cast<PAParticleSystem3D*>(b->getChildren().at(0));
    EXPECT_EQ(technique->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE}));

    // An explicit material file is loaded without the folder list.
    const std::string material =
        write("elsewhere/cool.material", "material cool { technique { pass { scene_blend replace } } }\n");
    const std::string script = write("other/deep/c.pu", "system s { technique t { material cool } }\n");
    PAParticleSystem3D* c = keep(PAParticleSystem3D::create(script, material));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<PAParticleSystem3D*>(c->getChildren().at(0))->getBlendFunc(), (BlendFunc{GL_ONE, GL_ZERO}));
    // The earlier folder is not walked again by this load either.
    EXPECT_EQ(walks((_dir / "materials").string()), 1u);
    // The script's own sibling folder would be "other/materials"; the count of 0 shows that naming
    // a material file skips that step altogether.
    EXPECT_EQ(walks(PAParticleSystem3D::materialFolderFor(script)), 0u);
}

TEST_F(PAEffectLoadingTest, AMissingScriptGivesNullButItsFolderIsRecorded)
{
    // Neither the script nor any folder above it up to the test's own exists, so the record
    // checked below cannot depend on finding something on disk.
    const std::string missing = (_dir / "gone/fx/none.pu").string();
    EXPECT_EQ(PAParticleSystem3D::create(missing), nullptr);
    EXPECT_EQ(walks((_dir / "gone/materials").string()), 1u);
    // A script that exists but holds no section gives null as well.
    EXPECT_EQ(PAParticleSystem3D::create(write("fx/empty.pu", "")), nullptr);
    // Naming a material file does not change the outcome when the script cannot be read.
    EXPECT_EQ(PAParticleSystem3D::create(missing, missing), nullptr);
}

TEST_F(PAEffectLoadingTest, OneScriptCreatedTwiceGivesTwoTreesFromOneCompile)
{
    const std::string path = write("fx/twice.pu", "system s { technique t { visual_particle_quota 4 } }\n");
    PAParticleSystem3D* first = keep(PAParticleSystem3D::create(path));
    // Set to true beforehand so that the check below proves compile() itself wrote false, its sign
    // that the path had been compiled before.
    bool isFirstCompile = true;
    const PAAbstractNodeList* cached = PAScriptCompiler::getInstance()->compile(path, isFirstCompile);
    EXPECT_FALSE(isFirstCompile);
    std::filesystem::remove(path); // a second read would now fail
    PAParticleSystem3D* second = keep(PAParticleSystem3D::create(path));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(cached, nullptr);
    ASSERT_EQ(first->getChildrenCount(), 1);
    ASSERT_EQ(second->getChildrenCount(), 1);
    // The compiled nodes are shared but the techniques made from them must not be.
    EXPECT_NE(first->getChildren().at(0), second->getChildren().at(0));
    // If both effects held the same technique, this change to 8 would show in the first one, which
    // must keep the 4 from the script.
    static_cast<PAParticleSystem3D*>(second->getChildren().at(0))->setParticleQuota(8);
    EXPECT_EQ(static_cast<PAParticleSystem3D*>(first->getChildren().at(0))->getParticleQuota(), 4u);
}

} // namespace
} // namespace fw
