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

struct Include {
    int line;
    std::string written;  // as written between the quotes
    std::string resolved; // relative to the root
    bool exists;          // a file below the root
};

// The quoted includes of one source, resolved the way the compiler looks for
// them: beside the including file first, then from the engine root.
std::vector<Include> includesOf(const fs::path& root, const std::string& file)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> out;
    std::istringstream in(readFile(root / file));
    const fs::path dir = fs::path(file).parent_path();
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) {
            continue;
        }
        Include inc{lineNumber, match[1].str(), "", false};
        const std::string beside = normalise(dir / inc.written);
        if (!beside.empty() && fs::is_regular_file(root / beside)) {
            inc.resolved = beside;
            inc.exists = true;
        } else {
            inc.resolved = normalise(inc.written);
            inc.exists = !inc.resolved.empty() && fs::is_regular_file(root / inc.resolved);
        }
        out.push_back(inc);
    }
    return out;
}

std::vector<std::string> sourcesBelow(const fs::path& root)
{
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file() && isSource(it->path())) {
            out.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool LayerTable::parse(const std::string& text, std::string* error)
{
    _allowed.clear();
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
        const std::string layer = colon == std::string::npos ? "" : trim(line.substr(0, colon));
        if (layer.empty() || layer.find_first_of(" \t") != std::string::npos) {
            *error = "line " + std::to_string(lineNumber) + ": expected \"folder: layers...\"";
            return false;
        }
        if (_allowed.count(layer)) {
            *error = "line " + std::to_string(lineNumber) + ": layer " + layer + " is named twice";
            return false;
        }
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
    for (const auto& entry : _allowed) {
        const std::string& layer = entry.first;
        const bool inside = relativePath == layer ||
                            (relativePath.size() > layer.size() && relativePath.compare(0, layer.size(), layer) == 0 &&
                             relativePath[layer.size()] == '/');
        if (inside && layer.size() > best.size()) {
            best = layer;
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

std::vector<LayerViolation> checkIncludes(const fs::path& root, const LayerTable& table)
{
    std::vector<LayerViolation> out;
    std::map<std::string, std::vector<Include>> cache;
    auto includes = [&](const std::string& file) -> const std::vector<Include>& {
        auto found = cache.find(file);
        if (found == cache.end()) {
            found = cache.emplace(file, includesOf(root, file)).first;
        }
        return found->second;
    };

    for (const std::string& file : sourcesBelow(root)) {
        const std::string layer = table.layerOf(file);
        if (layer.empty()) {
            out.push_back({file, 0, "is in a folder the layer table does not name"});
            continue;
        }
        for (const Include& direct : includes(file)) {
            const std::string target = table.layerOf(direct.resolved);
            if (target.empty()) {
                if (direct.exists) {
                    out.push_back({file, direct.line, direct.written + " is in a folder the layer table does not name"});
                }
                continue;
            }
            if (!table.allows(layer, target)) {
                out.push_back({file, direct.line, "includes " + direct.written + ": " + layer + " may not use " + target});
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

std::vector<LayerViolation> checkLinks(const fs::path& root, const LayerTable& table)
{
    struct Call {
        std::string file;
        int line;
        std::string command;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file() || it->path().filename() != "CMakeLists.txt") {
            continue;
        }
        const std::string file = fs::relative(it->path(), root).generic_string();
        std::istringstream in(readFile(it->path()));
        // Commands are read as their words, comments dropped; a call runs
        // from "name(" to the parenthesis that closes it.
        Call current;
        int depth = 0;
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            line = line.substr(0, line.find('#'));
            std::string word;
            auto flush = [&]() {
                if (!word.empty() && depth > 0) {
                    current.args.push_back(word);
                }
                word.clear();
            };
            for (char c : line) {
                if (c == '(') {
                    if (depth == 0) {
                        current = Call{file, lineNumber, trim(word), {}};
                        std::transform(current.command.begin(), current.command.end(), current.command.begin(),
                                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
                        word.clear();
                    } else {
                        flush();
                    }
                    ++depth;
                } else if (c == ')') {
                    flush();
                    if (--depth == 0) {
                        calls.push_back(current);
                    }
                    depth = std::max(depth, 0);
                } else if (std::isspace(static_cast<unsigned char>(c))) {
                    flush();
                } else {
                    word += c;
                }
            }
            flush();
        }
    }

    std::map<std::string, std::string> layerOfTarget;
    for (const Call& call : calls) {
        if (call.command == "fw_module" && !call.args.empty()) {
            layerOfTarget["fw_" + call.args[0]] = table.layerOf(fs::path(call.file).parent_path().generic_string());
        }
    }

    std::vector<LayerViolation> out;
    for (const Call& call : calls) {
        std::string target;
        size_t first = 1;
        if (call.command == "fw_module" && !call.args.empty()) {
            target = "fw_" + call.args[0];
        } else if (call.command == "target_link_libraries" && !call.args.empty()) {
            target = call.args[0];
        } else {
            continue;
        }
        auto from = layerOfTarget.find(target);
        if (from == layerOfTarget.end()) {
            continue;
        }
        for (size_t i = first; i < call.args.size(); ++i) {
            auto to = layerOfTarget.find(call.args[i]);
            if (to != layerOfTarget.end() && !table.allows(from->second, to->second)) {
                out.push_back({call.file, call.line,
                               target + " links " + call.args[i] + ": " + from->second + " may not use " + to->second});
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
