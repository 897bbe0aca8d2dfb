/*
 * Checks that the folders of a source tree use only the layers a table allows them.
 * LayerTable::parse reads the table, and layerOf then turns a path into the layer that owns it,
 * which is the question every layer check starts from. Separate passes look at includes, forward
 * declarations, link dependencies and library symbols, each returning its violations as a list,
 * and a scan of its own finds GL calls. The passes can also add what they saw to a shared
 * LayerUses, and unusedAllowances compares that with the table, so it has to run after them.
 * parseLinkGraph supplies the targets for the link and symbol passes and for includeFoldersOf,
 * whose result checkIncludes takes as its search path.
 */
#include "LayerRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace fw::test {

namespace {

// '\r' counts as a blank so that a table or source with CRLF line ends reads the same;
// std::getline removes only the '\n'.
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

// A file that cannot be opened gives an empty string and no error, so its callers see it as a file
// without lines.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The comparison is case-sensitive and includes the dot. sourcesBelow drops everything else, so a
// new kind of source file goes unchecked until its extension is listed here.
bool isSource(const fs::path& path)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".mm", ".m"};
    return kExtensions.count(path.extension().string()) != 0;
}

// "a/b/../c" -> "a/c"; empty when the path climbs out of the root.
std::string normalise(const fs::path& path)
{
    // Works on the text alone and never asks the file system, so it also serves for paths that do
    // not exist. Path iteration yields an empty last part for "a/b/", which is dropped like ".",
    // giving "a/b".
    std::vector<std::string> parts;
    for (const fs::path& part : path) {
        const std::string p = part.string();
        if (p.empty() || p == ".") {
            continue;
        }
        if (p == "..") {
            // For "a/../../b" the first ".." removes "a" and the second finds nothing left to
            // remove, so the path is outside the root and the result is empty.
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

// An empty folder stands for the root itself and must not produce a leading '/', which would turn
// the relative path into an absolute one.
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
    // canonical fails when the file does not exist, so include folders that lack the header simply
    // yield no candidate.
    const fs::path real = fs::canonical(path, error);
    if (error) {
        return "";
    }
    // Both sides have their links resolved, so the comparison of parts is reliable. With the root
    // /r, /r/src/a.h gives "src/a.h", while /x/a.h gives "../x/a.h", whose first part shows that
    // it lies elsewhere.
    const fs::path relative = real.lexically_relative(realRoot);
    if (relative.empty() || *relative.begin() == "..") {
        return "";
    }
    return relative.generic_string();
}

// A path in resolved does not imply exists: a quoted header that was not found carries a guessed
// path. checkIncludes judges such an entry by its layer but does not look inside it.
struct Include {
    int line;
    std::string written;  // as written between the quotes or brackets
    std::string resolved; // relative to the root; empty when unjudged
    bool exists;          // a file below the root
};

// The cast is needed because std::isalnum is undefined for negative values, which a plain char can
// hold for bytes outside ASCII.
bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "name" or <name> at `at`: the name and whether it is quoted; false for
// anything else.
bool parseHeaderName(const std::string& line, size_t at, std::string* written, bool* quoted)
{
    if (at == std::string::npos || at >= line.size() || (line[at] != '"' && line[at] != '<')) {
        return false;
    }
    *quoted = line[at] == '"';
    // The closing mark has to match the opening one. When it is missing, *quoted has already been
    // written, so the outputs mean something only when the result is true.
    const size_t end = line.find(*quoted ? '"' : '>', at + 1);
    if (end == std::string::npos) {
        return false;
    }
    *written = line.substr(at + 1, end - at - 1);
    return true;
}

// After "#", optional blanks and `directive` on a line: the position of what
// follows the directive's blanks; npos when the line is no such directive.
size_t afterDirective(const std::string& line, const char* directive)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return std::string::npos;
    }
    at = line.find_first_not_of(" \t", at + 1);
    const size_t length = std::char_traits<char>::length(directive);
    // The check of the next character keeps "#include_next" from passing as "#include", while
    // "#include<a.h>" passes because '<' cannot continue a name.
    if (at == std::string::npos || line.compare(at, length, directive) != 0 ||
        (at + length < line.size() && isIdentifierChar(line[at + length]))) {
        return std::string::npos;
    }
    return line.find_first_not_of(" \t", at + length);
}

