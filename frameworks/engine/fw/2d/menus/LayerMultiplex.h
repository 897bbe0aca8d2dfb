// Holds a list of layers and shows exactly one of them as its child.
#pragma once

#include <vector>

#include "2d/menus/Layer.h"

namespace fw {

class LayerMultiplex : public Layer {
public:
    // Shows the first layer, if any.
    static LayerMultiplex* create(const Vector<Layer*>& layers);
    // Public so that a script's constructor binding can make a bare layer.
    LayerMultiplex() = default;

    bool init() override;
    // Retains every layer and shows the first; an empty list shows nothing.
    bool initWithArray(const Vector<Layer*>& layers);

    // Appends and retains the layer without showing it. Null is refused.
    void addLayer(Layer* layer);
    // Removes the shown layer (cleaning it up) and shows layer n. An index
    // outside the list, or of a slot emptied by switchToAndReleaseMe, is
    // refused with a log line and nothing changes.
    void switchTo(int n);
    // The same, and lets go of the layer that was shown: its slot stays
    // empty. Switching to the shown layer itself is refused, as it would
    // empty the slot it is about to show.
    void switchToAndReleaseMe(int n);

    int getEnabledLayer() const { return static_cast<int>(_enabledLayer); }
    // Listed layers, counting emptied slots.
    int getLayerCount() const { return static_cast<int>(_layers.size()); }
    // Null for an index outside the list or an emptied slot.
    Layer* getLayerAt(int n) const;

    // "<LayerMultiplex | Tag = %d, Layers = %d" (no closing bracket).
    std::string getDescription() const override;

protected:
    // Cleans up every listed layer, then lets go of them.
    ~LayerMultiplex() override;

    // The layer to show next, or null (with the reason logged) when n may
    // not be shown.
    Layer* showable(int n, const char* operation) const;

    unsigned int _enabledLayer = 0;
    // Retained; a slot is null once switchToAndReleaseMe has let go of it.
    std::vector<Layer*> _layers;
};

} // namespace fw
