// Nothing in this program names the scene components' classes, so only the
// library's own registration can have put them in the object factory.
#include <gtest/gtest.h>

#include "2d/Component.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"

namespace fw::test {
namespace {

TEST(SceneComponentsByName, TheFactoryMakesANewComponentForEachClassName)
{
    const struct {
        const char* className;
        const char* componentName;
    } cases[] = {{"ComAudio", "FWComAudio"}, {"ComAttribute", "FWComAttribute"}};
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