// A header name a file defines as a macro ("#define NAME <a/b.h>"), so that
// "#include NAME" is judged as the header it names.
struct HeaderMacro {
    std::string written;
    bool quoted = false;
};

// The file an #include line names and whether it is quoted, through the
// file's header-name macros; false for any other line.
bool parseInclude(const std::string& line, const std::map<std::string, HeaderMacro>& macros, std::string* written,
                  bool* quoted)
{
    const size_t at = afterDirective(line, "include");
    if (at == std::string::npos) {
        return false;
    }
    if (parseHeaderName(line, at, written, quoted)) {
        return true;
    }
    // What follows is not a literal header name, so the identifier there is looked up among the
    // macros seen so far. An unknown macro makes the line count as no include at all.
    size_t end = at;
    while (end < line.size() && isIdentifierChar(line[end])) {
        ++end;
    }
    const auto macro = macros.find(line.substr(at, end - at));
    if (macro == macros.end()) {
        return false;
    }
    *written = macro->second.written;
    *quoted = macro->second.quoted;
    return true;
}

// Records "#define NAME <header>" or "#define NAME \"header\"".
void parseHeaderMacro(const std::string& line, std::map<std::string, HeaderMacro>* macros)
{
    const size_t at = afterDirective(line, "define");
    if (at == std::string::npos) {
        return;
    }
    size_t end = at;
    while (end < line.size() && isIdentifierChar(line[end])) {
        ++end;
    }
    HeaderMacro macro;
    // Only an object-like macro whose value starts with a header name is kept. For "#define F(x)
    // <a.h>" the name ends at '(', which is no opening mark, so nothing is recorded. A later
    // definition of the same name replaces the earlier one.
    if (end > at && parseHeaderName(line, line.find_first_not_of(" \t", end), &macro.written, &macro.quoted)) {
        (*macros)[line.substr(at, end - at)] = macro;
    }
}

// The includes of one source, resolved the way the compiler looks for them:
// a quoted one beside the including file first, then each include folder.
std::vector<Include> includesOf(const fs::path& root, const std::string& file,
                                const std::vector<std::string>& includeFolders, const std::string& buildFolder,
                                std::map<std::string, bool>* isFile)
{
    // Remembers misses as well as hits. The map belongs to the caller and is shared by all the
    // files of one check, since the same candidates come up again and again.
    auto exists = [&](const std::string& path) {
        auto found = isFile->find(path);
        if (found == isFile->end()) {
            found = isFile->emplace(path, fs::is_regular_file(root / path)).first;
        }
        return found->second;
    };
    std::vector<Include> out;
    std::error_code error;
    // insideRoot compares against canonical paths, so the root must have its links resolved too;
    // otherwise a root reached through a link would make its own files look foreign.
    const fs::path realRoot = fs::weakly_canonical(root, error);
    std::istringstream in(readFile(root / file));
    const fs::path dir = fs::path(file).parent_path();
    int lineNumber = 0;
    std::map<std::string, HeaderMacro> macros;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::string written;
        bool quoted = false;
        // Macros are gathered while reading, so one affects only the includes below it in the same
        // file. Conditions are not evaluated: an #include inside an #if branch counts whichever
        // way the branch would go.
        parseHeaderMacro(line, &macros);
        if (!parseInclude(line, macros, &written, &quoted)) {
            continue;
        }
        Include inc{lineNumber, written, "", false};
        std::vector<std::string> candidates;
        if (quoted) {
            candidates.push_back(normalise(dir / inc.written));
        }
        // Candidates keep the order of the folders, because the first existing one wins. Relative
        // folders are taken from the root; absolute ones have to lead back into the tree through
        // insideRoot or they give an empty candidate.
        for (const std::string& folder : includeFolders) {
            if (fs::path(folder).is_absolute()) {
                candidates.push_back(insideRoot(realRoot, fs::path(folder) / inc.written));
            } else {
                candidates.push_back(normalise(fs::path(folder) / inc.written));
            }
        }
        const std::string generated = buildFolder.empty() ? "" : buildFolder + "/";
        for (const std::string& candidate : candidates) {
            if (!candidate.empty() && exists(candidate)) {
                // A source the build generates belongs to the folder it mirrors.
                const bool isGenerated = !generated.empty() && candidate.compare(0, generated.size(), generated) == 0;
                // With the build folder "build", the candidate "build/src/ui/a.h" is judged as
                // "src/ui/a.h". Without the cut it would fall in a folder the table does not name.
                inc.resolved = isGenerated ? candidate.substr(generated.size()) : candidate;
                inc.exists = true;
                break;
            }
        }
        // A quoted include of a file that is not there still names a folder.
        if (!inc.exists && quoted && !includeFolders.empty()) {
            // The first include folder is only a guess at where the header would be, and exists
            // stays false. An angle-bracket header that was not found, such as <vector>, keeps an
            // empty path and is left unjudged.
            inc.resolved = normalise(fs::path(includeFolders.front()) / inc.written);
        }
        out.push_back(inc);
    }
    return out;
}

