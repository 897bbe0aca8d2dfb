/*
 * Translates emitter sections of particle scripts and checks the emitters they add to a technique:
 * type and name, shared settings, nested dynamic attributes and the keywords of each shape. The
 * fixture's translate() compiles a technique around the given text, ties a real technique to the
 * top node and passes each child section to the dispatcher; emitter() builds on it for texts with
 * one emitter. Malformed lines are mixed in with good ones, since a line of the wrong form must
 * leave the earlier value or the default alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/emitters/PALineEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPositionEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASphereSurfaceEmitter.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PADynamicAttribute;
using fw::PAEmitter;
using fw::Vec3;
using fw::Vec4;

// Translates the sections of a technique written as text into a new
// technique, as the technique's own translator hands them on.
class PAEmitterTranslatorTest : public testing::Test {
protected:
    fw::PAParticleSystem3D* translate(const std::string& body)
    {
        fw::PAParticleSystem3D* technique = fw::PAParticleSystem3D::create();
        // The compiler serves a whole test and keeps its trees by script name, so each text needs
        // a new name. The name is remembered so that a test can ask for the same tree again.
        lastName = "script" + std::to_string(serial++) + ".pu";
        const fw::PAAbstractNodeList* nodes =
            fw::test::compileText(compiler, "technique t\n{\n" + body + "\n}\n", lastName);
        if (!nodes || nodes->empty()) {
            ADD_FAILURE() << "no technique";
            // The empty technique is returned instead of null, so the calling test can go on to
            // its own checks after the failure is recorded.
            return technique;
        }
        auto* top = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        // The sections below find the technique they add to through their parent's context, so
        // this must be set before any child is processed.
        top->context = technique;
        fw::PAScriptTranslator dispatcher;
        for (fw::PAAbstractNode* child : top->children) {
            dispatcher.processNode(&compiler, child);
        }
        return technique;
    }

    // The only emitter of a technique written with one emitter section.
    PAEmitter* emitter(const std::string& settings, const std::string& header = "Point")
    {
        fw::PAParticleSystem3D* technique = translate("emitter " + header + "\n{\n" + settings + "\n}");
        EXPECT_EQ(technique->getEmitters().size(), 1u) << settings;
        // If the section made nothing, a plain Point emitter stands in, so that the failure noted
        // above is reported without a null pointer being followed.
        return technique->getEmitters().empty() ? fw::PAPointEmitter::create() : technique->getEmitters().front();
    }

    // A member, not a local, because a test may look at the compiled tree after translate() has
    // returned.
    fw::PAScriptCompiler compiler;
    int serial = 0;
    std::string lastName;
};

TEST_F(PAEmitterTranslatorTest, TypesTheRegistryCannotMakeAddNothing)
{
    // Type names are matched by exact case, so "point" makes nothing although "Point" does. The
    // setting inside such a section is dropped with it.
    for (const char* type : {"Vertex", "point", "Dummy"}) {
        EXPECT_TRUE(translate(std::string("emitter ") + type + " e\n{\n emission_rate 4\n}")->getEmitters().empty())
            << type;
    }
    EXPECT_EQ(fw::PAEmitterRegistry::getInstance()->createEmitter("Vertex"), nullptr);
}

TEST_F(PAEmitterTranslatorTest, HeaderNamesTheEmitterAndTheSectionLeadsToIt)
{
    // The word after the type is the emitter's name and may be left out, which gives an empty
    // name. Emitters are added in the order of their sections.
    fw::PAParticleSystem3D* technique = translate("emitter Point spray\n{\n}\nemitter Point\n{\n}");
    ASSERT_EQ(technique->getEmitters().size(), 2u);
    PAEmitter* named = technique->getEmitters()[0];
    EXPECT_EQ(named->getName(), "spray");
    EXPECT_EQ(named->getEmitterType(), "Point");
    EXPECT_EQ(named->getSystem(), technique);
    EXPECT_EQ(technique->getEmitters()[1]->getName(), "");
}

TEST_F(PAEmitterTranslatorTest, PlainNumbersBecomeFixedAttributes)
{
    // Pairs a keyword with the getter of the attribute it should fill, so that one loop covers
    // them all.
    struct Case {
        const char* keyword;
        PADynamicAttribute* (PAEmitter::*get)() const;
    };
    const Case cases[] = {
        {"emission_rate", &PAEmitter::getDynEmissionRate},
        {"time_to_live", &PAEmitter::getDynTotalTimeToLive},
        {"mass", &PAEmitter::getDynParticleMass},
        {"velocity", &PAEmitter::getDynVelocity},
        {"duration", &PAEmitter::getDynDuration},
        {"repeat_delay", &PAEmitter::getDynRepeatDelay},
        {"angle", &PAEmitter::getDynAngle},
        {"all_particle_dimensions", &PAEmitter::getDynAllDimensions},
        {"particle_width", &PAEmitter::getDynWidth},
        {"particle_height", &PAEmitter::getDynHeight},
        {"particle_depth", &PAEmitter::getDynDepth},
    };
    for (const Case& c : cases) {
        // The second line repeats the keyword with two numbers; it is malformed and must not
        // replace the 25 set before it.
        PAEmitter* e = emitter(std::string(c.keyword) + " 25\n" + c.keyword + " 1 2");
        PADynamicAttribute* attribute = (e->*c.get)();
        ASSERT_NE(attribute, nullptr) << c.keyword;
        EXPECT_EQ(attribute->getKind(), PADynamicAttribute::Fixed) << c.keyword;
        EXPECT_EQ(attribute->getValue(0.0f), 25.0f) << c.keyword;
    }
}

TEST_F(PAEmitterTranslatorTest, NestedSectionsGiveDynamicAttributes)
{
    // The control points are written in reverse order on purpose, and the camera_dependency
    // section is one that gives no attribute and must not disturb its neighbours.
    PAEmitter* e = emitter(R"(emission_rate dyn_random
    {
        min 10
        max 40
    }
    velocity dyn_curved_linear
    {
        control_point 1 10
        control_point 0 0
    }
    camera_dependency
    {
        distance_threshold 5
    })");
    EXPECT_EQ(e->getDynEmissionRate()->getKind(), PADynamicAttribute::Random);
    // The value is drawn at random, so several draws are checked against the range, whose upper
    // end is not included.
    for (int i = 0; i < 20; ++i) {
        const float rate = e->getDynEmissionRate()->getValue(0.0f);
        EXPECT_GE(rate, 10.0f);
        EXPECT_LT(rate, 40.0f);
    }
    // Once sorted, the curve runs from 0 at 0 to 10 at 1, so 0.5 gives 5.
    EXPECT_FLOAT_EQ(e->getDynVelocity()->getValue(0.5f), 5.0f);
}

TEST_F(PAEmitterTranslatorTest, TheCompiledTreeKeepsNoAttributeItGaveAway)
{
    translate("emitter Point\n{\n velocity dyn_random\n {\n min 1\n }\n}");
    bool first = false;
    // No text is given: the name alone brings back the tree that translate() has just worked on.
    const fw::PAAbstractNodeList* nodes = compiler.compile(lastName, first);
    auto* top = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
    auto* section = static_cast<fw::PAObjectAbstractNode*>(top->children.front());
    // The path down is technique, emitter, then the velocity section, each the first child of the
    // one above.
    auto* attributeSection = section->children.front();
    // The emitter owns the attribute now; a pointer left in the tree would dangle once the emitter
    // is gone.
    EXPECT_EQ(attributeSection->context, nullptr);
}

TEST_F(PAEmitterTranslatorTest, EmitsSetsTheKindAndOptionallyTheName)
{
    struct Case {
        std::string line;
        PAEmitter::EmitsType type;
        std::string name;
    };
    // Each line follows "emits technique_particle old", so whatever it fails to set shows up as
    // Technique or "old". Without a name only the kind changes, an unknown kind still lets the
    // name through, and a line with too many words changes neither.
    const Case cases[] = {
        {"emits emitter_particle sparks", PAEmitter::EmitsType::Emitter, "sparks"},
        {"emits technique_particle fire", PAEmitter::EmitsType::Technique, "fire"},
        {"emits affector_particle a", PAEmitter::EmitsType::Affector, "a"},
        {"emits system_particle s", PAEmitter::EmitsType::System, "s"},
        {"emits visual_particle", PAEmitter::EmitsType::VisualParticle, "old"},
        {"emits smoke_particle new", PAEmitter::EmitsType::Technique, "new"},
        {"emits visual_particle a b", PAEmitter::EmitsType::Technique, "old"},
    };
    for (const Case& c : cases) {
        PAEmitter* e = emitter("emits technique_particle old\n" + c.line);
        EXPECT_EQ(e->getEmitsType(), c.type) << c.line;
        EXPECT_EQ(e->getEmitsName(), c.name) << c.line;
    }
}

TEST_F(PAEmitterTranslatorTest, ValuesMustHaveTheirFormOrAreIgnored)
{
    PAEmitter* e = emitter(R"(direction 0 0 5
direction 1 0
position 1 2 3
position 4 5 6 7
orientation 1 0 0 0
texture_coords 70000
colour 0.5 0.25 1 1
colour 1 0 0
keep_local true
auto_direction yes)");
    // The direction is stored at unit length, so 0 0 5 becomes 0 0 1; the two-number line after it
    // is ignored.
    EXPECT_EQ(e->getParticleDirection(), Vec3(0, 0, 1));
    // The second position has four numbers and is ignored, just as the colour with three is.
    EXPECT_EQ(e->getPosition(), Vec3(1, 2, 3));
    // Scripts write the real part first, so 1 0 0 0 is no rotation at all.
    EXPECT_EQ(e->getParticleOrientation(), fw::Quaternion());
    // The value is kept in 16 bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(e->getParticleTextureCoords(), 4464);
    EXPECT_EQ(e->getParticleColour(), Vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(e->isKeepLocal());
    // "yes" is not a boolean word here, so the setting stays at false.
    EXPECT_FALSE(e->isAutoDirection());

    PAEmitter* turned = emitter("orientation 0 1 0 0");
    // The constructor takes the real part last, so the script's 0 1 0 0 appears as x = 1 with the
    // other parts 0.
    EXPECT_EQ(turned->getParticleOrientation(), fw::Quaternion(1, 0, 0, 0));
}

TEST_F(PAEmitterTranslatorTest, ScriptDisabledEmitterStaysDisabledAfterEveryRestart)
{
    PAEmitter* e = emitter("enabled false");
    EXPECT_FALSE(e->isEnabled());
    // Enabling by hand lasts only until the next start, which puts back the value from the script.
    // The second start shows that this value is not used up by the first.
    e->setEnabled(true);
    e->handleSystemStart();
    EXPECT_FALSE(e->isEnabled());
    e->handleSystemStart();
    EXPECT_FALSE(e->isEnabled());
}

TEST_F(PAEmitterTranslatorTest, RangesAndBurstReachTheParticles)
{
    // Both ends of every range are equal, so the random pick between them has just one outcome.
    // The keywords also mix the two word orders, such as start_colour_range and
    // range_start_orientation.
    PAEmitter* e = emitter(R"(start_texture_coords_range 2
end_texture_coords 2
force_emission true
emission_rate 12
start_colour_range 0.5 0.5 0.5 1
end_colour_range 0.5 0.5 0.5 1
range_start_orientation 0 0 1 0
end_orientation_range 0 0 1 0)");
    fw::PAParticle3D particle;
    e->initEmittedParticle(&particle);
    EXPECT_EQ(particle.textureFrame, 2);
    EXPECT_EQ(particle.color, Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // The script's 0 0 1 0 is y = 1 once its leading real part is moved to the end.
    EXPECT_EQ(particle.orientation, fw::Quaternion(0, 1, 0, 0));
    // A forced emission hands out the whole rate at the first request, whatever the time step: 12,
    // where 0.1 seconds at 12 a second would give about one. After that nothing more is asked for.
    EXPECT_EQ(e->requestedParticleCount(0.1f), 12u);
    EXPECT_EQ(e->requestedParticleCount(0.1f), 0u);
}

TEST_F(PAEmitterTranslatorTest, ShapeKeywordsReachTheirShape)
{
    auto* box = static_cast<fw::FWPABoxEmitter*>(emitter("box_width 4\nbox_em_height 6\nbox_depth 8 9", "Box"));
    EXPECT_EQ(box->getEmitterType(), "Box");
    EXPECT_EQ(box->getWidth(), 4.0f);
    EXPECT_EQ(box->getHeight(), 6.0f);
    // The depth line has two numbers, so the box keeps its default of 100.
    EXPECT_EQ(box->getDepth(), 100.0f);

    auto* circle = static_cast<fw::PACircleEmitter*>(emitter(
        "radius 7\ncircle_em_step 0.5\ncircle_em_angle 1\nemit_random false\nnormal 0 0 1 5\nangle 3", "Circle"));
    EXPECT_EQ(circle->getRadius(), 7.0f);
    EXPECT_EQ(circle->getStep(), 0.5f);
    EXPECT_EQ(circle->getCircleAngle(), 1.0f);
    EXPECT_FALSE(circle->isRandom());
    EXPECT_EQ(circle->getNormal(), Vec3(0, 0, 1));
    // "angle" is the shared spread angle, never the circle's.
    EXPECT_EQ(circle->getDynAngle()->getValue(0.0f), 3.0f);

    auto* line = static_cast<fw::PALineEmitter*>(
        emitter("line_em_end 1 2 3\nmax_increment 2\nmin_increment 1\nmax_deviation 0.5\nend 1 2", "Line"));
    // The closing "end 1 2" is a number short and must not disturb the end point set before it.
    EXPECT_EQ(line->getEnd(), Vec3(1, 2, 3));
    EXPECT_EQ(line->getMaxIncrement(), 2.0f);
    EXPECT_EQ(line->getMinIncrement(), 1.0f);
    EXPECT_EQ(line->getMaxDeviation(), 0.5f);

    auto* positions = static_cast<fw::PAPositionEmitter*>(
        emitter("add_position 1 0 0\nadd_position 2 0\nadd_position 0 0 3\nrandom_position false", "Position"));
    // Each add_position appends instead of replacing; the one with two numbers is dropped, and the
    // other two keep their order.
    EXPECT_EQ(positions->getPositions(), (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(0, 0, 3)}));
    EXPECT_FALSE(positions->isRandom());

    auto* sphere = static_cast<fw::PASphereSurfaceEmitter*>(emitter("sphere_surface_em_radius 3", "SphereSurface"));
    EXPECT_EQ(sphere->getRadius(), 3.0f);

    // A keyword of another shape is no setting of this one.
    auto* point = emitter("radius 7\nbox_width 3\nadd_position 1 1 1\nvelocity 9");
    // The foreign keywords are passed over one by one without ending the section, so the velocity
    // written after them still takes effect.
    EXPECT_EQ(point->getDynVelocity()->getValue(0.0f), 9.0f);
}

} // namespace
