#include "editor-support/atelier/armature/DecorativeDisplay.h"

#include <new>

#include "base/fwCreate.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/ColliderDetector.h"

namespace atelier {

namespace {

template <class T>
void replaceRetained(T*& slot, T* value)
{
    if (slot == value) {
        return;
    }
    if (value) {
        value->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = value;
}

} // namespace

DecorativeDisplay* DecorativeDisplay::create()
{
    return fw::createInitialized<DecorativeDisplay>(&DecorativeDisplay::init);
}

DecorativeDisplay::~DecorativeDisplay()
{
    replaceRetained<DisplayData>(_displayData, nullptr);
    replaceRetained<fw::Node>(_display, nullptr);
    replaceRetained<ColliderDetector>(_colliderDetector, nullptr);
}

void DecorativeDisplay::setDisplay(fw::Node* display)
{
    replaceRetained(_display, display);
}
void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    replaceRetained(_displayData, data);
}
void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    replaceRetained(_colliderDetector, detector);
}

} // namespace atelier
