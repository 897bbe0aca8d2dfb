// A single line of text from a character-map texture: item k of the map
// shows the character whose code is the first character + k, and every byte
// of the text becomes one quad of the atlas.
#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "2d/fwProtocols.h"

namespace fw {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label; an initWithString must run before setString does
    // anything.
    static LabelAtlas* create();
    // Null when the image cannot be loaded.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);
    // From a character-map property list ("textureFilename", "itemWidth",
    // "itemHeight", "firstChar"). A list that gives no usable map still gives
    // a label (the failure is logged): it shows nothing and ignores setString.
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    // Fails without a texture.
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    // Item sizes in the list are pixels; they become points here. False when
    // the list or its image cannot be read.
    bool initWithString(const std::string& string, const std::string& fntFile);

    // Grows the atlas when needed; the content size becomes (length x item
    // width, item height). Ignored before an initialisation: there is no
    // character map to show the text with.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    std::string getDescription() const override;

    // Public so that a script's constructor binding can make a bare label.
    LabelAtlas() = default;

protected:
    ~LabelAtlas() override = default;

    void updateColor() override;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace fw
