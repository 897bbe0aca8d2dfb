/*
 * Reads the enable_component property, which packs kind, name and state into one line, so it uses
 * a reader function where single values would use plain setters. For example, the values
 * emitter_component, Smoke and false make the handler switch off the emitter named Smoke.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

namespace {

// A component word, a name and a state: all three, or nothing is read. An
// unknown word keeps the component type.
bool readEnableComponent(PAScriptTranslator&, PAScriptCompiler*, PAPropertyAbstractNode* prop,
                         PADoEnableComponentEventHandler* handler)
{
    // The exact count also makes the begin, next and next-by-two accesses below valid.
    if (prop->values.size() != 3) {
        return false;
    }
    auto value = prop->values.begin();
    std::string word;
    std::string name;
    bool enable = false;
    // All three values are read into locals before the handler is touched, so a value of the wrong
    // kind leaves its settings unchanged.
    if (!PAScriptTranslator::getString(**value, &word) || !PAScriptTranslator::getString(**std::next(value), &name) ||
        !PAScriptTranslator::getBoolean(**std::next(value, 2), &enable)) {
        return false;
    }
    static constexpr shape_translation::WordChoice<PADoEnableComponentEventHandler::ComponentType> kTypes[] = {
        {"emitter_component", PADoEnableComponentEventHandler::EMITTER_COMPONENT},
        {"affector_component", PADoEnableComponentEventHandler::AFFECTOR_COMPONENT},
        {"observer_component", PADoEnableComponentEventHandler::OBSERVER_COMPONENT},
        {"technique_component", PADoEnableComponentEventHandler::TECHNIQUE_COMPONENT},
    };
    // The words in the table differ, so at most one row matches. With no match the loop sets
    // nothing, yet the name and state below are still stored and the property counts as read.
    for (const auto& choice : kTypes) {
        if (word == choice.word) {
            handler->setComponentType(choice.value);
        }
    }
    handler->setComponentName(name);
    handler->setComponentEnabled(enable);
    return true;
}

} // namespace

bool PADoEnableComponentEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // A single row suffices, since the reader sets all three fields; an empty result is reported
    // as not handled.
    return shape_translation::readSettings<PADoEnableComponentEventHandler>(
               *this, compiler, node,
               shape_translation::ReaderRow<PADoEnableComponentEventHandler>{{"enable_component"},
                                                                             &readEnableComponent})
        .value_or(false);
}

} // namespace fw
