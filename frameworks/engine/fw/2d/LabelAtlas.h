// A single line of text from a character-map texture: item k of the texture
// shows the character whose code is the first character + k.
#pragma once

#include <string>

#include "2d/AtlasNode.h"

namespace fw {

class LabelAtlas : public AtlasNode {
public:
    // An empty label; initWithString must run before setString.
    static LabelAtlas* create();

    // Fails without a texture.
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);

    // The content size becomes (length x item width, item height). Ignored
    // before an initialisation: there is no character map to show it with.
    virtual void setString(const std::string& label);
    virtual const std::string& getString() const { return _string; }

    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    std::string _string;
    int _mapStartChar = 0;
    bool _initialised = false;
};

} // namespace fw
