/*
 * Turns a change of visibility into tracking or untracking the link's node, so repeating a state
 * never restarts or ends a trail.
 */
#include "extensions/Particle3D/PA/renderers/PARibbonTrailVisualData.h"

#include "extensions/Particle3D/PA/renderers/PARibbonTrail.h"

namespace fw {

void PARibbonTrailVisualData::setVisible(bool visible)
{
    if (visible == _visible) {
        return;
    }
    if (_trail) {
        if (visible) {
            _trail->trackNode(_node);
        } else {
            _trail->untrackNode(_node);
        }
    }
    _visible = visible;
}

} // namespace fw
