// Layouts with their type preset: HBox stacks its children from left to
// right, VBox from top to bottom, and RelativeBox places them against its
// edges and against each other. They describe themselves as "Layout" and
// clone as plain layouts of the same type.
#pragma once

#include "ui/Layout.h"

namespace fw::ui {

class HBox : public Layout {
public:
    // Initialised and autoreleased; null when init fails.
    static HBox* create();
    // The same, then the given content size.
    static HBox* create(const Size& size);

    // The layout's init, then the horizontal type.
    bool init() override;
    // init (this class's or a subclass's), then the content size.
    virtual bool initWithSize(const Size& size);

protected:
    ~HBox() override = default;
};

class VBox : public Layout {
public:
    static VBox* create();
    static VBox* create(const Size& size);

    // The layout's init, then the vertical type.
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~VBox() override = default;
};

class RelativeBox : public Layout {
public:
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);

    // The layout's init, then the relative type.
    bool init() override;
    virtual bool initWithSize(const Size& size);

protected:
    ~RelativeBox() override = default;
};

} // namespace fw::ui
