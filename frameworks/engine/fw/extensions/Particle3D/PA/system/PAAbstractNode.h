// The compiled form of a particle or material script: objects (sections with
// braces), properties (a keyword with its values) and atoms (single words).
// Translators read these and record what they made in `context`.
#pragma once

#include <list>
#include <string>

namespace fw {

enum class PAAbstractNodeType {
    ATOM = 1,
    OBJECT = 2,
    PROPERTY = 3,
};

class PAAbstractNode;
using PAAbstractNodeList = std::list<PAAbstractNode*>;

class PAAbstractNode {
public:
    PAAbstractNode(const PAAbstractNode&) = delete;
    PAAbstractNode& operator=(const PAAbstractNode&) = delete;
    virtual ~PAAbstractNode() = default;

    // A deep copy; it keeps this node's parent and is in no list.
    virtual PAAbstractNode* clone() const = 0;
    // An object's class word, a property's name, an atom's value.
    virtual std::string getValue() const = 0;

    std::string file;
    unsigned int line = 0;
    PAAbstractNodeType type;
    PAAbstractNode* parent = nullptr;
    // What a translator made of this node; not owned.
    void* context = nullptr;

protected:
    explicit PAAbstractNode(PAAbstractNodeType nodeType, PAAbstractNode* parentNode = nullptr)
        : type(nodeType), parent(parentNode)
    {
    }
};

class PAAtomAbstractNode : public PAAbstractNode {
public:
    explicit PAAtomAbstractNode(PAAbstractNode* parentNode = nullptr)
        : PAAbstractNode(PAAbstractNodeType::ATOM, parentNode)
    {
    }
    PAAbstractNode* clone() const override;
    std::string getValue() const override { return value; }

    std::string value;
};

class PAPropertyAbstractNode : public PAAbstractNode {
public:
    explicit PAPropertyAbstractNode(PAAbstractNode* parentNode = nullptr)
        : PAAbstractNode(PAAbstractNodeType::PROPERTY, parentNode)
    {
    }
    ~PAPropertyAbstractNode() override;
    PAAbstractNode* clone() const override;
    std::string getValue() const override { return name; }

    std::string name;
    PAAbstractNodeList values;
};

class PAObjectAbstractNode : public PAAbstractNode {
public:
    explicit PAObjectAbstractNode(PAAbstractNode* parentNode = nullptr)
        : PAAbstractNode(PAAbstractNodeType::OBJECT, parentNode)
    {
    }
    ~PAObjectAbstractNode() override;
    PAAbstractNode* clone() const override;
    std::string getValue() const override { return className; }

    std::string name;
    std::string className;
    bool abstract = false;
    PAAbstractNodeList values;
    PAAbstractNodeList children;
};

} // namespace fw
