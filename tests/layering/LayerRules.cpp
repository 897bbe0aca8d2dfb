#include "LayerRules.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace fw::test {

namespace {

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool isSource(const fs::path& path)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".mm", ".m"};
    return kExtensions.count(path.extension().string()) != 0;
}

// "a/b/../c" -> "a/c"; empty when the path climbs out of the root.
std::string normalise(const fs::path& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : path) {
        const std::string p = part.string();
        if (p.empty() || p == ".") {
            continue;
        }
        if (p == "..") {
            if (parts.empty()) {
                return "";
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(p);
    }
    std::string out;
    for (const std::string& p : parts) {
        out += out.empty() ? p : "/" + p;
    }
    return out;
}

std::string joined(const std::string& folder, const std::string& path)
{
    return folder.empty() ? path : folder + "/" + path;
}

// A file of a folder outside the root (the build's include folder for a
// layer, which links back into the tree) as the file of the tree it leads to,
// relative to the root; empty when there is no such file or it is elsewhere.
// realRoot is the root with its links resolved.
std::string insideRoot(const fs::path& realRoot, const fs::path& path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error) {
        return "";
    }
    const fs::path relative = real.lexically_relative(realRoot);
    if (relative.empty() || *relative.begin() == "..") {
        return "";
    }
    return relative.generic_string();
}

struct Include {
    int line;
    std::string written;  // as written between the quotes or brackets
    std::string resolved; // relative to the root; empty when unjudged
    bool exists;          // a file below the root
};

// The file an #include line names and whether it is quoted; false for
// any other line.
bool parseInclude(const std::string& line, std::string* written, bool* quoted)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return false;
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return false;
    }
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) {
        return false;
    }
    *quoted = line[at] == '"';
    const size_t end = line.find(*quoted ? '"' : '>', at + 1);
    if (end == std::string::npos) {
        return false;
    }
    *written = line.substr(at + 1, end - at - 1);
    return true;
}

// The includes of one source, resolved the way the compiler looks for them:
// a quoted one beside the including file first, then each include folder.
std::vector<Include> includesOf(const fs::path& root, const std::string& file,
                                const std::vector<std::string>& includeFolders, std::map<std::string, bool>* isFile)
{
    auto exists = [&](const std::string& path) {
        auto found = isFile->find(path);
        if (found == isFile->end()) {
            found = isFile->emplace(path, fs::is_regular_file(root / path)).first;
        }
        return found->second;
    };
    std::vector<Include> out;
    std::error_code error;
    const fs::path realRoot = fs::weakly_canonical(root, error);
    std::istringstream in(readFile(root / file));
    const fs::path dir = fs::path(file).parent_path();
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::string written;
        bool quoted = false;
        if (!parseInclude(line, &written, &quoted)) {
            continue;
        }
        Include inc{lineNumber, written, "", false};
        std::vector<std::string> candidates;
        if (quoted) {
            candidates.push_back(normalise(dir / inc.written));
        }
        for (const std::string& folder : includeFolders) {
            if (fs::path(folder).is_absolute()) {
                candidates.push_back(insideRoot(realRoot, fs::path(folder) / inc.written));
            } else {
                candidates.push_back(normalise(fs::path(folder) / inc.written));
            }
        }
        for (const std::string& candidate : candidates) {
            if (!candidate.empty() && exists(candidate)) {
                inc.resolved = candidate;
                inc.exists = true;
                break;
            }
        }
        // A quoted include of a file that is not there still names a folder.
        if (!inc.exists && quoted && !includeFolders.empty()) {
            inc.resolved = normalise(fs::path(includeFolders.front()) / inc.written);
        }
        out.push_back(inc);
    }
    return out;
}

std::vector<std::string> sourcesBelow(const fs::path& root, const std::vector<std::string>& folders)
{
    std::set<std::string> out;
    for (const std::string& folder : folders) {
        const fs::path top = root / folder;
        if (!fs::is_directory(top)) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_regular_file() && isSource(it->path())) {
                out.insert(fs::relative(it->path(), root).generic_string());
            }
        }
    }
    return {out.begin(), out.end()};
}

