// The layering rules and the checks that hold the sources to them: a table
// names each layer (a folder) and the layers its files may use; the checks
// read every #include, every forward declaration and the build's link graph
// and report the ones that point anywhere else.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fw::test {

class LayerTable {
public:
    // One line per layer: "name: layer layer ..." for the folder `name` below
    // engineFolder, or "name = folder: layer ..." for a folder elsewhere
    // (both relative to the checked root). Blank lines and lines starting
    // with '#' are skipped. False, with a message, on a malformed line, a
    // layer named twice or an allowed layer that has no line.
    bool parse(const std::string& text, std::string* error, const std::string& engineFolder = "");

    // The layer holding a path relative to the root: the one with the longest
    // folder that is the path or one of its parents; empty when none is.
    std::string layerOf(const std::string& relativePath) const;
    // A layer may always use itself.
    bool allows(const std::string& from, const std::string& to) const;
    // The folders whose sources are checked: the engine folder and every
    // layer's folder outside it.
    std::vector<std::string> checkedFolders() const;
    // Each layer and the layers its line names.
    const std::map<std::string, std::set<std::string>>& allowances() const { return _allowed; }
    // The table's line that names a layer; 0 for none.
    int lineOf(const std::string& layer) const;

private:
    std::map<std::string, std::set<std::string>> _allowed;
    std::map<std::string, std::string> _folderOf;
    std::map<std::string, int> _lineOf;
    std::string _engineFolder;
};

// For each layer, the other layers the checks saw it use: through an
// include (or what the header includes), a forward declaration, a link or a
// symbol its library takes from theirs.
using LayerUses = std::map<std::string, std::set<std::string>>;

struct LayerViolation {
    std::string file; // relative to the root
    int line = 0;
    std::string message;
};

// Every include (quoted or angled, or through a macro the file defines as a
// header name) of the checked sources that reaches a layer its file may not
// use, directly or through the headers it includes;
// sources in a folder the table does not know are reported too. A quoted
// include is looked for beside its file first, then, like an angled one, in
// each include folder in turn; one that names nothing there and no layer is
// a system or library header. An include folder is relative to the root, or
// absolute for one outside it (a layer's own include folder in the build
// tree), whose files count as the files of the tree their links lead to. A
// file below buildFolder (the build tree, relative to the root, when it is
// inside it) counts as the file of the same path in the sources: what a
// folder's build generates belongs to that folder's layer.
std::vector<LayerViolation> checkIncludes(const std::filesystem::path& root, const LayerTable& table,
                                          const std::vector<std::string>& includeFolders = {""},
                                          LayerUses* used = nullptr, const std::string& buildFolder = "");

// Every forward declaration (of a class or a class template) of a class that
// only a layer its file may not use defines: the lower layer knows a higher
// one's type without including it, which no include check sees.
std::vector<LayerViolation> checkForwardDeclarations(const std::filesystem::path& root, const LayerTable& table,
                                                     LayerUses* used = nullptr);

// Every target of the link graph (the lines fw_write_link_graph writes) that
// links a target of a layer it may not use, directly or through targets that
// belong to no layer. A library of a layer answers for its own links, so one
// that links privately what its users may not use is fine.
std::vector<LayerViolation> checkLinks(const std::string& linkGraph, const LayerTable& table,
                                       LayerUses* used = nullptr);

// One target of the link graph: its folder, what it links and the folders
// its own and its users' includes are looked for in.
struct LinkTarget {
    std::string folder;
    std::vector<std::string> links;
    std::vector<std::string> includeFolders;
};
std::map<std::string, LinkTarget> parseLinkGraph(const std::string& linkGraph);
// The include folders of every target in a layer, each once: where the
// product's includes are looked for, as the build itself says.
std::vector<std::string> includeFoldersOf(const std::map<std::string, LinkTarget>& targets, const LayerTable& table);

// Reads a built library's external symbols: those it needs from elsewhere
// and those it defines (strongly). False, with a message, when it cannot.
using SymbolReader = std::function<bool(const std::string& library, std::set<std::string>* undefined,
                                        std::vector<std::string>* defined, std::string* error)>;
bool readSymbolsWithNm(const std::string& library, std::set<std::string>* undefined, std::vector<std::string>* defined,
                       std::string* error);

// Every library of a layer (the lines "name<TAB>path" of the link graph's
// ".libraries" file) that needs a symbol only libraries of layers it may not
// use define: a call into a higher layer through a declaration of its own,
// which no include shows.
std::vector<LayerViolation> checkSymbols(const std::string& libraries, const std::string& linkGraph,
                                         const LayerTable& table, const SymbolReader& readSymbols,
                                         LayerUses* used = nullptr);

// Every allowance of the table that no check saw used, reported at the
// layer's line of tableFile: the table may only name what is used.
std::vector<LayerViolation> unusedAllowances(const LayerTable& table, const LayerUses& used,
                                             const std::string& tableFile);

// Every GL call in the sources below root/folder, outside // comments: an
// identifier that starts a word with "gl" and a capital, followed by "(".
// The layers above the renderer leave the GL to it.
std::vector<LayerViolation> findGLCalls(const std::filesystem::path& root, const std::string& folder);

// "file:line: message", one per line.
std::string describe(const std::vector<LayerViolation>& violations);

} // namespace fw::test