// The set sorts the files, which gives reports a stable order, and drops those found twice when
// one folder lies inside another. A folder that does not exist is passed over without an error.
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
        // Cuts the line at each ';', '{' and '}', but only a piece that ends in ';' can be a
        // declaration. In "namespace ui { class A; struct B; }" the piece before '{' is dropped,
        // and "class A" and "struct B" give A and B.
        const size_t end = line.find_first_of(";{}", start);
        if (end == std::string::npos) {
            break;
        }
        if (line[end] == ';') {
            std::string text = trim(line.substr(start, end - start));
            // "template <class T> class Name;" declares Name as much as
            // "class Name;" does.
            if (text.compare(0, 8, "template") == 0 && (text.size() == 8 || !isIdentifierChar(text[8]))) {
                const size_t open = text.find('<');
                int depth = 0;
                size_t close = std::string::npos;
                // Counts nesting to find the '>' that ends the parameter list. In "template <class
                // T, class U = X<T>> class Name" the depth goes 1, 2, 1, 0, so the last '>' is the
                // end and "class Name" remains. With no '<' the loop does not run and the text
                // becomes empty.
                for (size_t i = open; open != std::string::npos && i < text.size(); ++i) {
                    depth += text[i] == '<' ? 1 : text[i] == '>' ? -1 : 0;
                    if (depth == 0) {
                        close = i;
                        break;
                    }
                }
                text = close == std::string::npos ? "" : text.substr(close + 1);
            }
            const std::vector<std::string> statement = words(text);
            // Exactly two words are required, which is also why "class EXPORT Name;" is not taken
            // as a declaration.
            if (statement.size() == 2 && (statement[0] == "class" || statement[0] == "struct")) {
                out.push_back(statement[1]);
            }
        }
        start = end + 1;
    }
    return out;
}

} // namespace

