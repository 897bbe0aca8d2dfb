// What every Atelier reader shares: its one instance (made on first use;
// null while the allocation fails), the factory hook the layout loader
// registers it by, small value helpers, the table-driven reading of an
// editor XML object's options, and the steps each reader of a binary layout
// repeats (checking its table, making its node, storing its table).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <variant>

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include <flatbuffers/flatbuffers.h>

namespace atelier {

struct ResourceRefTable;

// Each reader class R derives from ReaderSingleton<R> and befriends it (its
// constructor stays private). A reader derived from another names its own
// getInstance and createInstance with using-declarations.
template <class Reader>
class ReaderSingleton {
public:
    static Reader* getInstance()
    {
        Reader*& instance = instanceSlot();
        if (!instance) {
            instance = new (std::nothrow) Reader();
        }
        return instance;
    }
    // Registered under the reader's class name by the layout loader.
    static fw::Ref* createInstance() { return getInstance(); }

protected:
    // The instance, for a reader that may be released and made again.
    static Reader*& instanceSlot()
    {
        static Reader* instance = nullptr;
        return instance;
    }
};

// An attribute or property name compared with the one wanted.
inline bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// A string of a binary layout; empty when the field is absent.
inline std::string textOf(const flatbuffers::String* s)
{
    return s ? s->str() : std::string();
}

// The low 8 bits of an integer colour channel, as the files' values are read.
inline uint8_t lowByte(int value)
{
    return static_cast<uint8_t>(value & 0xff);
}

// One level of a tree being built, counted in `depth` while it lasts.
class DepthGuard {
public:
    explicit DepthGuard(int* depth) : _depth(depth) { ++*_depth; }
    ~DepthGuard() { --*_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int* _depth;
};

// A value the editor writes as one of a list of words: the field takes the
// word's place in the list counted from `first`; a word not in the list
// leaves the field as it was. Options name a choice by its address: a
// choice is declared beside the fields it fills.
struct XmlChoice {
    int32_t* field;
    std::initializer_list<const char*> words;
    int32_t first = 0;
};

// One option of an editor XML object: the attribute's name and where its
// value goes. The field's type says how the text is read: a flag, a 32-bit
// integer, an integer's low byte or a number as the editor's XML spells them
// (see XmlValues.h), the text as written, or a word of a choice.
struct XmlOption {
    using Field = std::variant<bool*, int32_t*, uint8_t*, float*, std::string*, const XmlChoice*>;
    const char* name;
    Field field;
};

// Stores the value in the field of the option so named; false (nothing
// stored) when no option has that name.
bool readXmlOption(const char* name, const char* value, std::initializer_list<XmlOption> options);
// Every attribute of the element (none for a null element) that names an
// option, in the element's order: a repeated attribute's last value wins.
void readXmlOptions(const tinyxml2::XMLElement* element, std::initializer_list<XmlOption> options);

// The game file a binary layout's resource reference names, as the loader
// accepts it: "" for no reference, no path or a name outside the game's
// folders.
std::string referencedFilePath(const ResourceRefTable* file);

// Whether the options, read as the reader's table type, lie wholly inside
// the verifier's buffer; null options fail.
template <class OptionsTable>
bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options)
{
    const auto* table = reinterpret_cast<const OptionsTable*>(options);
    return table && table->Verify(verifier);
}

// A new node of the kind (autoreleased) with the reader's options applied;
// null when it cannot be made.
template <class NodeType, class Reader>
NodeType* createNodeWithOptions(Reader* reader, const flatbuffers::Table* options)
{
    NodeType* node = NodeType::create();
    if (node) {
        reader->applyBinaryOptions(node, options);
    }
    return node;
}

// The base of a reader that builds on no other reader.
class RefNodeReader : public fw::Ref, public NodeReaderProtocol {};

// The binary-layout steps of a reader whose node kind and options table are
// fixed: the table is checked as its own type, applied only to a node of the
// kind (any other node, or null options, is left alone) and a new node is one
// of the kind with the options applied. Base is the reader it builds on;
// Reader (the class deriving from this) names
// `void applyOptions(Kind*, const OptionsTable*)`, called with both present.
template <class Reader, class Base, class Kind, class OptionsTable>
class TableReader : public Base {
public:
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override
    {
        auto* kind = dynamic_cast<Kind*>(node);
        const auto* table = reinterpret_cast<const OptionsTable*>(options);
        if (kind && table) {
            static_cast<Reader*>(this)->applyOptions(kind, table);
        }
    }
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override
    {
        return createNodeWithOptions<Kind>(this, options);
    }
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override
    {
        return verifyOptionsTable<OptionsTable>(verifier, options);
    }
};

// A reader's options table as the layout stores it.
template <class OptionsTable>
flatbuffers::Offset<flatbuffers::Table> asOptionsTable(flatbuffers::Offset<OptionsTable> table)
{
    return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

// Opens a derived reader's XML options: nothing is written unless the
// object, the builder and the base reader are all there; then the base
// reader's options go into the buffer first and `own(baseOptions)` adds the
// reader's own table on top. The base step is called as Base's own (not
// virtually), so a reader may pass `this` for the class it derives from.
template <class Base, class Own>
flatbuffers::Offset<flatbuffers::Table> buildOverBaseXmlOptions(Base* base, const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder, Own&& own)
{
    if (!objectData || !builder || !base) {
        return 0;
    }
    const flatbuffers::Offset<flatbuffers::Table> baseOptions = base->Base::buildOptionsFromXml(objectData, builder);
    return own(baseOptions);
}

} // namespace atelier
