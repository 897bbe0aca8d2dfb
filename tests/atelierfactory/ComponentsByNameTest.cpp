// Nothing in this program names the scene components' classes, so only the
// module's own registration can have put them in the object factory.
#include <gtest/gtest.h>

#include "2d/Component.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/SceneComponentTypes.h"

namespace fw::test {
namespace {

TEST(SceneComponentsByName, TheFactoryMakesANewComponentForEachClassName)
{
    const struct {
        const char* className;
        const char* componentName;
    } cases[] = {{"ComAudio", "FWComAudio"},
                 {"ComAttribute", "FWComAttribute"},
                 {"ComRender", "FWComRender"},
                 {"ComController", "FWComController"},
                 {"ComExtensionData", "ComExtensionData"}};
    atelier::registerSceneComponentTypes();
    // A second registration changes nothing.
    atelier::registerSceneComponentTypes();
    for (const auto& c : cases) {
        Ref* first = ObjectFactory::getInstance()->createObject(c.className);
        Ref* second = ObjectFactory::getInstance()->createObject(c.className);
        auto* component = dynamic_cast<Component*>(first);
        ASSERT_NE(component, nullptr) << c.className;
        EXPECT_EQ(component->getName(), c.componentName);
        EXPECT_NE(first, second) << c.className;
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace fw::test
