// The base of every particle-script section translator: readers that turn
// atom text into values, the checks on a property's values, and the hand-off
// of a nested section to the translator that owns its kind. Scripts fail
// silently: a value that does not read leaves the setting as it was.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "extensions/Particle3D/PA/system/PAAbstractNode.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

class PAScriptCompiler;

// The kind of value a property must carry.
enum class PAValidateType {
    REAL = 0,
    BOOL = 1,
    UINT = 2,
    INT = 3,
    STRING = 4,
    VECTOR2 = 5,
    VECTOR3 = 6,
    VECTOR4 = 7,
    COLOUR = 8,
    QUATERNION = 9,
};

// What the section that holds node stands for (its context: the emitter,
// affector, observer or handler being read), as T; null when there is none.
template <class T>
T* sectionOwnerOf(PAAbstractNode* node)
{
    return node && node->parent && node->parent->context ? static_cast<T*>(node->parent->context) : nullptr;
}

// A property node with the T its section stands for (sectionOwnerOf's).
template <class T>
struct SectionProperty {
    T* owner = nullptr;
    PAPropertyAbstractNode* prop = nullptr;
};

// node as a property of a section that stands for a T; both null when node
// is a section or its section stands for nothing.
template <class T>
SectionProperty<T> sectionPropertyOf(PAAbstractNode* node)
{
    T* owner = sectionOwnerOf<T>(node);
    if (!owner || node->type != PAAbstractNodeType::PROPERTY) {
        return {};
    }
    return {owner, static_cast<PAPropertyAbstractNode*>(node)};
}

class PAScriptTranslator {
public:
    using Iterator = PAAbstractNodeList::const_iterator;

    PAScriptTranslator() = default;
    PAScriptTranslator(const PAScriptTranslator&) = delete;
    PAScriptTranslator& operator=(const PAScriptTranslator&) = delete;
    virtual ~PAScriptTranslator() = default;

    virtual void translate(PAScriptCompiler* compiler, PAAbstractNode* node) {}
    // Offered a property or a nested section its family does not know; true
    // when this type read it.
    virtual bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) { return false; }
    virtual bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) { return false; }
    virtual bool isSystemTranslator() const { return false; }

    // Each reader returns true on success and leaves the output as it was
    // on failure. Numbers take the longest leading number of an atom's text
    // and ignore the rest ("1.5abc" reads 1.5).
    static bool getFloat(const PAAbstractNode& node, float* result);
    static bool getInt(const PAAbstractNode& node, int* result);
    static bool getUInt(const PAAbstractNode& node, unsigned int* result);
    // True only for the text "true"; any atom reads.
    static bool getBoolean(const PAAbstractNode& node, bool* result);
    static bool getString(const PAAbstractNode& node, std::string* result);
    // Whether word is one of words (a property known by several names).
    static bool isAny(const std::string& word, std::initializer_list<const char*> words);

    // Read up to maxEntries values from [i, end); a value that fails stops
    // the read and fails it, keeping the components already written.
    // A quaternion's first value is w.
    static bool getVector2(Iterator i, Iterator end, Vec2* result, int maxEntries = 2);
    static bool getVector3(Iterator i, Iterator end, Vec3* result, int maxEntries = 3);
    static bool getVector4(Iterator i, Iterator end, Vec4* result, int maxEntries = 4);
    static bool getQuaternion(Iterator i, Iterator end, Quaternion* result, int maxEntries = 4);

    // Whether a property's values fit the kind (the keyword is not used).
    bool passValidateProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop, const std::string& keyword,
                              PAValidateType type);
    bool passValidatePropertyNotEmpty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop);
    bool passValidatePropertyNumberOfValues(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                                            const std::string& keyword, unsigned short max);
    bool passValidatePropertyNumberOfValuesRange(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                                                 const std::string& keyword, unsigned short min, unsigned short max);

    // Hands a section that is not abstract to the translator of its kind;
    // anything else, or a section of no known kind, is passed over.
    void processNode(PAScriptCompiler* compiler, PAAbstractNode* node);

    // Offers each child of a component's section (an emitter, affector,
    // observer, handler or behaviour) first to its family's own readers,
    // then to its type's translator; a nested section neither reads goes to
    // the translator of its kind, a property neither reads is unexpected.
    template <class ReadObject, class ReadProperty>
    void translateComponentChildren(PAScriptCompiler* compiler, PAObjectAbstractNode* object,
                                    PAScriptTranslator* typeTranslator, ReadObject&& readObject,
                                    ReadProperty&& readProperty)
    {
        for (PAAbstractNode* child : object->children) {
            if (child->type == PAAbstractNodeType::OBJECT) {
                if (!readObject(static_cast<PAObjectAbstractNode*>(child)) &&
                    !typeTranslator->translateChildObject(compiler, child)) {
                    processNode(compiler, child);
                }
            } else if (child->type == PAAbstractNodeType::PROPERTY) {
                auto* prop = static_cast<PAPropertyAbstractNode*>(child);
                if (!readProperty(prop) && !typeTranslator->translateChildProperty(compiler, child)) {
                    errorUnexpectedProperty(compiler, prop);
                }
            } else {
                errorUnexpectedToken(compiler, child);
            }
        }
    }
    // Makes the component a typed section (an emitter, affector, observer,
    // handler or behaviour) names, through its family's registry, and sets
    // it up in this order: its type name; its place in the owner (an Owner)
    // that is the parent section's context, through add; its name from the
    // section's first value, for the families that name theirs (setName,
    // or null); the section as its home. Null, with nothing touched, when
    // the family knows no such type or the type makes no component.
    template <class Owner, class Registry, class Component, class Add, class SetName>
    static Component* makeSectionComponent(PAObjectAbstractNode* object, const Registry& registry,
                                           Component* (Registry::*make)(const std::string&) const,
                                           void (Component::*setType)(const std::string&), Add add, SetName setName)
    {
        Component* component = (registry.*make)(object->name);
        if (!component) {
            return nullptr;
        }
        (component->*setType)(object->name);
        if (object->parent && object->parent->context) {
            auto* owner = static_cast<Owner*>(object->parent->context);
            (owner->*add)(component);
        }
        if constexpr (!std::is_same_v<SetName, std::nullptr_t>) {
            std::string name;
            if (!object->values.empty() && getString(*object->values.front(), &name)) {
                (component->*setName)(name);
            }
        }
        object->context = component;
        return component;
    }

    // For a family with no readers of its own.
    static bool readsNothing(PAAbstractNode*) { return false; }

    // A stray atom in a section body and a property nobody read: skipped
    // without a word, as scripts fail silently.
    void errorUnexpectedToken(PAScriptCompiler* compiler, PAAbstractNode* token) {}
    void errorUnexpectedProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* property) {}
};

} // namespace fw
