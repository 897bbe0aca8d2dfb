/*
 * Turns a script section into the translator that reads it, and runs the top-level sections of a
 * particle or material script through their own translator. The choice compares the section's
 * class word, and for component kinds its parent's too, with entries of the shared keyword table.
 * The translators belong to the manager and are reused from section to section, so a target set on
 * one is shared state: the two translate methods set it before each section and clear it at the
 * end.
 */
#include "extensions/Particle3D/PA/script/PATranslateManager.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslator.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviourTranslator.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterTranslator.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerTranslator.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslator.h"
#include "extensions/Particle3D/PA/script/FWPAMaterialTranslator.h"
#include "extensions/Particle3D/PA/script/PARendererTranslator.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PAScriptKeywords.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3DTranslator.h"
#include "extensions/Particle3D/PA/system/PATechniqueTranslator.h"

namespace fw {

namespace {

// Positions of the section words in the keyword table.
constexpr size_t kMaterial = 26;
constexpr size_t kAlias = 43;
constexpr size_t kSystem = 46;
constexpr size_t kTechnique = 59;
constexpr size_t kRenderer = 74;
constexpr size_t kEmitter = 85;
constexpr size_t kAffector = 113;
constexpr size_t kObserver = 120;
constexpr size_t kHandler = 124;
constexpr size_t kBehaviour = 125;

// The constants above must stay in step with the order of the table: a word inserted ahead of them
// shifts the later positions, and sections would then match the wrong kind or none.
bool is(const std::string& word, size_t keyword)
{
    return word == PAScriptKeywords[keyword];
}

// Translates each of nodes into target, handed to translator before each
// (a section may re-enter it for another target). Afterwards translator
// keeps no pointer to target, which may be released after loading: nothing
// may write into it from a later section.
template <class Translator, class Target>
void translateEachInto(Translator& translator, void (Translator::*setTarget)(Target*), Target* target,
                       const PAAbstractNodeList* nodes)
{
    // A null list leaves the translator's target as it was, while an empty list skips the loop and
    // still resets the target to null.
    if (!nodes) {
        return;
    }
    for (PAAbstractNode* node : *nodes) {
        (translator.*setTarget)(target);
        translator.translate(PAScriptCompiler::getInstance(), node);
    }
    (translator.*setTarget)(nullptr);
}

} // namespace

PATranslateManager* PATranslateManager::getInstance()
{
    // Built on the first call and kept until the program exits; callers must not delete it.
    static PATranslateManager instance;
    return &instance;
}

PATranslateManager::PATranslateManager()
    : _systemTranslator(std::make_unique<PAParticleSystem3DTranslator>()),
      _techniqueTranslator(std::make_unique<PATechniqueTranslator>()),
      _rendererTranslator(std::make_unique<PARendererTranslator>()),
      _emitterTranslator(std::make_unique<PAEmitterTranslator>()),
      _affectorTranslator(std::make_unique<PAAffectorTranslator>()),
      _materialTranslator(std::make_unique<FWPAMaterialTranslator>()),
      _eventHandlerTranslator(std::make_unique<PAEventHandlerTranslator>()),
      _observerTranslator(std::make_unique<PAObserverTranslator>()),
      _behaviourTranslator(std::make_unique<PABehaviourTranslator>())
{
}

// Defined here, where the translator types are complete: the header only forward-declares several
// of them, and unique_ptr cannot delete an incomplete type.
PATranslateManager::~PATranslateManager() = default;

PAScriptTranslator* PATranslateManager::getTranslator(PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT) {
        return nullptr;
    }
    // The cast relies on the type check above, since the node's type tag is what tells an object
    // from an atom or a property.
    const std::string& word = static_cast<PAObjectAbstractNode*>(node)->className;
    // These two kinds are settled before the parent is looked at, because they may stand at the
    // top level, where there is no parent section.
    if (is(word, kSystem)) {
        return _systemTranslator.get();
    }
    if (is(word, kMaterial)) {
        return _materialTranslator.get();
    }

    const PAAbstractNode* parent = node->parent;
    if (!parent || parent->type != PAAbstractNodeType::OBJECT) {
        return nullptr;
    }
    const std::string& parentWord = static_cast<const PAObjectAbstractNode*>(parent)->className;
    // An alias stands in for whichever section would normally hold the component, so it is
    // accepted beside the proper parent in each test below.
    const bool inAlias = is(parentWord, kAlias);
    const bool inTechnique = inAlias || is(parentWord, kTechnique);
    // Tests the system word and not inTechnique, so a technique nested directly in another
    // technique gets null.
    if (is(word, kTechnique) && (inAlias || is(parentWord, kSystem))) {
        return _techniqueTranslator.get();
    }
    if (is(word, kRenderer) && inTechnique) {
        return _rendererTranslator.get();
    }
    if (is(word, kEmitter) && inTechnique) {
        return _emitterTranslator.get();
    }
    if (is(word, kAffector) && inTechnique) {
        return _affectorTranslator.get();
    }
    if (is(word, kBehaviour) && inTechnique) {
        return _behaviourTranslator.get();
    }
    if (is(word, kObserver) && inTechnique) {
        return _observerTranslator.get();
    }
    // A handler belongs to an observer: placed straight in a technique it falls through to null,
    // unlike the other component kinds.
    if (is(word, kHandler) && (inAlias || is(parentWord, kObserver))) {
        return _eventHandlerTranslator.get();
    }
    return nullptr;
}

// Goes straight to the system translator without asking getTranslator, so the class word of a
// top-level section has no say here.
void PATranslateManager::translateParticleSystem(PAParticleSystem3D* system, const PAAbstractNodeList* nodes)
{
    translateEachInto(*_systemTranslator, &PAParticleSystem3DTranslator::setParticleSystem3D, system, nodes);
}

// Uses the same translator object that getTranslator returns for a material section, so the
// library set here is in force only until this call ends.
void PATranslateManager::translateMaterialSystem(PAMaterialLibrary* library, const PAAbstractNodeList* nodes)
{
    translateEachInto(*_materialTranslator, &FWPAMaterialTranslator::setMaterialLibrary, library, nodes);
}

} // namespace fw
