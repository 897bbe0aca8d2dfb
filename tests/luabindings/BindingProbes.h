// Classes whose bindings (data/probe.txt, module "probe") exercise each rule
// of the generated bindings: overload order, defaults, statics, results
// without a push, callbacks, record pointers, enumerations, narrowing and the
// constructor of a class that is not reference counted.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace fw::test {

class Probe : public Ref {
public:
    enum class Mode { OFF = 0, ON = 1, AUTO = 7 };

    Probe() = default;
    static Probe* create()
    {
        auto* probe = new Probe();
        probe->autorelease();
        return probe;
    }

    void add(Probe* child, int z, int tag)
    {
        lastChild = child;
        lastZ = z;
        lastTag = tag;
        lastName = "(tag)";
    }
    void add(Probe* child, int z, const std::string& name)
    {
        lastChild = child;
        lastZ = z;
        lastTag = -1;
        lastName = name;
    }

    void setPosition(float x, float y) { position = Vec2(x, y); }
    void setPosition(const Vec2& p) { position = p; }

    void setCallback(const std::function<void()>& callback)
    {
        this->callback = callback;
        ++callbackSets;
    }

    void setMatrix(const Mat4* matrix)
    {
        matrixGiven = matrix != nullptr;
        ++matrixSets;
    }

    // A result the bindings cannot push.
    Probe* find(const std::string& name) { return name == "self" ? this : nullptr; }

    static int count() { return 42; }
    static int pick(int n) { return n * 2; }
    static int pick() { return -1; }
    static void reset() { ++resets; }

    int sum(int a, int b = 10, int c = 100) { return a + b + c; }

    void setOpacity(unsigned char value) { opacity = value; }
    int getOpacity() const { return opacity; }

    void setLabel(const char* text)
    {
        label = text;
        labelStorage = text;
    }
    // Calls the callback between taking its texts and joining them.
    std::string joinAround(const std::string& first, const std::string& second)
    {
        if (callback) {
            callback();
        }
        return first + "|" + second;
    }
    const std::string& getLabel() const { return label; }
    const char* missingText() const { return nullptr; }

    void setMode(Mode value) { mode = value; }
    Mode getMode() const { return mode; }

    void scale(float factor) { position = Vec2(position.x * factor, position.y * factor); }

    Probe* getChild() const { return child; }
    void setChild(Probe* value) { child = value; }

    Probe* lastChild = nullptr;
    int lastZ = 0;
    int lastTag = 0;
    std::string lastName;
    Vec2 position;
    std::function<void()> callback;
    int callbackSets = 0;
    bool matrixGiven = false;
    int matrixSets = 0;
    int opacity = 0;
    std::string label;
    // Where the text setLabel was given lay.
    const void* labelStorage = nullptr;
    Mode mode = Mode::OFF;
    Probe* child = nullptr;
    static inline int resets = 0;
};

// Not reference counted: a script's "new" makes one that Lua owns.
class ProbeRecord {
public:
    ProbeRecord() { ++alive; }
    explicit ProbeRecord(int value) : value(value) { ++alive; }
    ~ProbeRecord() { --alive; }

    int getValue() const { return value; }
    void setValue(int v) { value = v; }

    int value = 0;
    static inline int alive = 0;
};

} // namespace fw::test
