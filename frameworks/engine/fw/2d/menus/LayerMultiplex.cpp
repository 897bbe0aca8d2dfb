/*
 * Keeps several layers in a list and makes one of them a child at a time. The list holds its own
 * reference to each layer, so a layer taken off the screen survives until it is shown again,
 * released by switchToAndReleaseMe() or let go by the destructor. Both switches ask showable()
 * first and only then remove the old child, store the new index and add the new one.
 */
#include "2d/menus/LayerMultiplex.h"

#include <cstdio>

#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw {

LayerMultiplex* LayerMultiplex::create(const Vector<Layer*>& layers)
{
    return createInitialized<LayerMultiplex>(&LayerMultiplex::initWithArray, layers);
}

LayerMultiplex::~LayerMultiplex()
{
    // Cleanup runs over the whole list before the first release, so no listed layer loses the
    // list's reference while another is still being cleaned up.
    for (Layer* layer : _layers) {
        if (layer) {
            layer->cleanup();
        }
    }
    for (Layer* layer : _layers) {
        FW_SAFE_RELEASE(layer);
    }
}

bool LayerMultiplex::init()
{
    if (!Layer::init()) {
        return false;
    }
    // With an empty list this index refers to nothing yet; addLayer() does not show what it
    // appends, so a switch has to follow.
    _enabledLayer = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers)
{
    if (!Layer::init()) {
        return false;
    }
    // Room for what is already listed plus the new layers; null entries are skipped, so this is an
    // upper bound.
    _layers.reserve(_layers.size() + static_cast<size_t>(layers.size()));
    for (Layer* layer : layers) {
        addLayer(layer);
    }
    _enabledLayer = 0;
    if (!_layers.empty()) {
        addChild(_layers.front());
    }
    return true;
}

void LayerMultiplex::addLayer(Layer* layer)
{
    if (!layer) {
        log("LayerMultiplex::addLayer: the layer is nullptr");
        return;
    }
    layer->retain();
    _layers.push_back(layer);
}

Layer* LayerMultiplex::getLayerAt(int n) const
{
    if (n < 0 || static_cast<size_t>(n) >= _layers.size()) {
        return nullptr;
    }
    return _layers[static_cast<size_t>(n)];
}

Layer* LayerMultiplex::showable(int n, const char* operation) const
{
    if (n < 0 || static_cast<size_t>(n) >= _layers.size()) {
        log("LayerMultiplex::%s: no layer %d among %d", operation, n, getLayerCount());
        return nullptr;
    }
    Layer* layer = _layers[static_cast<size_t>(n)];
    if (!layer) {
        log("LayerMultiplex::%s: layer %d was released", operation, n);
    }
    return layer;
}

void LayerMultiplex::switchTo(int n)
{
    Layer* next = showable(n, "switchTo");
    if (!next) {
        return;
    }
    // Switching to the layer already shown removes it with cleanup and adds it again; the list's
    // reference keeps it alive in between.
    removeChild(getLayerAt(static_cast<int>(_enabledLayer)), true);
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(next);
}

void LayerMultiplex::switchToAndReleaseMe(int n)
{
    Layer* next = showable(n, "switchToAndReleaseMe");
    if (!next) {
        return;
    }
    // The cast cannot meet a negative number, as showable() has already refused those.
    if (static_cast<unsigned int>(n) == _enabledLayer) {
        log("LayerMultiplex::switchToAndReleaseMe: layer %d is the one shown", n);
        return;
    }
    Layer* shown = getLayerAt(static_cast<int>(_enabledLayer));
    removeChild(shown, true);
    if (shown) {
        // The slot is emptied, not erased, so the other indices keep their meaning. With three
        // layers, going from 0 to 2 leaves the count at 3, and a later switchTo(0) is refused.
        _layers[_enabledLayer] = nullptr;
        shown->release();
    }
    _enabledLayer = static_cast<unsigned int>(n);
    addChild(next);
}

std::string LayerMultiplex::getDescription() const
{
    char buf[80];
    std::snprintf(buf, sizeof(buf), "<LayerMultiplex | Tag = %d, Layers = %d", _tag, getLayerCount());
    return buf;
}

} // namespace fw
