/*
 * Keeps a bone's display node, its record and its collider detector alive together: each setter
 * goes through assignRetained, so the slot holds its own reference to what it was last given.
 */
#include "editor-support/atelier/armature/DecorativeDisplay.h"

#include <new>

#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/ColliderDetector.h"

namespace atelier {

DecorativeDisplay* DecorativeDisplay::create()
{
    return fw::createInitialized<DecorativeDisplay>(&DecorativeDisplay::init);
}

DecorativeDisplay::~DecorativeDisplay()
{
    // Assigning null drops the reference the matching setter took; a member never set is already
    // null.
    fw::assignRetained(_displayData, static_cast<DisplayData*>(nullptr));
    fw::assignRetained(_display, static_cast<fw::Node*>(nullptr));
    fw::assignRetained(_colliderDetector, static_cast<ColliderDetector*>(nullptr));
}

void DecorativeDisplay::setDisplay(fw::Node* display)
{
    fw::assignRetained(_display, display);
}
void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    fw::assignRetained(_displayData, data);
}
void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    fw::assignRetained(_colliderDetector, detector);
}

} // namespace atelier
