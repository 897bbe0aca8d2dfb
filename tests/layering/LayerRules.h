// The engine's layering rules and the checks that hold its sources to them:
// a table names each layer (a folder below the engine root) and the layers its
// files may include; the checks read every quoted #include and every module's
// link line and report the ones that point anywhere else.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fw::test {

class LayerTable {
public:
    // One line per layer: "folder: layer layer ...". Blank lines and lines
    // starting with '#' are skipped. False, with a message, on a malformed
    // line, a layer named twice or an allowed layer that has no line.
    bool parse(const std::string& text, std::string* error);

    // The layer holding a path relative to the engine root: the longest layer
    // folder that is the path or one of its parents; empty when none is.
    std::string layerOf(const std::string& relativePath) const;
    // A layer may always use itself.
    bool allows(const std::string& from, const std::string& to) const;

private:
    std::map<std::string, std::set<std::string>> _allowed;
};

struct LayerViolation {
    std::string file; // relative to the engine root
    int line = 0;
    std::string message;
};

// Every quoted include of the sources below root that reaches a layer its
// file may not use, directly or through the headers it includes; sources in
// a folder the table does not know are reported too. An include that names
// nothing below root and no layer is a system or library header.
std::vector<LayerViolation> checkIncludes(const std::filesystem::path& root, const LayerTable& table);

// Every engine library (fw_module) that links another engine library its
// layer may not use.
std::vector<LayerViolation> checkLinks(const std::filesystem::path& root, const LayerTable& table);

// "file:line: message", one per line.
std::string describe(const std::vector<LayerViolation>& violations);

} // namespace fw::test
