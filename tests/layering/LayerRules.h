// The layering rules and the checks that hold the sources to them: a table
// names each layer (a folder) and the layers its files may use; the checks
// read every #include, every forward declaration and the build's link graph
// and report the ones that point anywhere else.
#pragma once

#include <filesystem>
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

private:
    std::map<std::string, std::set<std::string>> _allowed;
    std::map<std::string, std::string> _folderOf;
    std::string _engineFolder;
};

struct LayerViolation {
    std::string file; // relative to the root
    int line = 0;
    std::string message;
};

// Every include (quoted or angled) of the checked sources that reaches a
// layer its file may not use, directly or through the headers it includes;
// sources in a folder the table does not know are reported too. A quoted
// include is looked for beside its file first, then, like an angled one, in
// each include folder in turn; one that names nothing there and no layer is
// a system or library header. An include folder is relative to the root, or
// absolute for one outside it (a layer's own include folder in the build
// tree), whose files count as the files of the tree their links lead to.
std::vector<LayerViolation> checkIncludes(const std::filesystem::path& root, const LayerTable& table,
                                          const std::vector<std::string>& includeFolders = {""});

// Every forward declaration of a class that only a layer its file may not
// use defines: the lower layer knows a higher one's type without including
// it, which no include check sees.
std::vector<LayerViolation> checkForwardDeclarations(const std::filesystem::path& root, const LayerTable& table);

// Every target of the link graph (the lines fw_write_link_graph writes) that
// links a target of a layer it may not use, directly or through targets that
// belong to no layer. A library of a layer answers for its own links, so one
// that links privately what its users may not use is fine.
std::vector<LayerViolation> checkLinks(const std::string& linkGraph, const LayerTable& table);

// Every GL call in the sources below root/folder, outside // comments: an
// identifier that starts a word with "gl" and a capital, followed by "(".
// The layers above the renderer leave the GL to it.
std::vector<LayerViolation> findGLCalls(const std::filesystem::path& root, const std::string& folder);

// "file:line: message", one per line.
std::string describe(const std::vector<LayerViolation>& violations);

} // namespace fw::test