// Reads lines of the form "layer: others" or "layer = folder: others". With the engine folder
// "src", "ui: base" places ui in "src/ui", while "tools = extra/tools: ui" uses the given folder
// as it stands. Old contents are cleared first, but a failed parse leaves the lines read so far,
// so the table should be used only after true.
bool LayerTable::parse(const std::string& text, std::string* error, const std::string& engineFolder)
{
    _allowed.clear();
    _folderOf.clear();
    _lineOf.clear();
    _engineFolder = engineFolder;
    std::istringstream in(text);
    int lineNumber = 0;
    // Names on the right are collected here and checked after the last line, so a layer may refer
    // to one that is listed further down.
    std::vector<std::pair<int, std::string>> named;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t colon = line.find(':');
        // Without a colon the head is empty, which makes the name bad and returns below. That is
        // why the later substr(colon + 1) can rely on a colon being there.
        std::string head = colon == std::string::npos ? "" : line.substr(0, colon);
        std::string folder;
        const size_t equals = head.find('=');
        if (equals != std::string::npos) {
            folder = trim(head.substr(equals + 1));
            head = head.substr(0, equals);
        }
        const std::string layer = trim(head);
        const bool badName = layer.empty() || layer.find_first_of(" \t") != std::string::npos;
        // A folder must already be in its normalised form, because layerOf compares paths as text.
        // "a/", "./a" and "../a" are refused: a file's path would never start with them.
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
        _lineOf[layer] = lineNumber;
        // Creates the entry even when nothing follows the colon, so a layer that may use no other
        // is still a known layer.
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

// The character after the folder must be '/', so "src/ui" owns "src/ui/a.h" but not
// "src/uikit/a.h". When folders nest, the longest match wins: with "src/ui" and "src/ui/text" both
// named, "src/ui/text/a.h" belongs to the latter. No match gives an empty string.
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

// Permission is not passed on: if ui may use base and base may use core, ui still needs core on
// its own line. A layer may use itself without saying so.
bool LayerTable::allows(const std::string& from, const std::string& to) const
{
    if (from == to) {
        return true;
    }
    auto found = _allowed.find(from);
    return found != _allowed.end() && found->second.count(to) != 0;
}

int LayerTable::lineOf(const std::string& layer) const
{
    const auto found = _lineOf.find(layer);
    return found == _lineOf.end() ? 0 : found->second;
}

// The engine folder is searched as a whole and not layer by layer, so a file in a subfolder
// without a line in the table is found and can be reported. Only layers placed outside it add
// folders of their own.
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
                                          const std::vector<std::string>& includeFolders, LayerUses* used,
                                          const std::string& buildFolder)
{
    std::vector<LayerViolation> out;
    // Each file is read and resolved once, although many walks pass through the same headers.
    std::map<std::string, std::vector<Include>> cache;
    std::map<std::string, bool> isFile; // relative path -> a file below root
    // Hands out references into the map while the loops below hold them and add further files.
    // std::map leaves its elements in place on insertion; a container that moves them would break
    // those loops.
    auto includes = [&](const std::string& file) -> const std::vector<Include>& {
        auto found = cache.find(file);
        if (found == cache.end()) {
            found = cache.emplace(file, includesOf(root, file, includeFolders, buildFolder, &isFile)).first;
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
                // An empty target has two causes: a header that was not found in the tree, which
                // is ignored, and a file below the root that no layer owns, which is reported.
                if (direct.exists) {
                    out.push_back(
                        {file, direct.line, direct.written + " is in a folder the layer table does not name"});
                }
                continue;
            }
            if (!table.allows(layer, target)) {
                out.push_back(
                    {file, direct.line, "includes " + direct.written + ": " + layer + " may not use " + target});
                // A forbidden header is reported once and not walked, since anything behind it
                // would only repeat the same mistake.
                continue;
            }
            if (used) {
                (*used)[layer].insert(target);
            }
            if (!direct.exists) {
                continue;
            }
            // What the header brings in counts as included here too. The
            // first header of a forbidden layer on the way is reported; the
            // walk goes on only to see what else is used.
            std::deque<std::vector<std::string>> paths{{direct.resolved}};
            // Each header is entered once per walk, which ends include cycles. As the queue is
            // first in, first out, the chain reported is one of the shortest.
            std::set<std::string> seen{direct.resolved};
            bool reported = false;
            // Without used the walk can stop at the first violation; with it, the walk has to
            // reach everything, or unusedAllowances would call a needed permission unused.
            while (!paths.empty() && (!reported || used)) {
                const std::vector<std::string> chain = paths.front();
                paths.pop_front();
                for (const Include& next : includes(chain.back())) {
                    // A header that was not found has nothing to read, so the walk ends there. If
                    // the file that includes it is itself a checked source, the header is judged
                    // when that file's turn comes.
                    if (!next.exists || !seen.insert(next.resolved).second) {
                        continue;
                    }
                    const std::string reached = table.layerOf(next.resolved);
                    if (used && !reached.empty() && table.allows(layer, reached)) {
                        (*used)[layer].insert(reached);
                    }
                    if (!reported && !reached.empty() && !table.allows(layer, reached)) {
                        std::string via;
                        // If ui/v.h includes base/x.h, which includes net/y.h, and ui may use only
                        // base, the message reads "includes base/x.h -> net/y.h: ui may not use
                        // net". The line number is that of the include in ui/v.h.
                        for (const std::string& step : chain) {
                            via += step + " -> ";
                        }
                        out.push_back({file, direct.line,
                                       "includes " + via + next.resolved + ": " + layer + " may not use " + reached});
                        reported = true;
                        if (!used) {
                            break;
                        }
                    }
                    // A header that no layer owns is extended like the others, so a forbidden one
                    // behind it is still found.
                    std::vector<std::string> longer = chain;
                    longer.push_back(next.resolved);
                    paths.push_back(std::move(longer));
                }
            }
        }
    }
    return out;
}

