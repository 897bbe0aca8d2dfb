// A widget class defined by a script: a create function the object factory
// calls for the class name, and a property function the layout readers call
// with each such widget and its custom properties as compact JSON text.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"

namespace atelier {

class CustomGUIReader : public fw::Ref {
public:
    // Not autoreleased: a registered reader serves for the rest of the
    // process, as the factory and the layout readers point to it.
    static CustomGUIReader* create(const std::string& className, int createFunc, int setPropsFunc);

    ~CustomGUIReader() override;

    // Files the class with the object factory (an earlier record of the name
    // stays) and this reader with the layout readers (replacing an earlier
    // one).
    void init(const std::string& className, int createFunc, int setPropsFunc);

    // The object the create function returns, or null.
    fw::Ref* createInstance();

    void setCustomProps(const std::string& classType, fw::Ref* widget, const rapidjson::Value& customOptions);

    const std::string& getClassName() const { return _className; }

private:
    CustomGUIReader() = default;

    std::string _className;
    int _createFunc = 0;
    int _setPropsFunc = 0;
};

} // namespace atelier
