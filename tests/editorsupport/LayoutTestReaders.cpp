/*
 * Supplies the layout loader with node readers that tests can observe, and with a handler that
 * logs which callbacks it is asked for. The table registers one function per reader name with the
 * object factory, and each node reader is made on first request and then reused. Such a reader
 * creates its node, notes which reader made it, and leaves the common options to NodeReader before
 * adding the callback fields of widgets. The notes, the lookups and the missing names are static
 * and outlive a test, so a test that compares lookups has to start from a cleared list.
 */
#include "LayoutTestReaders.h"

#include <algorithm>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"

namespace fw::test {

namespace {

using atelier::NodeOptionsTable;

// Which reader built a node, kept beside the node so no engine field is borrowed.
std::vector<std::pair<const Node*, std::string>>& builders()
{
    static std::vector<std::pair<const Node*, std::string>> all;
    return all;
}

// Ref lets the object factory hand the reader out, and the protocol is what the loader needs from
// it. The Node behind "StrangerReader" has only the first.
template <class NodeType>
class TestReader : public Ref, public atelier::NodeReaderProtocol {
public:
    explicit TestReader(std::string name) : _name(std::move(name)) {}

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override
    {
        return atelier::NodeReader::getInstance()->buildOptionsFromXml(objectData, builder);
    }
    void applyBinaryOptions(Node* node, const flatbuffers::Table* options) override
    {
        atelier::NodeReader::getInstance()->applyBinaryOptions(node, options);
        // Null for readers of plain nodes, such as "TextBMFontReader", which then take the common
        // options only.
        auto* widget = dynamic_cast<ui::Widget*>(node);
        const auto* table = reinterpret_cast<const NodeOptionsTable*>(options);
        if (widget && table) {
            // A string left out of the table reads as a null pointer, so it is stored as empty
            // text.
            widget->setCallbackName(table->call_back_name() ? table->call_back_name()->str() : "");
            widget->setCallbackType(table->call_back_type() ? table->call_back_type()->str() : "");
        }
    }
    Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override
    {
        NodeType* node = NodeType::create();
        // The pointer is kept without a reference and may outlive its node, so it may be compared
        // but not dereferenced.
        builders().emplace_back(node, _name);
        applyBinaryOptions(node, options);
        return node;
    }
    // Checks the same table type that applyBinaryOptions reads, so all test readers accept the
    // writer's common options.
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override
    {
        return atelier::NodeReader::verifyNodeOptions(verifier, reinterpret_cast<const NodeOptionsTable*>(options));
    }

private:
    std::string _name;
};

// The static list exists once per node type, so readers of different types never meet in one list.
// The name tells apart readers that share a type.
template <class NodeType>
Ref* reader(const char* name)
{
    // One per name, never released, as the engine's readers.
    static auto* made = new std::vector<std::pair<std::string, Ref*>>();
    for (auto& entry : *made) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    Ref* r = new TestReader<NodeType>(name);
    made->emplace_back(name, r);
    return r;
}

// Registered at start-up, before any lookup can leave an empty entry behind.
const ObjectFactory::TInfo kReaders[] = {
    {"LayoutReader", +[]() -> Ref* { return reader<ui::Layout>("LayoutReader"); }},
    {"PageViewReader", +[]() -> Ref* { return reader<ui::PageView>("PageViewReader"); }},
    {"ListViewReader", +[]() -> Ref* { return reader<ui::ListView>("ListViewReader"); }},
    {"ButtonReader", +[]() -> Ref* { return reader<ui::Widget>("ButtonReader"); }},
    {"TextBMFontReader", +[]() -> Ref* { return reader<Node>("TextBMFontReader"); }},
    {"HandlerReader", +[]() -> Ref* { return reader<CallbackHandler>("HandlerReader"); }},
    // Registered, but not a node reader.
    {"StrangerReader", +[]() -> Ref* { return static_cast<Ref*>(Node::create()); }},
};

} // namespace

std::string builtBy(const Node* node)
{
    auto& all = builders();
    // Searched from the newest entry back, because a new node can get the address of one already
    // freed, and the older note would then name the wrong reader. A node that no test reader made
    // gives an empty string.
    auto it = std::find_if(all.rbegin(), all.rend(), [node](const auto& e) { return e.first == node; });
    return it == all.rend() ? std::string() : it->second;
}

// The autorelease pool owns the new handler until a parent or another holder retains it.
CallbackHandler* CallbackHandler::create()
{
    auto* handler = new CallbackHandler();
    handler->init();
    handler->autorelease();
    return handler;
}

std::vector<std::string>& CallbackHandler::lookups()
{
    static std::vector<std::string> all;
    return all;
}

std::vector<std::string>& CallbackHandler::missing()
{
    static std::vector<std::string> names;
    return names;
}

namespace {
// Every name is known unless a test lists it as missing. That includes the empty name, so refusing
// an empty name is left to the loader.
bool known(const std::string& name)
{
    const auto& gone = CallbackHandler::missing();
    return std::find(gone.begin(), gone.end(), name) == gone.end();
}
} // namespace

ui::Widget::TouchCallback CallbackHandler::findTouchCallback(const std::string& name)
{
    // Logged before the name is checked, so a lookup that finds nothing leaves its entry too. The
    // handler must already have its name by now, or the text before the colon would be empty.
    lookups().push_back(getName() + ":Touch " + name);
    return known(name) ? ui::Widget::TouchCallback([](Ref*, ui::Widget::TouchEventType) {}) : nullptr;
}

ui::Widget::ClickCallback CallbackHandler::findClickCallback(const std::string& name)
{
    lookups().push_back(getName() + ":Click " + name);
    // The callback does nothing; tests only care whether one is returned.
    return known(name) ? ui::Widget::ClickCallback([](Ref*) {}) : nullptr;
}

ui::Widget::GenericEventCallback CallbackHandler::findEventCallback(const std::string& name)
{
    lookups().push_back(getName() + ":Event " + name);
    return known(name) ? ui::Widget::GenericEventCallback([](Ref*, int) {}) : nullptr;
}

} // namespace fw::test
