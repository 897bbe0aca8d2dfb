/*
 * Checks the settings that affectors and observers share, and what a technique gains from
 * affector, observer and behaviour sections. The keyword tests compile lines into property nodes
 * and pass each to the translator's common-property method, together with a bare component. A true
 * answer there means that the keyword is a shared one, not that its value was usable, so the tests
 * read the component as well. The remaining tests translate a whole technique and look at its
 * lists.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorTranslator.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslator.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAAffector;
using fw::PAObserver;
using fw::PAParticle3D;
using fw::Vec3;

// Adds no settings of its own, so what a test reads back comes from the shared affector code.
// create() hands the object to the autorelease pool, so a test must not delete it.
struct PlainAffector : PAAffector {
    static PlainAffector* create()
    {
        auto* affector = new PlainAffector();
        affector->autorelease();
        return affector;
    }
};

// The observer counterpart, also autoreleased. observe() returns a fixed false because the tests
// look only at settings.
struct PlainObserver : PAObserver {
    static PlainObserver* create()
    {
        auto* observer = new PlainObserver();
        observer->autorelease();
        return observer;
    }
    bool observe(PAParticle3D*, float) override { return false; }
};

// The properties of a section body, one per line, compiled.
class CommonKeywords : public testing::Test {
protected:
    // Returns a reference to the section's children. On failure it refers to a static empty list,
    // which outlives the call, so the caller's loop simply runs zero times.
    const fw::PAAbstractNodeList& properties(const std::string& lines)
    {
        const std::string name = "body" + std::to_string(serial++) + ".pu";
        const fw::PAAbstractNodeList* nodes = fw::test::compileText(compiler, "section s\n{\n" + lines + "\n}\n", name);
        static const fw::PAAbstractNodeList none;
        if (!nodes || nodes->empty()) {
            ADD_FAILURE() << lines;
            return none;
        }
        return static_cast<fw::PAObjectAbstractNode*>(nodes->front())->children;
    }

    // Applies each property; true for each the translator took as shared.
    template <class Translator, class Component>
    std::vector<bool> apply(Translator& translator, Component* component, const std::string& lines)
    {
        std::vector<bool> taken;
        for (fw::PAAbstractNode* node : properties(lines)) {
            // The cast is unchecked, so the lines may hold plain properties only, not nested
            // sections.
            taken.push_back(translator.translateCommonProperty(&compiler, component,
                                                               static_cast<fw::PAPropertyAbstractNode*>(node)));
        }
        return taken;
    }

    fw::PAScriptCompiler compiler;
    int serial = 0;
};

TEST_F(CommonKeywords, AffectorSettings)
{
    fw::PAAffectorTranslator translator;
    PlainAffector* affector = PlainAffector::create();
    // Wrong value counts and unknown values are still taken, but position stays 1 2 3 and the
    // specialisation stays TTL_INCREASE. The repeated a is dropped from the excluded emitters, and
    // only gravity is not a shared keyword.
    const std::vector<bool> taken = apply(translator, affector, R"(position 1 2 3
position 4 5
position 4 5 6 7
mass_affector 3
affect_specialisation special_ttl_increase
affect_specialisation special_sometimes
exclude_emitter a b a
enabled yes
gravity 9)");
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(affector->getLocalPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(affector->getMass(), 3.0f);
    EXPECT_EQ(affector->getAffectSpecialisation(), PAAffector::TTL_INCREASE);
    EXPECT_EQ(affector->getExcludedEmitters(), (std::vector<std::string>{"a", "b"}));
    // yes does not count as true; the word true below does enable the affector.
    EXPECT_FALSE(affector->isEnabled());

    apply(translator, affector, "affect_specialisation special_ttl_decrease\nenabled true");
    EXPECT_EQ(affector->getAffectSpecialisation(), PAAffector::TTL_DECREASE);
    EXPECT_TRUE(affector->isEnabled());
}

TEST_F(CommonKeywords, ObserverSettings)
{
    fw::PAObserverTranslator translator;
    PlainObserver* observer = PlainObserver::create();
    // dust_particle is taken as a shared keyword but leaves the earlier EMITTER in place; count is
    // not shared.
    const std::vector<bool> taken = apply(translator, observer, R"(observe_particle_type emitter_particle
observe_particle_type dust_particle
observe_interval 0.5
observe_until_event true
enabled false
count 3)");
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(observer->getParticleTypeToObserve(), PAParticle3D::EMITTER);
    EXPECT_EQ(observer->getObserveInterval(), 0.5f);
    EXPECT_TRUE(observer->isObserveUntilEvent());
    EXPECT_FALSE(observer->isEnabled());
    // Enabling the observer by hand lasts only until the system starts, which brings back the
    // false from the script.
    observer->setEnabled(true);
    observer->handleSystemStart();
    EXPECT_FALSE(observer->isEnabled());

    PlainObserver* unfiltered = PlainObserver::create();
    // Particle type names are case-sensitive and an interval takes one number, so neither line
    // sets anything.
    apply(translator, unfiltered, "observe_particle_type Emitter_particle\nobserve_interval 1 2");
    EXPECT_FALSE(unfiltered->isParticleTypeToObserveSet());
    EXPECT_FALSE(unfiltered->isObserveIntervalSet());
}

using fw::test::translateTechnique;

// Sections with an unknown type, with or without a name or body, and one with no type at all must
// leave the technique's lists empty.
TEST(PAComponentTranslators, SectionsOfTypesWithoutAClassAddNothing)
{
    fw::PAScriptCompiler compiler;
    fw::PAParticleSystem3D* technique = translateTechnique(compiler, R"(affector Dummy01 a
{
    mass_affector 2
}
affector Dummy02
{
}
observer OnNothing o
{
    enabled false
}
observer
{
}
behaviour Vertex
{
})");
    EXPECT_TRUE(technique->getAffectors().empty());
    EXPECT_TRUE(technique->getObservers().empty());
    EXPECT_TRUE(technique->getBehaviourTemplates().empty());
}

TEST(PAComponentTranslators, SlaveBehaviourBecomesATemplate)
{
    fw::PAScriptCompiler compiler;
    // Neither the extra word in the header nor the unknown speed line keeps the template from
    // being made.
    fw::PAParticleSystem3D* technique = translateTechnique(compiler, "behaviour Slave extra\n{\n speed 3\n}");
    ASSERT_EQ(technique->getBehaviourTemplates().size(), 1u);
    // dynamic_cast gives null for any other class, so the assertion below also checks the type.
    auto* slave = dynamic_cast<fw::PASlaveBehaviour*>(technique->getBehaviourTemplates().front());
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getBehaviourType(), "Slave");
    // The template must point back to the technique whose section made it.
    EXPECT_EQ(slave->getParticleSystem(), technique);
}

} // namespace
