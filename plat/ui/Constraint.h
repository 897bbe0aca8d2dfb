// One layout rule between two views' edges, centres or sizes:
//   item1.attribute1  (= or >=)  item2.attribute2 x multiplier + constant
// or, without a second item, item1.attribute1 (= or >=) constant. Rules
// below the required priority give way to stronger ones. The constant and
// the priority may change later; the layout follows.
#pragma once

#include <memory>
#include <string>

namespace plat::ui {

class View;

enum class Attribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

enum class Relation { Equal, GreaterThanOrEqual };

namespace LayoutPriority {
constexpr float Required = 1000.0f;
constexpr float DefaultHigh = 750.0f;
constexpr float DefaultLow = 250.0f;
// How strongly a fitting size keeps a view small.
constexpr float FittingSizeLevel = 50.0f;
} // namespace LayoutPriority

class Constraint {
public:
    // Both items must be shared views. Throws std::invalid_argument for a
    // pairing that means nothing: no first item or attribute, a second item
    // without an attribute, an edge against a size, or across the two axes.
    static std::shared_ptr<Constraint> create(View* item1, Attribute attribute1, Relation relation, View* item2,
                                              Attribute attribute2, double multiplier = 1.0, double constant = 0.0);
    // item1.attribute1 (= or >=) constant; only for widths and heights.
    static std::shared_ptr<Constraint> create(View* item1, Attribute attribute1, Relation relation, double constant);

    // Null once the view is gone.
    View* firstItem() const { return _item1.lock().get(); }
    View* secondItem() const { return _item2.lock().get(); }
    bool hasSecondItem() const { return _hasItem2; }
    Attribute firstAttribute() const { return _attribute1; }
    Attribute secondAttribute() const { return _attribute2; }
    Relation relation() const { return _relation; }
    double multiplier() const { return _multiplier; }

    double constant() const { return _constant; }
    void setConstant(double constant);
    float priority() const { return _priority; }
    // Clamped to 1 ... 1000.
    void setPriority(float priority);

    // A name that shows in layout errors.
    const std::string& identifier() const { return _identifier; }
    void setIdentifier(std::string identifier) { _identifier = std::move(identifier); }

    // The view that holds it, while it is held.
    View* holder() const { return _holder; }

    bool isHorizontal() const;
    std::string describe() const;

private:
    friend class View;
    Constraint() = default;
    void changed();

    std::weak_ptr<View> _item1;
    std::weak_ptr<View> _item2;
    bool _hasItem2 = false;
    Attribute _attribute1 = Attribute::NotAnAttribute;
    Attribute _attribute2 = Attribute::NotAnAttribute;
    Relation _relation = Relation::Equal;
    double _multiplier = 1.0;
    double _constant = 0.0;
    float _priority = LayoutPriority::Required;
    std::string _identifier;
    View* _holder = nullptr;
};

const char* attributeName(Attribute attribute);

} // namespace plat::ui