std::vector<LayerViolation> checkForwardDeclarations(const fs::path& root, const LayerTable& table, LayerUses* used)
{
    // A definition: "class Name {", "struct Name : Base", "class EXPORT Name final",
    // or the name alone at the end of a line whose brace or base list follows.
    static const std::regex kDefinition(
        R"((?:^|[;{])\s*(?:template\s*<.*>\s*)?(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(\w+)\s*(?:final\s*)?(?:$|\{|:(?!:)))");

    const std::vector<std::string> files = sourcesBelow(root, table.checkedFolders());
    // Holds bare class names without namespaces, so equal names from different layers share an
    // entry. It must be complete before any declaration is judged, because the defining header may
    // come later in the file order than the declaring file.
    std::map<std::string, std::set<std::string>> definedIn; // class name -> layers
    std::map<std::string, std::vector<std::string>> linesOf;
    for (const std::string& file : files) {
        const std::string layer = table.layerOf(file);
        // Stored before the check below skips the file, because the second pass looks for
        // declarations in source files as well.
        std::vector<std::string>& lines = linesOf[file] = codeLines(root / file);
        // The prefix test accepts both ".h" and ".hpp"; definitions in ".inl" files are left out
        // along with those in source files.
        if (layer.empty() || fs::path(file).extension().string().rfind(".h", 0) != 0) {
            continue; // a class a source file defines is its own
        }
        for (const std::string& line : lines) {
            // A plain search first, so that the much slower regular expression runs only on lines
            // that could match.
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
                // A class the file's own layer also defines proves no use of another layer.
                // Otherwise every permitted owner is recorded, since the bare name does not tell
                // which one is meant.
                if (reachable && used && !owners.count(layer)) {
                    for (const std::string& owner : owners) {
                        if (table.allows(layer, owner)) {
                            (*used)[layer].insert(owner);
                        }
                    }
                }
                if (!reachable) {
                    // With several owners the message names the alphabetically first, as the set
                    // is sorted.
                    out.push_back({file, static_cast<int>(i + 1),
                                   "declares " + name + " of " + *owners.begin() + ": " + layer + " may not use " +
                                       *owners.begin()});
                }
            }
        }
    }
    return out;
}

// Each line holds a name, a folder, the links and the include folders, separated by tabs, with ';'
// inside the last two. "ui", "src/ui", "base;core" and "inc" on one line give a target ui with two
// links and one include folder. The last two fields may be absent; a line without a name or folder
// field is skipped.
std::map<std::string, LinkTarget> parseLinkGraph(const std::string& linkGraph)
{
    auto split = [](const std::string& list) {
        std::vector<std::string> out;
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ';');) {
            if (!item.empty()) {
                out.push_back(item);
            }
        }
        return out;
    };
    std::map<std::string, LinkTarget> targets;
    std::istringstream in(linkGraph);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // An empty cell between two tabs is kept, so a target without links still has its include
        // folders in the fourth field.
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        if (fields.size() < 2 || fields[0].empty()) {
            continue;
        }
        LinkTarget& target = targets[fields[0]];
        target.folder = fields[1];
        if (fields.size() > 2) {
            target.links = split(fields[2]);
        }
        if (fields.size() > 3) {
            target.includeFolders = split(fields[3]);
        }
    }
    return targets;
}

std::vector<std::string> includeFoldersOf(const std::map<std::string, LinkTarget>& targets, const LayerTable& table)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& entry : targets) {
        if (table.layerOf(entry.second.folder).empty()) {
            continue; // a test's or a benchmark's folders are not the product's
        }
        for (const std::string& folder : entry.second.includeFolders) {
            // Keeps the first appearance of each folder and the order in which they came. The
            // order matters, because includesOf takes the first match and uses the front folder
            // for its guess.
            if (seen.insert(folder).second) {
                out.push_back(folder);
            }
        }
    }
    return out;
}