// The lines of a source with its // comments cut off.
std::vector<std::string> codeLines(const fs::path& path)
{
    std::vector<std::string> out;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        const size_t comment = line.find("//");
        out.push_back(comment == std::string::npos ? line : line.substr(0, comment));
    }
    return out;
}

// The classes a line declares without defining: each statement that is
// just "class Name" or "struct Name", also inside "namespace ui { ... }".
// "friend class Name;" and "enum class Name;" are not such statements.
std::vector<std::string> declaredIn(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t end = line.find_first_of(";{}", start);
        if (end == std::string::npos) {
            break;
        }
        if (line[end] == ';') {
            const std::vector<std::string> statement = words(line.substr(start, end - start));
            if (statement.size() == 2 && (statement[0] == "class" || statement[0] == "struct")) {
                out.push_back(statement[1]);
            }
        }
        start = end + 1;
    }
    return out;
}

} // namespace

bool LayerTable::parse(const std::string& text, std::string* error, const std::string& engineFolder)
{
    _allowed.clear();
    _folderOf.clear();
    _engineFolder = engineFolder;
    std::istringstream in(text);
    int lineNumber = 0;
    std::vector<std::pair<int, std::string>> named;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t colon = line.find(':');
        std::string head = colon == std::string::npos ? "" : line.substr(0, colon);
        std::string folder;
        const size_t equals = head.find('=');
        if (equals != std::string::npos) {
            folder = trim(head.substr(equals + 1));
            head = head.substr(0, equals);
        }
        const std::string layer = trim(head);
        const bool badName = layer.empty() || layer.find_first_of(" \t") != std::string::npos;
        const bool badFolder = equals != std::string::npos && (folder.empty() || normalise(folder) != folder);
        if (badName || badFolder) {
            *error = "line " + std::to_string(lineNumber) + ": expected \"folder: layers...\"";
            return false;
        }
        if (_allowed.count(layer)) {
            *error = "line " + std::to_string(lineNumber) + ": layer " + layer + " is named twice";
            return false;
        }
        _folderOf[layer] = equals != std::string::npos ? folder : joined(engineFolder, layer);
        std::set<std::string>& allowed = _allowed[layer];
        for (const std::string& other : words(line.substr(colon + 1))) {
            allowed.insert(other);
            named.emplace_back(lineNumber, other);
        }
    }
    for (const auto& [number, other] : named) {
        if (!_allowed.count(other)) {
            *error = "line " + std::to_string(number) + ": layer " + other + " has no line of its own";
            return false;
        }
    }
    return true;
}

std::string LayerTable::layerOf(const std::string& relativePath) const
{
    std::string best;
    size_t bestLength = 0;
    for (const auto& [layer, folder] : _folderOf) {
        const bool inside = relativePath == folder ||
                            (relativePath.size() > folder.size() &&
                             relativePath.compare(0, folder.size(), folder) == 0 && relativePath[folder.size()] == '/');
        if (inside && (best.empty() || folder.size() > bestLength)) {
            best = layer;
            bestLength = folder.size();
        }
    }
    return best;
}

bool LayerTable::allows(const std::string& from, const std::string& to) const
{
    if (from == to) {
        return true;
    }
    auto found = _allowed.find(from);
    return found != _allowed.end() && found->second.count(to) != 0;
}

std::vector<std::string> LayerTable::checkedFolders() const
{
    std::vector<std::string> out{_engineFolder};
    const std::string engineAndSlash = _engineFolder.empty() ? "" : _engineFolder + "/";
    for (const auto& entry : _folderOf) {
        if (!_engineFolder.empty() && entry.second.compare(0, engineAndSlash.size(), engineAndSlash) != 0) {
            out.push_back(entry.second);
        }
    }
    return out;
}

