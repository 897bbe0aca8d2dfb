// Loaders whose nodes take a nested document: scroll views and the
// stand-ins of nested documents.
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "editor-support/scenebuilder/SBFile.h"
#include "editor-support/scenebuilder/SBFileLoader.h"
#include "editor-support/scenebuilder/ScrollViewLoader.h"
#include "extensions/views/ScrollView.h"

namespace scenebuilder {

using fw::extension::ScrollView;

ScrollViewLoader* ScrollViewLoader::create()
{
    return fw::createAutoreleased<ScrollViewLoader>();
}

fw::Node* ScrollViewLoader::makeNode(fw::Node*, SBReader*)
{
    return ScrollView::create();
}

void ScrollViewLoader::applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                                 SBReader* reader)
{
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view != nullptr && name == "contentSize") {
        // The editor's size of a scroll view is its window; its content size
        // is its container's.
        view->setViewSize(size);
    } else {
        NodeLoader::applySize(node, parent, name, size, reader);
    }
}

void ScrollViewLoader::applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value,
                                 SBReader* reader)
{
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view != nullptr && name == "clipsToBounds") {
        view->setClippingToBounds(value);
    } else if (view != nullptr && name == "bounces") {
        view->setBounceable(value);
    } else {
        NodeLoader::applyBool(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applySubFile(fw::Node* node, fw::Node* parent, const std::string& name, fw::Node* subFile,
                                    SBReader* reader)
{
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view != nullptr && name == "container") {
        if (subFile != nullptr) {
            view->setContainer(subFile);
            view->updateInset();
        }
    } else {
        NodeLoader::applySubFile(node, parent, name, subFile, reader);
    }
}

void ScrollViewLoader::applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                  SBReader* reader)
{
    if (dynamic_cast<ScrollView*>(node) != nullptr && name == "scale") {
        node->setScale(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value,
                                   SBReader* reader)
{
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view != nullptr && name == "direction") {
        // A value outside the enumeration would leave the view with no
        // direction it knows how to scroll in.
        if (value < static_cast<int>(ScrollView::Direction::NONE) ||
            value > static_cast<int>(ScrollView::Direction::BOTH)) {
            fw::log("SBReader: value %d of '%s' is out of range", value, name.c_str());
            return;
        }
        view->setDirection(static_cast<ScrollView::Direction>(value));
    } else {
        NodeLoader::applyChoice(node, parent, name, value, reader);
    }
}

SBFileLoader* SBFileLoader::create()
{
    return fw::createAutoreleased<SBFileLoader>();
}

fw::Node* SBFileLoader::makeNode(fw::Node*, SBReader*)
{
    return SBFile::create();
}

void SBFileLoader::applySubFile(fw::Node* node, fw::Node* parent, const std::string& name, fw::Node* subFile,
                                SBReader* reader)
{
    auto* file = dynamic_cast<SBFile*>(node);
    if (file != nullptr && name == "sbFile") {
        file->setEmbeddedNode(subFile);
    } else {
        NodeLoader::applySubFile(node, parent, name, subFile, reader);
    }
}

} // namespace scenebuilder