std::vector<LayerViolation> checkLinks(const std::string& linkGraph, const LayerTable& table, LayerUses* used)
{
    const std::map<std::string, LinkTarget> targets = parseLinkGraph(linkGraph);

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
        // Seeded with the target itself, so a cycle of links neither loops forever nor reports the
        // target as its own dependency.
        std::set<std::string> seen{name};
        while (!chains.empty()) {
            const std::vector<std::string> chain = chains.front();
            chains.pop_front();
            // at() finds its entry each time, because only names already looked up in targets are
            // put into a chain.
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
                if (used && reached != layer && table.allows(layer, reached)) {
                    (*used)[layer].insert(reached);
                }
                // Reported or not, a target that belongs to a layer is not queued, so the walk
                // ends there and continues only through targets outside the layers.
                if (!table.allows(layer, reached)) {
                    std::string path;
                    // Starts at 1 because the message already begins with the target's own name:
                    // the chain ui, helper, net becomes "ui links helper -> net".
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

// Works in two passes: the first reads every library and notes who defines what, the second looks
// up what each library leaves undefined. It catches uses that no include or link shows, such as a
// function declared by hand. Each input line is a target name, a tab and the library's path;
// targets outside the layers are skipped.
std::vector<LayerViolation> checkSymbols(const std::string& libraries, const std::string& linkGraph,
                                         const LayerTable& table, const SymbolReader& readSymbols, LayerUses* used)
{
    const std::map<std::string, LinkTarget> targets = parseLinkGraph(linkGraph);
    struct Library {
        std::string name;
        std::string folder;
        std::string layer;
        std::set<std::string> undefined;
    };
    std::vector<Library> layered;
    std::map<std::string, std::set<std::string>> definers; // symbol -> libraries defining it strongly
    std::map<std::string, std::string> layerOfLibrary;
    std::vector<LayerViolation> out;
    std::istringstream in(libraries);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, tab);
        const auto target = targets.find(name);
        if (target == targets.end()) {
            continue;
        }
        const std::string layer = table.layerOf(target->second.folder);
        if (layer.empty()) {
            continue; // a test's or a benchmark's helper library
        }
        Library library{name, target->second.folder, layer, {}};
        std::vector<std::string> defined;
        std::string error;
        if (!readSymbols(line.substr(tab + 1), &library.undefined, &defined, &error)) {
            // A library that cannot be read counts as a violation, so a broken reader does not
            // pass for a clean result. The library takes no further part in the check.
            out.push_back({joined(library.folder, "CMakeLists.txt"), 0, name + ": " + error});
            continue;
        }
        for (const std::string& symbol : defined) {
            definers[symbol].insert(name);
            // An archive lists symbols per member, so one member may miss what another defines.
            // Such a symbol is settled inside the library and is no use of a layer.
            library.undefined.erase(symbol);
        }
        layerOfLibrary[name] = layer;
        layered.push_back(std::move(library));
    }
    for (const Library& library : layered) {
        // Each forbidden layer once per library, by the first symbol that reaches it.
        std::set<std::string> reported;
        for (const std::string& symbol : library.undefined) {
            const auto found = definers.find(symbol);
            if (found == definers.end()) {
                continue; // a system library's
            }
            std::set<std::string> owners;
            for (const std::string& definer : found->second) {
                owners.insert(layerOfLibrary[definer]);
            }
            // If any library of the same layer defines the symbol, the need can be met at home,
            // whoever else defines it too.
            if (owners.count(library.layer)) {
                continue;
            }
            const bool reachable = std::any_of(owners.begin(), owners.end(), [&](const std::string& owner) {
                return table.allows(library.layer, owner);
            });
            if (reachable) {
                if (used) {
                    for (const std::string& owner : owners) {
                        if (table.allows(library.layer, owner)) {
                            (*used)[library.layer].insert(owner);
                        }
                    }
                }
                continue;
            }
            const std::string& owner = *owners.begin();
            // If a library of ui needs f and g, both defined only in net, f gives the one report
            // for net and g is left out. The symbols come from a sorted set, so the choice is the
            // same on each run.
            if (reported.insert(owner).second) {
                out.push_back({joined(library.folder, "CMakeLists.txt"), 0,
                               library.name + " calls " + symbol + " of " + *found->second.begin() + ": " +
                                   library.layer + " may not use " + owner});
            }
        }
    }
    return out;
}

bool readSymbolsWithNm(const std::string& library, std::set<std::string>* undefined, std::vector<std::string>* defined,
                       std::string* error)
{
    // POSIX format, external symbols only: "name type [value size]" per
    // symbol, and "archive[member]:" before each member of an archive.
    const std::string command = "nm -P -g \"" + library + "\" 2>&1";
    // The command joins stderr to stdout, so that nm's own message is at hand for the error text
    // below.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *error = "could not run nm";
        return false;
    }
    std::string text;
    char buffer[65536];
    // Reads to the end before pclose, so nm can finish writing and its exit status tells whether
    // it succeeded.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        *error = "nm failed: " + text.substr(0, 200);
        return false;
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        // The type must be a single character followed by a blank or the end of the line. "foo T
        // 10 4" passes, "lib.a[x.o]:" has no blank, and a notice such as "nm: x.o: no symbols"
        // fails because 'x' is followed by '.'.
        if (space == std::string::npos || space + 1 >= line.size() ||
            (space + 2 < line.size() && line[space + 2] != ' ')) {
            continue;
        }
        const char type = line[space + 1];
        const std::string name = line.substr(0, space);
        // Types not named here are dropped, among them weak references ('w') and common symbols
        // ('C'), so they appear in neither list.
        if (type == 'U') {
            undefined->insert(name);
        } else if (type == 'T' || type == 'D' || type == 'B' || type == 'R') {
            // Weak definitions (inline functions, templates, vague-linkage
            // tables) are every user's own copy and say nothing of who owns them.
            defined->push_back(name);
        }
    }
    return true;
}

