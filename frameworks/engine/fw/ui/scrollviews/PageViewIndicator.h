// The page view's row (or column) of dots, one per page, with a highlighted
// dot over the current page's. Dots are made or dropped only when the page
// count changes; following the page moves the highlight.
#pragma once

#include <cstdint>
#include <string>

#include "2d/ProtectedNode.h"
#include "2d/Sprite.h"
#include "base/fwVector.h"
#include "math/Color.h"

namespace fw {

namespace ui {

class PageViewIndicator : public ProtectedNode {
public:
    // How setIndexNodesTexture reads its name.
    enum class TextureType : int32_t {
        LOCAL = 0, // an image file
        PLIST = 1, // a sprite frame name
    };

    static PageViewIndicator* create();
    PageViewIndicator() = default;

    bool init() override;

    // The page view's scroll direction: 2 lays the dots out in a row, others
    // in a column.
    void setDirection(int direction);
    int getDirection() const { return _direction; }
    // Adds or drops dots (dropping from the front) to match the page count.
    void reset(ptrdiff_t numberOfTotalPages);
    // Moves the highlight onto the dot of that index; others are ignored.
    void indicate(ptrdiff_t index);
    ptrdiff_t getNumberOfIndexNodes() const { return _indexNodes.size(); }
    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }

    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    // The page dots' colour; the highlight keeps its own.
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    // A name that loads no image, or an unknown type, is logged and leaves
    // the dots as they are.
    void setIndexNodesTexture(const std::string& name, TextureType type);

protected:
    ~PageViewIndicator() override;

private:
    void rearrange();
    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    Sprite* createIndexNode() const;

    int _direction = 2;
    Vector<Sprite*> _indexNodes;
    // A protected child; owned by the node tree.
    Sprite* _currentIndexNode = nullptr;
    float _spaceBetweenIndexNodes = 23.0f;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor = Color3B::WHITE;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    TextureType _indexNodesTexType = TextureType::LOCAL;
};

} // namespace ui
} // namespace fw
