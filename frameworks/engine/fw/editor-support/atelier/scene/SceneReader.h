// Builds editor scenes: a tree of plain nodes that carry components, from a
// JSON scene (".json") or an editor binary JSON scene (".atb"). Components
// are created by class name through the object factory and read their own
// entries; the scene's triggers go to the trigger manager afterwards.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "base/fwVector.h"

namespace fw {
class Component;
class Node;
class Ref;
} // namespace fw

namespace atelier {

class AtelierLoader;
class ComRender;
struct stExpAtelierNode;

class SceneReader {
public:
    // Called for every component entry read: the component (or null when
    // none was made) and, for binary scenes, the SceneComponentData.
    using ComponentCallback = std::function<void(fw::Ref*, void*)>;

    static SceneReader* getInstance();
    // Also destroys the JSON helpers, the trigger manager and the simple
    // audio engine's state.
    static void destroyInstance();
    static const char* sceneReaderVersion();

    virtual ~SceneReader();

    // The scene's root node, or null. A non-zero attach type makes a child
    // object whose entry has a render component the render node itself.
    fw::Node* createNodeWithSceneFile(const std::string& fileName, int attachComponent = 0);
    void setTarget(const ComponentCallback& callback) { _callback = callback; }
    // The root of the last scene read, when its tag matches, or the first of
    // its descendants with the tag, depth first; null when there is none.
    fw::Node* getNodeByTag(int tag);
    int getAttachComponentType() const { return _attachComponentType; }

    // The component class that a scene class name stands for; null for
    // names that make no component.
    static const char* componentClassName(const std::string& sceneClassName);

private:
    SceneReader();

    fw::Node* createObjectFromJson(const rapidjson::Value& object, fw::Node* parent, int attachComponent, int depth);
    fw::Node* createObjectFromBinary(AtelierLoader* loader, stExpAtelierNode* object, fw::Node* parent,
                                     int attachComponent, int depth);
    fw::Node* createSceneFromBinary(AtelierLoader* loader, stExpAtelierNode* root, int attachComponent);
    // The components a binary object lists, and the render component among them.
    void readBinaryObjectComponents(AtelierLoader* loader, stExpAtelierNode* list, ComRender** render,
                                    fw::Vector<fw::Component*>* components);
    // A binary object's node gets its properties, then its components, then
    // its children at `childDepth`.
    void completeBinaryObject(AtelierLoader* loader, stExpAtelierNode* object, fw::Node* node,
                              const fw::Vector<fw::Component*>& components, stExpAtelierNode* children,
                              int attachComponent, int childDepth);
    fw::Component* createComponent(const std::string& sceneClassName);
    void setLastRoot(fw::Node* root);

    ComponentCallback _callback;
    // Retained until the next scene is read, so lookups never meet a freed node.
    fw::Node* _lastRoot = nullptr;
    int _attachComponentType = 0;
};

} // namespace atelier
