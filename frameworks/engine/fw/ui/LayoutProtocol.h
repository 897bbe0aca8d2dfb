// What a layout manager sees of a container: its size, the nodes it places
// and a way back to the container's own pass. Managers place the elements
// once per pass and are thrown away.
#pragma once

#include "base/Ref.h"
#include "base/fwVector.h"
#include "math/Geometry.h"

namespace fw {

class Node;

namespace ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    // An autoreleased manager for one pass, or null when the children keep
    // their positions.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

// Places a container's elements; one kind per layout type.
class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    ~LayoutManager() override = default;
};

} // namespace ui
} // namespace fw