// The result is only as complete as used: a check that was run without it leaves its uses out, and
// the permissions needed only there show up here as unused.
std::vector<LayerViolation> unusedAllowances(const LayerTable& table, const LayerUses& used,
                                             const std::string& tableFile)
{
    std::vector<LayerViolation> out;
    for (const auto& [layer, allowed] : table.allowances()) {
        const auto uses = used.find(layer);
        for (const std::string& other : allowed) {
            // A layer that has no entry in used at all has every one of its permissions reported,
            // each at the layer's line in the table.
            if (uses == used.end() || !uses->second.count(other)) {
                out.push_back(
                    {tableFile, table.lineOf(layer), layer + " may use " + other + " but uses nothing of it"});
            }
        }
    }
    return out;
}

std::vector<LayerViolation> findGLCalls(const fs::path& root, const std::string& folder)
{
    std::vector<LayerViolation> out;
    for (const std::string& file : sourcesBelow(root, {folder})) {
        const std::vector<std::string> lines = codeLines(root / file);
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            for (size_t at = line.find("gl"); at != std::string::npos; at = line.find("gl", at + 1)) {
                // Accepts "gl" only at the start of a name and before a capital, so "myglDraw" and
                // "glfwInit" are passed over.
                if ((at > 0 && isIdentifierChar(line[at - 1])) || at + 2 >= line.size() ||
                    !std::isupper(static_cast<unsigned char>(line[at + 2]))) {
                    continue;
                }
                // Starts after "gl" and the capital already checked. For "glClear (x)" it runs
                // from 3 to 7, the blank moves it to 8, and the '(' there makes it a call.
                size_t end = at + 3;
                while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end]))) {
                    ++end;
                }
                // The end of the name is kept before the blanks are skipped, so the message shows
                // "glClear" without them. A '(' on the next line is not seen.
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

// Gives one "file:line: message" line per violation, in the order found, and an empty string when
// there are none.
std::string describe(const std::vector<LayerViolation>& violations)
{
    std::string out;
    for (const LayerViolation& v : violations) {
        out += v.file + ":" + std::to_string(v.line) + ": " + v.message + "\n";
    }
    return out;
}

} // namespace fw::test
