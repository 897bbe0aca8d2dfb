/*
 * Keeps one faint dot per page in a row or column, and a highlight sprite laid over one of them.
 * reset brings the number of dots in line with the pages and has them arranged, after which
 * indicate copies the position of one dot to the highlight. Arranging moves only the page dots, so
 * after a change of count, direction, space or image the highlight lines up again at the next
 * indicate. Colour, scale and image name are stored as well as applied, so that dots made later
 * match the earlier ones. init has to succeed first, because it makes the highlight that other
 * methods use unchecked.
 */
#include "ui/scrollviews/PageViewIndicator.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "2d/fwUtils2d.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/TextureCache.h"

namespace fw::ui {

namespace {

// A white disc on transparency, 32 x 32, grey with alpha, tinted by the
// sprite colour (drawn by tools/sample-art/make_sample_art.py --page-dot).
const char kCircleImage[] =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/"
    "AAAAh0lEQVR42t1VsQ3AIAzjBE7LCTmFTziFk3JCmqFSpRIVImcpZkOyBcYxpZwLJW067tWUItRqBNE3xHbrDp0d8iPCK3rXFTpG/"
    "5Kww++CfetkW0AcO83jCNosICEBmWMTBSEXmC9hcY1iHCcAm4g+IxykjCijwwSPc0KhJFRaQqkm1HrCx/I3XLLiIh2C3KVQAAAAAElFTkSuQmCC";
const char kCircleImageKey[] = "/__circleImage";

// Above the page dots, so that the highlight covers the dot it stands on.
constexpr int kCurrentIndexNodeZOrder = 1;
constexpr int kIndexNodeZOrder = 0;
// About 30 percent of 255, which lets the highlight stand out even when both use the same image.
constexpr uint8_t kIndexNodeOpacity = 76;

} // namespace

PageViewIndicator* PageViewIndicator::create()
{
    return createInitialized<PageViewIndicator>(&PageViewIndicator::init);
}

PageViewIndicator::~PageViewIndicator() = default;

bool PageViewIndicator::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    _currentIndexNode = utils::createSpriteFromBase64Cached(kCircleImage, kCircleImageKey);
    // Failing here keeps a null highlight away from reset, indicate and the scale and image
    // setters. The page view then stays without an indicator.
    if (!_currentIndexNode) {
        return false;
    }
    // Stays hidden until reset has at least one dot for it to cover.
    _currentIndexNode->setVisible(false);
    addProtectedChild(_currentIndexNode, kCurrentIndexNodeZOrder);
    return true;
}

void PageViewIndicator::setDirection(int direction)
{
    _direction = direction;
    rearrange();
}

