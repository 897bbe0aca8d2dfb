/*
 * Turns a script into abstract nodes and caches them by file name. compile runs lexer, parser and
 * convertToAST in turn, then frees the tokens and concrete nodes, whose strings have been copied
 * by then. During a conversion visit and append share _current, the node being filled, and _nodes,
 * the list of roots, so one conversion must end before another starts on the same compiler.
 */
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"

#include <iterator>
#include <utility>

#include "extensions/Particle3D/PA/script/PAScriptLexer.h"
#include "platform/FileUtils.h"

namespace fw {

PAScriptCompiler* PAScriptCompiler::getInstance()
{
    static PAScriptCompiler instance;
    return &instance;
}

PAScriptCompiler::~PAScriptCompiler()
{
    for (auto& entry : _compiledScripts) {
        for (PAAbstractNode* node : entry.second) {
            delete node;
        }
    }
}

const PAAbstractNodeList* PAScriptCompiler::compile(const std::string& file, bool& isFirstCompile)
{
    auto cached = _compiledScripts.find(file);
    if (cached != _compiledScripts.end()) {
        isFirstCompile = false;
        // The address stays valid while other scripts are added, because std::map does not move
        // its elements.
        return &cached->second;
    }

    const std::string text = FileUtils::getInstance()->getStringFromFile(file);
    PAScriptTokenList tokens;
    PAScriptLexer().tokenize(text, file, tokens);
    PAConcreteNodeList roots;
    PAScriptParser().parse(roots, tokens);
    const bool compiled = convertToAST(roots, file);
    for (PAConcreteNode* root : roots) {
        delete root;
    }
    for (PAScriptToken* token : tokens) {
        delete token;
    }

    isFirstCompile = true;
    // A failed compile also reports isFirstCompile as true, and the next call reads the file
    // again.
    return compiled ? &_compiledScripts[file] : nullptr;
}

bool PAScriptCompiler::convertToAST(const PAConcreteNodeList& roots, const std::string& file)
{
    if (roots.empty()) {
        return false;
    }
    PAAbstractNodeList converted;
    _current = nullptr;
    // append writes roots through this pointer to a local list, so it is cleared before the list
    // goes out of scope.
    _nodes = &converted;
    visitList(roots);
    _nodes = nullptr;
    _current = nullptr;

    if (!_compiledScripts.emplace(file, converted).second) {
        // The cache never replaces an entry: callers may hold its nodes.
        for (PAAbstractNode* node : converted) {
            delete node;
        }
    }
    return true;
}

void PAScriptCompiler::visitList(const PAConcreteNodeList& nodes)
{
    for (const PAConcreteNode* node : nodes) {
        visit(node);
    }
}

// The shape of a node decides its kind: no children gives an atom, a closing pair of braces an
// object, anything else a property. "emitter Point { ... }" becomes an object with className
// "emitter" and name "Point", while "speed 5" becomes the property "speed" holding the atom "5".
void PAScriptCompiler::visit(const PAConcreteNode* node)
{
    if (node->children.empty()) {
        auto* atom = new PAAtomAbstractNode(_current);
        atom->file = node->file;
        atom->line = node->line;
        atom->value = node->token;
        append(atom);
        return;
    }

    const auto last = std::prev(node->children.end());
    const bool closed = node->children.size() >= 2 && (*last)->type == PAConcreteNodeType::RBRACE &&
                        (*std::prev(last))->type == PAConcreteNodeType::LBRACE;
    if (closed) {
        auto* object = new PAObjectAbstractNode(_current);
        object->file = node->file;
        object->line = node->line;
        object->className = node->token;
        object->abstract = false;
        const auto body = std::prev(last);
        auto it = node->children.begin();
        // With nothing before the brace, it already equals body, whose type is LBRACE, so the name
        // stays empty and the loop does not run.
        if ((*it)->type == PAConcreteNodeType::WORD) {
            object->name = (*it)->token;
            ++it;
        }
        for (; it != body; ++it) {
            auto* atom = new PAAtomAbstractNode(object);
            atom->file = (*it)->file;
            atom->line = (*it)->line;
            atom->value = (*it)->token;
            object->values.push_back(atom);
        }
        // Statements of the body must land in this object, and the object in its parent, so
        // _current is restored before append.
        _current = object;
        visitList((*body)->children);
        _current = object->parent;
        append(object);
        return;
    }

    auto* property = new PAPropertyAbstractNode(_current);
    property->file = node->file;
    property->line = node->line;
    property->name = node->token;
    _current = property;
    visitList(node->children);
    _current = property->parent;
    append(property);
}

void PAScriptCompiler::append(PAAbstractNode* node)
{
    if (!_current) {
        _nodes->push_back(node);
    } else if (_current->type == PAAbstractNodeType::PROPERTY) {
        static_cast<PAPropertyAbstractNode*>(_current)->values.push_back(node);
    } else {
        // visit makes only properties and objects current, so this cast holds.
        static_cast<PAObjectAbstractNode*>(_current)->children.push_back(node);
    }
}

} // namespace fw
