// Compiles particle and material script files into abstract nodes, once per
// file name for the life of the process.
#pragma once

#include <map>
#include <string>

#include "extensions/Particle3D/PA/script/PAScriptParser.h"
#include "extensions/Particle3D/PA/system/PAAbstractNode.h"

namespace fw {

class PAScriptCompiler {
public:
    static PAScriptCompiler* getInstance();

    PAScriptCompiler() = default;
    PAScriptCompiler(const PAScriptCompiler&) = delete;
    PAScriptCompiler& operator=(const PAScriptCompiler&) = delete;
    ~PAScriptCompiler();

    // The top-level nodes of file (read through the search paths), or null
    // when it holds no statement; isFirstCompile tells whether it was read
    // now. Failures are not cached. Callers may only write nodes' context.
    const PAAbstractNodeList* compile(const std::string& file, bool& isFirstCompile);

    // Converts roots and caches the result under file; false when roots is
    // empty. A name already cached keeps its first nodes.
    bool convertToAST(const PAConcreteNodeList& roots, const std::string& file);

private:
    void visit(const PAConcreteNode* node);
    void visitList(const PAConcreteNodeList& nodes);
    void append(PAAbstractNode* node);

    std::map<std::string, PAAbstractNodeList> _compiledScripts;
    PAAbstractNode* _current = nullptr;
    PAAbstractNodeList* _nodes = nullptr;
};

} // namespace fw
