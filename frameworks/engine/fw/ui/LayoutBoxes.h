// Layouts with their type preset: HBox stacks its children from left to
// right, VBox from top to bottom, and RelativeBox places them against its
// edges and against each other. They describe themselves as "Layout" and
// clone as plain layouts of the same type.
#pragma once

#include "base/fwCreate.h"
#include "ui/Layout.h"

namespace fw::ui {

// What the boxes share: a layout whose init presets the type.
template <class Box, Layout::Type kType>
class PresetLayout : public Layout {
public:
    // Initialised and autoreleased; null when init fails.
    static Box* create() { return createInitialized<Box>(&Box::init); }
    // The same, then the given content size.
    static Box* create(const Size& size) { return createInitialized<Box>(&Box::initWithSize, size); }

    // The layout's init, then the box's type.
    bool init() override
    {
        if (!Layout::init()) {
            return false;
        }
        setLayoutType(kType);
        return true;
    }
    // init (this class's or a subclass's), then the content size.
    virtual bool initWithSize(const Size& size)
    {
        if (!init()) {
            return false;
        }
        setContentSize(size);
        return true;
    }

protected:
    ~PresetLayout() override = default;
};

class HBox : public PresetLayout<HBox, Layout::Type::HORIZONTAL> {
protected:
    ~HBox() override = default;
};

class VBox : public PresetLayout<VBox, Layout::Type::VERTICAL> {
protected:
    ~VBox() override = default;
};

class RelativeBox : public PresetLayout<RelativeBox, Layout::Type::RELATIVE> {
protected:
    ~RelativeBox() override = default;
};

} // namespace fw::ui
