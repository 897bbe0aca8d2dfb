/*
 * Checks how observer sections and the event handlers inside them are translated. Most tests build
 * a technique from one observer section, take its single observer and read the settings back
 * through getters; the position observer is also run on a particle, since its effect shows best
 * that way. Handler sections are reached through their observer, which must list them in script
 * order and be their parent. The last test works on the node tree directly to show that a handler
 * in the wrong place makes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"

namespace {

using fw::ComparisonOperator;
using fw::PAObserver;
using fw::test::translateTechnique;

// The only observer of a technique translated from one observer section.
PAObserver* translateObserver(const std::string& section)
{
    fw::PAScriptCompiler compiler;
    fw::PAParticleSystem3D* technique = translateTechnique(compiler, section);
    // A wrong count is reported but does not stop the test, so an empty list still has to be dealt
    // with in the return below. Callers assert on the null it gives.
    EXPECT_EQ(technique->getObservers().size(), 1u) << section;
    return technique->getObservers().empty() ? nullptr : technique->getObservers().front();
}

TEST(PAObserverTypeTranslators, ThresholdsNeedAnOperatorAndANumberExactly)
{
    struct Case {
        const char* property;
        ComparisonOperator op;
        unsigned int threshold;
    };
    // The rows that are refused show the defaults, LESS_THAN and 0. An operator alone, a surplus
    // word or text in place of the number drops the whole property, so "equals many" does not even
    // set EQUALS. An unknown operator word is milder: "sometimes 6" still sets the threshold to 6.
    const Case cases[] = {
        {"count_threshold greater_than 3", ComparisonOperator::GREATER_THAN, 3},
        {"count_threshold equals 4", ComparisonOperator::EQUALS, 4},
        {"count_threshold sometimes 6", ComparisonOperator::LESS_THAN, 6}, // unknown word keeps the operator
        {"count_threshold equals", ComparisonOperator::LESS_THAN, 0},
        {"count_threshold equals 4 5", ComparisonOperator::LESS_THAN, 0},
        {"count_threshold equals many", ComparisonOperator::LESS_THAN, 0},
    };
    for (const Case& c : cases) {
        auto* observer = static_cast<fw::PAOnCountObserver*>(
            translateObserver(std::string("observer OnCount\n{\n") + c.property + "\n}"));
        ASSERT_NE(observer, nullptr);
        EXPECT_EQ(observer->getCompare(), c.op) << c.property;
        EXPECT_EQ(observer->getThreshold(), c.threshold) << c.property;
    }
}

TEST(PAObserverTypeTranslators, EachTypeReadsItsOwnKeywordsBesideTheCommonOnes)
{
    // The name and enabled are read for observers in general, while on_time and since_start_system
    // belong to this type. Mixing them in one section shows that neither group hides the other.
    auto* time = static_cast<fw::PAOnTimeObserver*>(
        translateObserver("observer OnTime t\n{\n on_time equals 2.0\n since_start_system true\n enabled false\n}"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getName(), "t");
    EXPECT_EQ(time->getObserverType(), "OnTime");
    EXPECT_EQ(time->getCompare(), ComparisonOperator::EQUALS);
    EXPECT_EQ(time->getThreshold(), 2.0f);
    EXPECT_TRUE(time->isSinceStartSystem());
    EXPECT_FALSE(time->isEnabled());

    auto* velocity = static_cast<fw::PAOnVelocityObserver*>(
        translateObserver("observer OnVelocity\n{\n velocity_threshold greater_than 1.5\n}"));
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->getCompare(), ComparisonOperator::GREATER_THAN);
    EXPECT_EQ(velocity->getThreshold(), 1.5f);

    auto* random =
        static_cast<fw::PAOnRandomObserver*>(translateObserver("observer OnRandom\n{\n random_threshold 0.9\n}"));
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->getThreshold(), 0.9f);

    // The two axes are separate properties, so the faulty x line must not undo the y line before
    // it.
    auto* position = static_cast<fw::PAOnPositionObserver*>(
        translateObserver("observer OnPosition\n{\n position_y greater_than 10\n position_x less_than\n}"));
    ASSERT_NE(position, nullptr);
    fw::PAParticle3D particle;
    particle.position.set(-100.0f, 11.0f, 0.0f); // x is not tested: its property lacked a number
    EXPECT_TRUE(position->observe(&particle, 0.1f));
    // 11 > 10 was met above and 9 > 10 is not. Had the x line switched on a test for less than 0,
    // the -100 could have met it here.
    particle.position.y = 9.0f;
    EXPECT_FALSE(position->observe(&particle, 0.1f));
}

TEST(PAObserverTypeTranslators, HandlersAttachToTheirObserverWithTheirSettings)
{
    // The handler types are mixed on purpose with DoNothing, which is not a known type. It must be
    // passed over without spoiling the four before it.
    PAObserver* observer = translateObserver(R"(observer OnExpire
{
    handler DoPlacementParticle place
    {
        force_emitter sparks
        number_of_particles 5
        inherit_position false
        inherit_colour true
        inherit_depth true
    }
    handler DoScale
    {
        scale_fraction 0.5
        scale_type st_velocity
    }
    handler DoAffector
    {
        force_affector push
        pre_post true
    }
    handler DoEnableComponent
    {
        enable_component technique_component smoke false
    }
    handler DoNothing
    {
    }
})");
    ASSERT_NE(observer, nullptr);
    const auto& handlers = observer->getEventHandlers();
    // Five sections give four handlers. The count is asserted because the code below takes them by
    // index and casts each according to its place in the script.
    ASSERT_EQ(handlers.size(), 4u);
    for (fw::PAEventHandler* handler : handlers) {
        // Each handler must point back to the observer it was attached to.
        EXPECT_EQ(handler->getParentObserver(), observer);
    }
    auto* place = static_cast<fw::PADoPlacementParticleEventHandler*>(handlers[0]);
    EXPECT_EQ(place->getName(), "place");
    EXPECT_EQ(place->getEventHandlerType(), "DoPlacementParticle");
    EXPECT_EQ(place->getForceEmitterName(), "sparks");
    EXPECT_EQ(place->getNumberOfParticles(), 5u);
    EXPECT_FALSE(place->_inheritPosition);
    EXPECT_TRUE(place->_inheritColour);
    EXPECT_TRUE(place->_inheritParticleDepth);
    // The script does not mention the width, so this shows that the other inherit settings leave
    // it alone.
    EXPECT_FALSE(place->_inheritParticleWidth);

    auto* scale = static_cast<fw::PADoScaleEventHandler*>(handlers[1]);
    EXPECT_EQ(scale->getScaleFraction(), 0.5f);
    // The script word st_velocity stands for the enum value VELOCITY.
    EXPECT_EQ(scale->getScaleType(), fw::PADoScaleEventHandler::VELOCITY);

    auto* affector = static_cast<fw::PADoAffectorEventHandler*>(handlers[2]);
    EXPECT_EQ(affector->getAffectorName(), "push");
    EXPECT_TRUE(affector->getPrePost());

    auto* enable = static_cast<fw::PADoEnableComponentEventHandler*>(handlers[3]);
    EXPECT_EQ(enable->getComponentType(), fw::PADoEnableComponentEventHandler::TECHNIQUE_COMPONENT);
    EXPECT_EQ(enable->getComponentName(), "smoke");
    EXPECT_FALSE(enable->isComponentEnabled());
}

TEST(PAObserverTypeTranslators, EnableComponentReadsOnlyAFullTriple)
{
    struct Case {
        const char* property;
        fw::PADoEnableComponentEventHandler::ComponentType type;
        const char* name;
        bool enable;
    };
    // The property needs exactly three words after it: type, name and switch. With one, two or
    // four the handler keeps EMITTER_COMPONENT, an empty name and true. An unknown type word among
    // three does not refuse the line: "gizmo_component a false" keeps the default type but still
    // sets the name a and the switch to false.
    const Case cases[] = {
        {"enable_component affector_component a false", fw::PADoEnableComponentEventHandler::AFFECTOR_COMPONENT, "a",
         false},
        {"enable_component gizmo_component a false", fw::PADoEnableComponentEventHandler::EMITTER_COMPONENT, "a",
         false},
        {"enable_component observer_component a", fw::PADoEnableComponentEventHandler::EMITTER_COMPONENT, "", true},
        {"enable_component observer_component", fw::PADoEnableComponentEventHandler::EMITTER_COMPONENT, "", true},
        {"enable_component observer_component a true b", fw::PADoEnableComponentEventHandler::EMITTER_COMPONENT, "",
         true},
    };
    for (const Case& c : cases) {
        PAObserver* observer = translateObserver(
            std::string("observer OnEmission\n{\n handler DoEnableComponent\n {\n") + c.property + "\n }\n}");
        ASSERT_NE(observer, nullptr);
        // Asserted before the handler is taken by index. The handler is attached even where its
        // only property is refused.
        ASSERT_EQ(observer->getEventHandlers().size(), 1u);
        auto* handler = static_cast<fw::PADoEnableComponentEventHandler*>(observer->getEventHandlers()[0]);
        EXPECT_EQ(handler->getComponentType(), c.type) << c.property;
        EXPECT_EQ(handler->getComponentName(), c.name) << c.property;
        EXPECT_EQ(handler->isComponentEnabled(), c.enable) << c.property;
    }
}

TEST(PAObserverTypeTranslators, AHandlerOutsideAnObserverIsIgnored)
{
    fw::PAScriptCompiler compiler;
    // The text is only compiled here and not translated, so the nodes have no objects yet and the
    // test can choose what the outer section stands for.
    const fw::PAAbstractNodeList* nodes =
        fw::test::compileText(compiler, "alias a\n{\n handler DoExpire\n {\n }\n}\n", "alias.pu");
    ASSERT_TRUE(nodes && !nodes->empty());
    auto* alias = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
    fw::PAParticleSystem3D* notAnObserver = fw::PAParticleSystem3D::create();
    // The context is set but is of the wrong class, so a handler translator that looked only for
    // null would take a technique for an observer.
    alias->context = notAnObserver; // whatever the section made, it is no observer
    fw::PAScriptTranslator dispatcher;
    for (fw::PAAbstractNode* child : alias->children) {
        dispatcher.processNode(&compiler, child);
        // A null context after processing means that no handler was made for the node.
        EXPECT_EQ(child->context, nullptr);
    }
}

} // namespace
