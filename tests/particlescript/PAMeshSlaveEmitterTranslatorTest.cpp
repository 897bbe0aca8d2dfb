/*
 * Checks the script side of the mesh surface and slave emitters, from the registry entry through
 * single keywords to a whole effect file. The keyword tests share a helper that translates one
 * emitter section and hands back the emitter. The last test writes an effect with two techniques
 * to disk, loads it and steps both by hand, so that particles emitted by the master must turn up
 * in the slave and point back to their origin.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ScriptTestSupport.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/emitters/PAMeshSurfaceEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAMeshTriangleStore;
using fw::Vec3;

// The emitter the section "emitter <type> e { settings }" makes.
fw::PAEmitter* emitter(const std::string& type, const std::string& settings)
{
    // A new compiler for each call, because one that is used again keeps the first tree it made
    // under a name.
    fw::PAScriptCompiler compiler;
    fw::PAParticleSystem3D* technique =
        fw::test::translateTechnique(compiler, "emitter " + type + " e\n{\n" + settings + "\n}\n");
    fw::PAEmitter* made = technique->getEmitter("e");
    if (made) {
        EXPECT_EQ(made->getEmitterType(), type);
        // This pair keeps the emitter alive until the pool is next cleared, so it does not depend
        // on the technique once the function returns.
        made->retain();
        made->autorelease();
    }
    return made;
}

TEST(PAMeshSlaveEmitterTranslators, RegistryMakesBothTypes)
{
    fw::PAEmitterRegistry* registry = fw::PAEmitterRegistry::getInstance();
    // The cast gives null both when nothing was made and when the object is of another class, so
    // one check covers the two cases.
    EXPECT_NE(dynamic_cast<fw::PAMeshSurfaceEmitter*>(registry->createEmitter("MeshSurface")), nullptr);
    EXPECT_NE(dynamic_cast<fw::PASlaveEmitter*>(registry->createEmitter("Slave")), nullptr);
    EXPECT_NE(registry->getTranslator("MeshSurface"), nullptr);
    EXPECT_NE(registry->getTranslator("Slave"), nullptr);
}

TEST(PAMeshSlaveEmitterTranslators, MeshSurfaceKeywordsSetTheirValues)
{
    struct Case {
        const char* settings;
        PAMeshTriangleStore::SurfaceDistribution distribution;
    };
    // Homogeneous is also what an unknown word leaves in place, so its row selects edge first.
    // Without that step the row would pass even if the word were never read.
    const Case cases[] = {
        {"mesh_surface_distribution heterogeneous_1", PAMeshTriangleStore::Heterogeneous1},
        {"mesh_surface_distribution heterogeneous_2", PAMeshTriangleStore::Heterogeneous2},
        {"mesh_surface_distribution edge", PAMeshTriangleStore::Edge},
        {"mesh_surface_distribution edge\nmesh_surface_distribution homogeneous", PAMeshTriangleStore::Homogeneous},
        // No word selects the corners; an unknown word changes nothing.
        {"mesh_surface_distribution vertex", PAMeshTriangleStore::Homogeneous},
    };
    for (const Case& c : cases) {
        auto* mesh = static_cast<fw::PAMeshSurfaceEmitter*>(emitter("MeshSurface", c.settings));
        ASSERT_NE(mesh, nullptr) << c.settings;
        EXPECT_EQ(mesh->getDistribution(), c.distribution) << c.settings;
    }

    auto* mesh = static_cast<fw::PAMeshSurfaceEmitter*>(
        emitter("MeshSurface", "mesh_surface_scale 1 2 3\nmesh_surface_mesh_name rock.mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshScale(), Vec3(1, 2, 3));
    EXPECT_EQ(mesh->getMeshName(), "rock.mesh");
    // The name builds the store at once, empty.
    ASSERT_NE(mesh->getTriangleStore(), nullptr);
    EXPECT_TRUE(mesh->getTriangleStore()->empty());

    // A name keyword without a value and a scale with two numbers are both refused. With no name
    // set there is no triangle store either, so users of the store must expect null.
    auto* unnamed = static_cast<fw::PAMeshSurfaceEmitter*>(emitter("MeshSurface", "mesh_name\nmesh_surface_scale 1 2"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getMeshName(), "");
    EXPECT_EQ(unnamed->getTriangleStore(), nullptr);
    EXPECT_EQ(unnamed->getMeshScale(), Vec3(1, 1, 1));
}

TEST(PAMeshSlaveEmitterTranslators, SlaveKeywordsSetTheMasterNames)
{
    auto* slave = static_cast<fw::PASlaveEmitter*>(emitter("Slave", "master_technique_name fire"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getMasterTechniqueName(), "fire");
    EXPECT_FALSE(slave->isMasterEmitterNameSet());

    // The second keyword has no value and leaves the technique name empty, without disturbing the
    // emitter name read before it.
    slave = static_cast<fw::PASlaveEmitter*>(emitter("Slave", "master_emitter_name sparks\nmaster_technique_name"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getMasterEmitterName(), "sparks");
    EXPECT_TRUE(slave->isMasterEmitterNameSet());
    EXPECT_EQ(slave->getMasterTechniqueName(), "");
}

TEST(PAMeshSlaveEmitterTranslators, AnEffectFileWiresASlaveTechniqueToItsMaster)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("paslave-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scripts");
    const std::string path = (dir / "scripts" / "slave.pu").string();
    std::ofstream(path) << R"(system fx
{
    technique master
    {
        emitter Point p
        {
            emission_rate 200
        }
    }
    technique slave
    {
        emitter Slave
        {
            master_technique_name master
            master_emitter_name p
        }
        behaviour Slave
        {
        }
    }
}
)";
    {
        // Objects autoreleased in this block are released at its end, before the folder is
        // removed.
        fw::AutoreleasePool scope;
        fw::PAParticleSystem3D* effect = fw::PAParticleSystem3D::create(path);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->getChildrenCount(), 2);
        // The children stand in the order of the techniques in the file, so index 0 is the master.
        auto* master = static_cast<fw::PAParticleSystem3D*>(effect->getChildren().at(0));
        auto* slave = static_cast<fw::PAParticleSystem3D*>(effect->getChildren().at(1));
        effect->startParticleSystem();
        // The slave is updated just once, with no time passing and before the master has emitted.
        // Its particles must therefore appear during the master's own update.
        slave->update(0.0f);
        master->update(0.1f);
        // 200 particles a second over 0.1 seconds make 20.
        EXPECT_EQ(master->getAliveParticleCount(), 20);
        EXPECT_EQ(slave->getAliveParticleCount(), 20);
        for (const fw::Particle3D* record : slave->getParticlePool().getActiveParticleList()) {
            auto* particle = static_cast<const fw::PAParticle3D*>(record);
            ASSERT_EQ(particle->behaviours.size(), 1u);
            // A master particle in the behaviour proves that each slave particle was tied to its
            // origin and not merely emitted in equal number.
            EXPECT_NE(static_cast<fw::PASlaveBehaviour*>(particle->behaviours.front())->getMasterParticle(), nullptr);
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
