/*
 * Shows or hides one beam by rewriting the width of every slot of its chain; the other element
 * values stay.
 */
#include "extensions/Particle3D/PA/renderers/PAParticle3DBeamVisualData.h"

#include "extensions/Particle3D/PA/renderers/PABillboardChain.h"

namespace fw {

void PAParticle3DBeamVisualData::setVisible(bool visible, float width)
{
    if (!_chain) {
        return;
    }
    for (size_t i = 0; i < _chain->getMaxElementsPerChain(); ++i) {
        PABillboardChain::ChainElement element = _chain->getElement(_chainIndex, i);
        element.width = visible ? width : 0.0f;
        // Going through setElement marks the vertices for rebuilding.
        _chain->setElement(_chainIndex, i, element);
    }
}

} // namespace fw
