// Loaders whose nodes take a nested document: scroll views and the
// stand-ins of nested documents.
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/SBFile.h"
#include "editor-support/scenebuilder/SBFileLoader.h"
#include "editor-support/scenebuilder/ScrollViewLoader.h"
#include "extensions/views/ScrollView.h"

namespace scenebuilder {

using fw::extension::ScrollView;

namespace {

const NodeProperty<ScrollView> kScrollViewProperties[] = {
    // The editor's size of a scroll view is its window; its content size is
    // its container's.
    {PropertyKind::Size, "contentSize", [](ScrollView* view, const fw::Size& size) { view->setViewSize(size); }},
    {PropertyKind::Bool, "clipsToBounds", [](ScrollView* view, bool clips) { view->setClippingToBounds(clips); }},
    {PropertyKind::Bool, "bounces", [](ScrollView* view, bool bounces) { view->setBounceable(bounces); }},
    {PropertyKind::SubFile, "container",
     [](ScrollView* view, fw::Node* container) {
         if (container != nullptr) {
             view->setContainer(container);
             view->updateInset();
         }
     }},
    {PropertyKind::Float, "scale", [](ScrollView* view, float scale) { view->setScale(scale); }},
    // A value outside the enumeration would leave the view with no direction
    // it knows how to scroll in.
    {PropertyKind::Choice, "direction",
     [](ScrollView* view, int value) {
         if (choiceInRange("direction", value, static_cast<int>(ScrollView::Direction::NONE),
                           static_cast<int>(ScrollView::Direction::BOTH))) {
             view->setDirection(static_cast<ScrollView::Direction>(value));
         }
     }},
};

const NodeProperty<SBFile> kFileProperties[] = {
    {PropertyKind::SubFile, "sbFile", [](SBFile* file, fw::Node* root) { file->setEmbeddedNode(root); }},
};

} // namespace

const PropertyApplier ScrollViewLoader::ownProperties = applyPropertyTable<kScrollViewProperties>;
const PropertyApplier SBFileLoader::ownProperties = applyPropertyTable<kFileProperties>;
} // namespace scenebuilder