std::vector<LayerViolation> checkIncludes(const fs::path& root, const LayerTable& table,
                                          const std::vector<std::string>& includeFolders)
{
    std::vector<LayerViolation> out;
    std::map<std::string, std::vector<Include>> cache;
    std::map<std::string, bool> isFile; // relative path -> a file below root
    auto includes = [&](const std::string& file) -> const std::vector<Include>& {
        auto found = cache.find(file);
        if (found == cache.end()) {
            found = cache.emplace(file, includesOf(root, file, includeFolders, &isFile)).first;
        }
        return found->second;
    };

    for (const std::string& file : sourcesBelow(root, table.checkedFolders())) {
        const std::string layer = table.layerOf(file);
        if (layer.empty()) {
            out.push_back({file, 0, "is in a folder the layer table does not name"});
            continue;
        }
        for (const Include& direct : includes(file)) {
            const std::string target = direct.resolved.empty() ? "" : table.layerOf(direct.resolved);
            if (target.empty()) {
                if (direct.exists) {
                    out.push_back(
                        {file, direct.line, direct.written + " is in a folder the layer table does not name"});
                }
                continue;
            }
            if (!table.allows(layer, target)) {
                out.push_back(
                    {file, direct.line, "includes " + direct.written + ": " + layer + " may not use " + target});
                continue;
            }
            if (!direct.exists) {
                continue;
            }
            // What the header brings in counts as included here too. The
            // first header of a forbidden layer on the way is reported.
            std::deque<std::vector<std::string>> paths{{direct.resolved}};
            std::set<std::string> seen{direct.resolved};
            bool reported = false;
            while (!paths.empty() && !reported) {
                const std::vector<std::string> chain = paths.front();
                paths.pop_front();
                for (const Include& next : includes(chain.back())) {
                    if (!next.exists || !seen.insert(next.resolved).second) {
                        continue;
                    }
                    const std::string reached = table.layerOf(next.resolved);
                    if (!reached.empty() && !table.allows(layer, reached)) {
                        std::string via;
                        for (const std::string& step : chain) {
                            via += step + " -> ";
                        }
                        out.push_back({file, direct.line,
                                       "includes " + via + next.resolved + ": " + layer + " may not use " + reached});
                        reported = true;
                        break;
                    }
                    std::vector<std::string> longer = chain;
                    longer.push_back(next.resolved);
                    paths.push_back(std::move(longer));
                }
            }
        }
    }
    return out;
}

std::vector<LayerViolation> checkForwardDeclarations(const fs::path& root, const LayerTable& table)
{
    // A definition: "class Name {", "struct Name : Base", "class EXPORT Name final",
    // or the name alone at the end of a line whose brace or base list follows.
    static const std::regex kDefinition(
        R"((?:^|[;{])\s*(?:template\s*<.*>\s*)?(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(\w+)\s*(?:final\s*)?(?:$|\{|:(?!:)))");

    const std::vector<std::string> files = sourcesBelow(root, table.checkedFolders());
    std::map<std::string, std::set<std::string>> definedIn; // class name -> layers
    std::map<std::string, std::vector<std::string>> linesOf;
    for (const std::string& file : files) {
        const std::string layer = table.layerOf(file);
        std::vector<std::string>& lines = linesOf[file] = codeLines(root / file);
        if (layer.empty() || fs::path(file).extension().string().rfind(".h", 0) != 0) {
            continue; // a class a source file defines is its own
        }
        for (const std::string& line : lines) {
            if (line.find("class") == std::string::npos && line.find("struct") == std::string::npos) {
                continue;
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), kDefinition); it != std::sregex_iterator();
                 ++it) {
                definedIn[(*it)[1].str()].insert(layer);
            }
        }
    }

    std::vector<LayerViolation> out;
    for (const std::string& file : files) {
        const std::string layer = table.layerOf(file);
        if (layer.empty()) {
            continue;
        }
        const std::vector<std::string>& lines = linesOf[file];
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(';') == std::string::npos ||
                (lines[i].find("class") == std::string::npos && lines[i].find("struct") == std::string::npos)) {
                continue;
            }
            for (const std::string& name : declaredIn(lines[i])) {
                auto found = definedIn.find(name);
                if (found == definedIn.end()) {
                    continue; // a library's class, or one defined nowhere
                }
                // A name several layers define is fine when one of them may be used.
                const std::set<std::string>& owners = found->second;
                const bool reachable = std::any_of(
                    owners.begin(), owners.end(), [&](const std::string& owner) { return table.allows(layer, owner); });
                if (!reachable) {
                    out.push_back({file, static_cast<int>(i + 1),
                                   "declares " + name + " of " + *owners.begin() + ": " + layer + " may not use " +
                                       *owners.begin()});
                }
            }
        }
    }
    return out;
}