void PageViewIndicator::reset(ptrdiff_t numberOfTotalPages)
{
    while (_indexNodes.size() < numberOfTotalPages) {
        const ptrdiff_t before = _indexNodes.size();
        increaseNumberOfPages();
        // Without this test a dot that cannot be made would keep the loop running for ever.
        if (_indexNodes.size() == before) {
            break; // no image to make a dot from
        }
    }
    while (_indexNodes.size() > numberOfTotalPages) {
        // Going from five pages to three drops the two dots at the front; the other three move up
        // to indices 0 to 2 and rearrange gives them new places.
        decreaseNumberOfPages();
    }
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::indicate(ptrdiff_t index)
{
    if (index < 0 || index >= _indexNodes.size()) {
        return;
    }
    // A copy taken once: if the dots move later, the highlight stays behind until the next call.
    _currentIndexNode->setPosition(_indexNodes.at(index)->getPosition());
}

void PageViewIndicator::rearrange()
{
    if (_indexNodes.empty()) {
        return;
    }
    const bool horizontal = _direction == 2;
    // The first dot's size stands for all of them, both in the total length and in the steps.
    const Size& first = _indexNodes.front()->getContentSize();
    const float size = horizontal ? first.width : first.height;
    const auto count = static_cast<float>(_indexNodes.size());
    // Centred on the origin along the row (left to right) or the column (top
    // to bottom); unscaled boxes, so a scale keeps the centres.
    float along = size * 0.5f - (size * count + _spaceBetweenIndexNodes * (count - 1.0f)) * 0.5f;
    // Three dots of 32 with a space of 23 take 142 in all, so along runs through -55, 0 and 55. A
    // row uses these as x; a column negates them, so the first dot is on top at y 55. The other
    // axis gets half a dot, here 16.
    for (Sprite* node : _indexNodes) {
        node->setPosition(horizontal ? Vec2(along, first.height * 0.5f) : Vec2(first.width * 0.5f, -along));
        along += size + _spaceBetweenIndexNodes;
    }
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space)
{
    if (_spaceBetweenIndexNodes == space) {
        return;
    }
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color)
{
    _indexNodesColor = color;
    for (Sprite* node : _indexNodes) {
        node->setColor(color);
    }
}

void PageViewIndicator::setIndexNodesScale(float scale)
{
    if (_indexNodesScale == scale) {
        return;
    }
    _indexNodesScale = scale;
    // The highlight grows with the page dots, so it still covers the one beneath it.
    _currentIndexNode->setScale(scale);
    for (Sprite* node : _indexNodes) {
        node->setScale(scale);
    }
    rearrange();
}

void PageViewIndicator::setIndexNodesTexture(const std::string& name, TextureType type)
{
    // Checked before anything changes, so that every dot keeps an image.
    switch (type) {
    case TextureType::LOCAL:
        if (!Director::getInstance()->getTextureCache()->addImage(name)) {
            log("PageViewIndicator: image \"%s\" does not load; the dots keep theirs", name.c_str());
            return;
        }
        break;
    case TextureType::PLIST:
        if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            log("PageViewIndicator: no sprite frame named \"%s\"; the dots keep theirs", name.c_str());
            return;
        }
        break;
    // A number cast to the type can lie outside the two names; it ends here, before anything is
    // stored.
    default:
        log("PageViewIndicator: texture type %d is neither an image file (0) nor a sprite frame (1); ignored",
            static_cast<int>(type));
        return;
    }
    // createIndexNode reads these three fields, so dots added from now on use the new image too.
    _useDefaultTexture = false;
    _indexNodesTextureFile = name;
    _indexNodesTexType = type;
    for (Sprite* node : _indexNodes) {
        if (type == TextureType::PLIST) {
            node->setSpriteFrame(name);
        } else {
            node->setTexture(name);
        }
    }
    if (type == TextureType::PLIST) {
        _currentIndexNode->setSpriteFrame(name);
    } else {
        _currentIndexNode->setTexture(name);
    }
    // The new image may have another size, which changes every distance.
    rearrange();
}

Sprite* PageViewIndicator::createIndexNode() const
{
    Sprite* node = nullptr;
    // The result can still be null when the built-in image fails as well; increaseNumberOfPages
    // then adds nothing and reset stops.
    if (!_useDefaultTexture) {
        node = _indexNodesTexType == TextureType::PLIST ? Sprite::createWithSpriteFrameName(_indexNodesTextureFile)
                                                        : Sprite::create(_indexNodesTextureFile);
    }
    // The built-in dot when the chosen image has gone (a frame removed from
    // the cache): a page keeps its dot.
    return node ? node : utils::createSpriteFromBase64(kCircleImage);
}

void PageViewIndicator::increaseNumberOfPages()
{
    Sprite* node = createIndexNode();
    if (!node) {
        return;
    }
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    node->setOpacity(kIndexNodeOpacity);
    // A dot belongs to the node tree and to _indexNodes alike; decreaseNumberOfPages takes it out
    // of both, and the two have to stay in step.
    addProtectedChild(node, kIndexNodeZOrder);
    _indexNodes.pushBack(node);
}

void PageViewIndicator::decreaseNumberOfPages()
{
    if (_indexNodes.empty()) {
        return;
    }
    Sprite* node = _indexNodes.front();
    removeProtectedChild(node, true);
    _indexNodes.erase(0);
}

} // namespace fw::ui
