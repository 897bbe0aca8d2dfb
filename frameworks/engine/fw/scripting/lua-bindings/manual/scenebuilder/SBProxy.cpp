/*
 * Loads SceneBuilder documents for scripts, tells which Lua type a node should be treated as, and
 * ties script functions to menu items and controls. A script gets a reader from createSBReader and
 * passes it to readSBFromFile. It can then ask for the type name of a node and give it a handler,
 * which is stored in the ScriptHandlerMgr. The proxy itself keeps no record of documents or
 * handlers.
 */
#include "scripting/lua-bindings/manual/scenebuilder/SBProxy.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/menus/LayerColor.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/text/Label.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "extensions/controls/Control.h"
#include "extensions/controls/ControlButton.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "ui/Scale9Sprite.h"

namespace {

// Checked in order: the first class the node belongs to names it, so the
// more derived classes come before their bases.
template <class T>
bool is(fw::Node* node)
{
    return dynamic_cast<T*>(node) != nullptr;
}

} // namespace

SBProxy* SBProxy::create()
{
    return fw::createInitialized<SBProxy>(&SBProxy::init);
}

scenebuilder::SBReader* SBProxy::createSBReader()
{
    return fw::createAutoreleased<scenebuilder::SBReader>(scenebuilder::NodeLoaderLibrary::getInstance());
}

fw::Node* SBProxy::readSBFromFile(const char* fileName, scenebuilder::SBReader* reader, bool setOwner)
{
    if (fileName == nullptr || fileName[0] == '\0' || reader == nullptr) {
        return nullptr;
    }
    return reader->loadFile(fileName, setOwner ? this : nullptr);
}

const char* SBProxy::getNodeTypeName(fw::Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (is<fw::Label>(node)) {
        return "fw.Label";
    }
    if (is<fw::ui::Scale9Sprite>(node)) {
        return "fwui.Scale9Sprite";
    }
    if (is<fw::Sprite>(node)) {
        return "fw.Sprite";
    }
    if (is<fw::extension::ControlButton>(node)) {
        return "fw.ControlButton";
    }
    if (is<fw::LayerGradient>(node)) {
        return "fw.LayerGradient";
    }
    if (is<fw::LayerColor>(node)) {
        return "fw.LayerColor";
    }
    if (is<fw::Menu>(node)) {
        return "fw.Menu";
    }
    if (is<fw::MenuItemAtlasFont>(node)) {
        return "fw.MenuItemAtlasFont";
    }
    if (is<fw::MenuItemFont>(node)) {
        return "fw.MenuItemFont";
    }
    if (is<fw::MenuItemLabel>(node)) {
        return "fw.MenuItemLabel";
    }
    if (is<fw::MenuItemImage>(node)) {
        return "fw.MenuItemImage";
    }
    if (is<fw::MenuItemToggle>(node)) {
        return "fw.MenuItemToggle";
    }
    if (is<fw::MenuItemSprite>(node)) {
        return "fw.MenuItemSprite";
    }
    if (is<fw::MenuItem>(node)) {
        return "fw.MenuItem";
    }
    // Stands after the more specific layer tests, since it accepts each class derived from Layer.
    // The proxy itself, being a Layer, gets this name.
    if (is<fw::Layer>(node)) {
        return "fw.Layer";
    }
    if (is<fw::ParticleSystemQuad>(node)) {
        return "fw.ParticleSystemQuad";
    }
    return "No Support";
}

void SBProxy::setCallback(fw::Node* node, int handler, int controlEvents)
{
    if (node == nullptr) {
        return;
    }
    using Type = fw::ScriptHandlerMgr::HandlerType;
    auto* handlers = fw::ScriptHandlerMgr::getInstance();
    // A menu item is settled here and returns, so the event mask has no effect on it.
    if (is<fw::MenuItem>(node)) {
        handlers->addObjectHandler(node, handler, Type::MENU_ITEM);
        return;
    }
    if (is<fw::extension::Control>(node)) {
        // Bits 9 and above name no control event.
        for (int bit = 0; bit <= 8; ++bit) {
            // A mask of 5 has bits 0 and 2 set, so the same handler is added twice, for
            // CONTROL_EVENT_0 and for the type two above it. The default mask of 0 binds nothing
            // on a control.
            if ((controlEvents & (1 << bit)) != 0) {
                // The addition relies on the control event types being consecutive values in the
                // order of their bits.
                handlers->addObjectHandler(node, handler,
                                           static_cast<Type>(static_cast<int>(Type::CONTROL_EVENT_0) + bit));
            }
        }
    }
}