std::vector<LayerViolation> checkLinks(const std::string& linkGraph, const LayerTable& table)
{
    struct Target {
        std::string folder;
        std::vector<std::string> links;
    };
    std::map<std::string, Target> targets;
    std::istringstream in(linkGraph);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        if (fields.size() < 2 || fields[0].empty()) {
            continue;
        }
        Target& target = targets[fields[0]];
        target.folder = fields[1];
        if (fields.size() > 2) {
            std::istringstream list(fields[2]);
            for (std::string link; std::getline(list, link, ';');) {
                if (!link.empty()) {
                    target.links.push_back(link);
                }
            }
        }
    }

    std::vector<LayerViolation> out;
    for (const auto& [name, target] : targets) {
        const std::string layer = table.layerOf(target.folder);
        if (layer.empty()) {
            continue; // a test, a benchmark, a tool outside the layers
        }
        // Breadth first, so each forbidden target is reported by its
        // shortest chain. The walk goes on through targets outside every
        // layer, so a link cannot hide behind one.
        std::deque<std::vector<std::string>> chains{{name}};
        std::set<std::string> seen{name};
        while (!chains.empty()) {
            const std::vector<std::string> chain = chains.front();
            chains.pop_front();
            for (const std::string& link : targets.at(chain.back()).links) {
                auto next = targets.find(link);
                if (next == targets.end() || !seen.insert(link).second) {
                    continue; // a system library or an imported target
                }
                std::vector<std::string> longer = chain;
                longer.push_back(link);
                const std::string reached = table.layerOf(next->second.folder);
                if (reached.empty()) {
                    chains.push_back(std::move(longer)); // a helper outside the layers passes its links on
                    continue;
                }
                // A library of a layer answers for its own links.
                if (!table.allows(layer, reached)) {
                    std::string path;
                    for (size_t i = 1; i < longer.size(); ++i) {
                        path += (i > 1 ? " -> " : "") + longer[i];
                    }
                    out.push_back({joined(target.folder, "CMakeLists.txt"), 0,
                                   name + " links " + path + ": " + layer + " may not use " + reached});
                }
            }
        }
    }
    return out;
}

std::vector<LayerViolation> findGLCalls(const fs::path& root, const std::string& folder)
{
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<LayerViolation> out;
    for (const std::string& file : sourcesBelow(root, {folder})) {
        const std::vector<std::string> lines = codeLines(root / file);
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            for (size_t at = line.find("gl"); at != std::string::npos; at = line.find("gl", at + 1)) {
                if ((at > 0 && isWord(line[at - 1])) || at + 2 >= line.size() ||
                    !std::isupper(static_cast<unsigned char>(line[at + 2]))) {
                    continue;
                }
                size_t end = at + 3;
                while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) {
                    ++end;
                }
                const size_t name = end;
                while (end < line.size() && std::isspace(static_cast<unsigned char>(line[end]))) {
                    ++end;
                }
                if (end < line.size() && line[end] == '(') {
                    out.push_back({file, static_cast<int>(n + 1), "calls " + line.substr(at, name - at)});
                }
            }
        }
    }
    return out;
}

std::string describe(const std::vector<LayerViolation>& violations)
{
    std::string out;
    for (const LayerViolation& v : violations) {
        out += v.file + ":" + std::to_string(v.line) + ": " + v.message + "\n";
    }
    return out;
}

} // namespace fw::test
