/*
 * Checks the tables that turn a type name from a particle script into a translator and a new
 * component. The first test fills a table of its own with a throwaway type, so its result depends
 * on no registered component. The second asks the shared registries for names they do not hold. In
 * both, a name that is not found must come back as a null pointer rather than a default or a
 * nearest match.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"
#include "extensions/Particle3D/PA/system/PATypeTable.h"

namespace {

using fw::PAScriptTranslator;

struct Widget : fw::Ref {
    static Widget* create()
    {
        auto* widget = new Widget();
        widget->autorelease();
        return widget;
    }
};

TEST(PATypeTable, NamesMatchExactlyAndEachCreateMakesANewComponent)
{
    PAScriptTranslator colour;
    PAScriptTranslator forceBase;
    fw::PATypeTable<Widget> table;
    table.add("Colour", &colour, &Widget::create);
    // A null creator is a legal entry: the name keeps its translator, but create gives null for
    // it.
    table.add("Dummy01", &forceBase, nullptr);

    struct Case {
        std::string name;
        PAScriptTranslator* translator;
        bool creates;
    };
    // The misses each differ from an entry in one small way: letter case, spelling or a trailing
    // space.
    const Case cases[] = {
        {"Colour", &colour, true},   {"colour", nullptr, false},     {"Color", nullptr, false},
        {"Colour ", nullptr, false}, {"Dummy01", &forceBase, false}, {"", nullptr, false},
    };
    // Widget::create autoreleases, so the pool must be open before the first create call; it frees
    // the widgets when the test ends.
    fw::AutoreleasePool pool;
    for (const Case& c : cases) {
        EXPECT_EQ(table.getTranslator(c.name), c.translator) << c.name;
        EXPECT_EQ(table.create(c.name) != nullptr, c.creates) << c.name;
    }

    Widget* first = table.create("Colour");
    Widget* second = table.create("Colour");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    // The one reference is the one from new, which the pool will drop, so the table keeps no hold
    // on what it makes.
    EXPECT_EQ(first->getReferenceCount(), 1u);
}

TEST(PAComponentRegistries, NamesWithoutATypeGiveNothing)
{
    for (const std::string name : {"Vertex", "box", ""}) {
        EXPECT_EQ(fw::PAEmitterRegistry::getInstance()->getTranslator(name), nullptr) << name;
        EXPECT_EQ(fw::PAEmitterRegistry::getInstance()->createEmitter(name), nullptr) << name;
        EXPECT_EQ(fw::PAAffectorRegistry::getInstance()->createAffector(name), nullptr) << name;
        EXPECT_EQ(fw::PAObserverRegistry::getInstance()->createObserver(name), nullptr) << name;
        EXPECT_EQ(fw::PAEventHandlerRegistry::getInstance()->createEventHandler(name), nullptr) << name;
        EXPECT_EQ(fw::PABehaviourRegistry::getInstance()->createBehaviour(name), nullptr) << name;
    }
    EXPECT_EQ(fw::PAEmitterRegistry::getInstance(), fw::PAEmitterRegistry::getInstance());
}

} // namespace
