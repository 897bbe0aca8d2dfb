// The layer-centred script input of fw.Layer: a script registers one handler
// per kind of input (touch, keypad, accelerometer) and switches each kind on
// and off with layer methods. The settings and the listeners built from them
// live in a LayerScriptInput kept as the layer's user object; the listeners
// hand script events to the script engine, which calls the layer's handlers.
#pragma once

#include <optional>

#include "base/Ref.h"

extern "C" {
#include "lua.h"
}

namespace fw {
class EventDispatcher;
class EventListener;
class Layer;
} // namespace fw

namespace fw::luamanual {

// One layer's input settings and the listeners made from them. It holds the
// listeners it stores (and the dispatcher they were added to) and takes them
// out of that dispatcher when it goes, which it does with its layer: their
// callbacks use the layer without holding it, so none may outlive it.
class LayerScriptInput : public Ref {
public:
    static LayerScriptInput* create();
    ~LayerScriptInput() override;

    // The layer's settings when its user object holds them; null when it holds
    // nothing or anything else (another user object is never read as these).
    static LayerScriptInput* of(Layer* layer);

    // Unset settings read as their defaults: all at once, no swallowing,
    // scene-graph order, every kind of input off.
    std::optional<int> touchMode;
    std::optional<bool> swallowTouches;
    std::optional<int> priority;
    std::optional<bool> touchEnabled;
    std::optional<bool> keyboardEnabled;
    std::optional<bool> accelerometerEnabled;

    // The listeners stored now. A listener stays stored after it was taken
    // out of the dispatcher (an unregistered handler) until it is replaced.
    EventListener* touchAllAtOnce() const { return _touchAllAtOnce; }
    EventListener* touchOneByOne() const { return _touchOneByOne; }
    EventListener* keyboard() const { return _keyboard; }
    EventListener* acceleration() const { return _acceleration; }

    // Adds the listener to the layer's dispatcher and stores it in the slot,
    // in place of the slot's listener (which must have been taken out).
    enum class Slot { TouchAllAtOnce, TouchOneByOne, Keyboard, Acceleration };
    void store(Slot slot, EventListener* listener, Layer* layer, int fixedPriority);
    // Takes the slot's listener out of the dispatcher; kept stored when asked.
    void takeOut(Slot slot, bool keepStored);

private:
    LayerScriptInput() = default;
    EventListener*& slotOf(Slot slot);

    EventListener* _touchAllAtOnce = nullptr;
    EventListener* _touchOneByOne = nullptr;
    EventListener* _keyboard = nullptr;
    EventListener* _acceleration = nullptr;
    EventDispatcher* _dispatcher = nullptr;
};

// Applies the touch settings: records enabled, takes any touch listener out,
// and when enabled adds a new one built from the mode, the swallowing and the
// priority. Nothing for a null layer or one whose user object is foreign.
void setTouchEnabledForLayer(Layer* layer, bool enabled);

} // namespace fw::luamanual
