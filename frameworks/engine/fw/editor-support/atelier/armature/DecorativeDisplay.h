// One display a bone can show: the node, the data it was made from and its
// collision contours. Each is retained.
#pragma once

#include "2d/Node.h"
#include "base/Ref.h"

namespace atelier {

class ColliderDetector;
class DisplayData;

class DecorativeDisplay : public fw::Ref {
public:
    static DecorativeDisplay* create();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(fw::Node* display);
    virtual fw::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

protected:
    fw::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

} // namespace atelier
