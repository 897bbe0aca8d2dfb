/*
 * Turns nested property text into a tree of namespaces and answers typed queries on it. Loading
 * runs in a fixed order: the constructors read the text recursively through one shared cursor,
 * inheritance is then resolved over the finished tree, and only after that is a path such as
 * "file#a/b" followed to the wanted namespace. Values stay text until a getter asks for them; the
 * typed getters go through getString, which also replaces a "${x}" value by the variable found on
 * the way up the parent links. Each namespace owns its children, and its two cursors hold the
 * state of an iteration.
 */
#include "renderer/Properties.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <unordered_map>

#include "base/Data.h"
#include "base/fwLog.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// One line of text and a terminator.
constexpr size_t kLineBufferSize = 2048;
// Inheritance nested deeper than this (a chain of parents resolved one
// inside the other) is left unresolved.
constexpr size_t kMaxInheritanceDepth = 256;
// Inheritance copies whole subtrees; a file could make them multiply. Past
// this many properties and namespaces in one tree, merges are refused.
constexpr size_t kMaxTreeEntries = size_t(1) << 20;

// The cast matters: std::isspace is undefined for negative values, which a plain char holding a
// byte above 127 can be.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Works on the half-open range [begin, end). A range of nothing but blanks gives an empty string,
// because the second loop stops at begin.
std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && isSpace(*begin)) {
        ++begin;
    }
    while (end > begin && isSpace(end[-1])) {
        --end;
    }
    return std::string(begin, end);
}

void trimTrailing(char* line)
{
    size_t len = std::strlen(line);
    while (len > 0 && isSpace(line[len - 1])) {
        line[--len] = '\0';
    }
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The x of "${x}"; false when text is not of that form or x is too long.
bool variableName(const char* text, size_t len, std::string* name)
{
    // Four characters is the shortest match, "${x}" with a one-letter name.
    if (len < 4 || text[0] != '$' || text[1] != '{' || text[len - 1] != '}') {
        return false;
    }
    // Three characters are not part of the name: "$", "{" and "}". For "${abc}" len is 6, so the
    // name is the 3 characters from text + 2.
    if (len - 3 > Properties::kMaxVariableNameLength) {
        return false;
    }
    name->assign(text + 2, len - 3);
    return true;
}

// Accepts an optional minus, then a digit, then digits with at most one dot. "-1.5" and "2." pass;
// ".5", "+1", "1e3" and the empty string do not.
bool isNumeric(const char* s)
{
    if (*s == '-') {
        ++s;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s))) {
        return false;
    }
    bool dot = false;
    for (++s; *s != '\0'; ++s) {
        if (*s == '.') {
            if (dot) {
                return false;
            }
            dot = true;
        } else if (!std::isdigit(static_cast<unsigned char>(*s))) {
            return false;
        }
    }
    return true;
}

// Grows by one with each ResolveContext::find call in the process; no resolution resets it.
uint64_t s_inheritanceLookupSteps = 0;

} // namespace

// What one inheritance resolution carries from merge to merge.
struct Properties::ResolveContext {
    // Namespaces whose resolution is under way: none of them may be deleted
    // or merged again until it finishes.
    std::vector<Properties*> active;
    // Upper bound of the tree's size, grown by every merge.
    size_t entries = 0;

    // Where each namespace of the tree sits: the child positions from the
    // root. Compared as sequences these run in depth-first order, and the
    // namespaces below one are exactly those whose position extends its own.
    using Position = std::vector<uint32_t>;
    // The root has the empty position; the second child of its first child has {0, 1}.
    std::unordered_map<const Properties*, Position> positions;
    // The namespaces of each id, in depth-first order: finding a parent is a
    // search in these, not a walk of the tree. Kept up to date as merges
    // replace the content of the namespaces they resolve.
    std::unordered_map<std::string, std::map<Position, Properties*>> byId;

    // Indexes everything below p, which must already have its own position. With p at {2}, its
    // children get {2, 0}, {2, 1} and so on, and their children extend those.
    void addBelow(const Properties* p)
    {
        // A copy: adding entries may move the map's own.
        const Position base = positions[p];
        for (size_t i = 0; i < p->_namespaces.size(); ++i) {
            Properties* child = p->_namespaces[i];
            Position position = base;
            position.push_back(static_cast<uint32_t>(i));
            // This copies the position as a key, so it has to come before the next statement moves
            // it away.
            byId[child->_id][position] = child;
            positions[child] = std::move(position);
            addBelow(child);
        }
    }
    // Takes everything below p out of both indexes but leaves p's own entry. It reads the
    // children's ids and lists, so it must run before they are deleted.
    void removeBelow(const Properties* p)
    {
        for (const Properties* child : p->_namespaces) {
            removeBelow(child);
            auto found = positions.find(child);
            if (found == positions.end()) {
                continue;
            }
            auto sameId = byId.find(child->_id);
            if (sameId != byId.end()) {
                sameId->second.erase(found->second);
                if (sameId->second.empty()) {
                    byId.erase(sameId);
                }
            }
            positions.erase(found);
        }
    }
    // The first namespace below scope, in depth-first order, whose id is id.
    Properties* find(const Properties* scope, const std::string& id)
    {
        ++s_inheritanceLookupSteps;
        auto sameId = byId.find(id);
        auto at = positions.find(scope);
        if (sameId == byId.end() || at == positions.end()) {
            return nullptr;
        }
        const Position& base = at->second;
        // Positions below base sort directly after base and before anything else, so the first
        // entry greater than base is either the wanted one or proof that there is none. With base
        // {1} and entries at {0, 3}, {1}, {1, 2} and {2}, this gives {1, 2}; without that entry it
        // gives {2}, which the next test rejects.
        auto next = sameId->second.upper_bound(base);
        // The length test comes before std::equal, which would otherwise read past the end of a
        // shorter position.
        if (next == sameId->second.end() || next->first.size() <= base.size() ||
            !std::equal(base.begin(), base.end(), next->first.begin())) {
            return nullptr;
        }
        return next->second;
    }
};

Properties::Properties()
    : _dataIdx(nullptr), _data(nullptr), _propertiesItr(kBeforeFirst), _namespacesItr(kBeforeFirst),
      _variables(nullptr), _parent(nullptr)
{
    _properties.reserve(32);
}

// Builds the root: the whole text is read before the constructor returns.
Properties::Properties(Data* data, ssize_t* dataIdx, int depth) : Properties()
{
    _data = data;
    _dataIdx = dataIdx;
    readProperties(depth);
    rewind();
    // The data and the index belong to the caller and may be gone once construction ends, so the
    // pointers to them are dropped here.
    detachReader();
}

Properties::Properties(Data* data, ssize_t* dataIdx, const std::string& name, const std::string& id,
                       const std::string& parentId, Properties* parent, int depth)
    : _dataIdx(dataIdx), _data(data), _namespace(name), _id(id), _parentID(parentId), _propertiesItr(kBeforeFirst),
      _namespacesItr(kBeforeFirst), _variables(nullptr), _parent(parent)
{
    // The parent link is set before reading starts, since a variable definition in this block
    // walks up that link to look for an earlier one.
    readProperties(depth);
    rewind();
    detachReader();
}

// A copy for inheritance: same parent link, its own copies of the children
// (which hang below the copy), and its variables, so values of the "${x}"
// form still resolve as they did in the original.
Properties::Properties(const Properties& copy)
    : _dataIdx(nullptr), _data(nullptr), _namespace(copy._namespace), _id(copy._id), _parentID(copy._parentID),
      _properties(copy._properties), _propertiesItr(kBeforeFirst), _namespacesItr(kBeforeFirst),
      _variables(copy._variables != nullptr ? new std::vector<Property>(*copy._variables) : nullptr),
      _parent(copy._parent)
{
    _namespaces.reserve(copy._namespaces.size());
    for (const Properties* child : copy._namespaces) {
        _namespaces.push_back(new Properties(*child));
    }
    // Each copied child still carries the parent link of its original, so it has to be pointed at
    // this copy before variables are looked up through it.
    setParentOfChildren();
}

// Deletes the whole subtree. The parent's list is not touched, so a namespace still listed there
// must not be deleted on its own.
Properties::~Properties()
{
    deleteChildren();
    delete _variables;
}

void Properties::deleteChildren()
{
    for (Properties* child : _namespaces) {
        delete child;
    }
    _namespaces.clear();
    // The cursor would otherwise index into a list that no longer exists.
    _namespacesItr = kBeforeFirst;
}

void Properties::setParentOfChildren()
{
    for (Properties* child : _namespaces) {
        child->_parent = this;
    }
}

void Properties::detachReader()
{
    _data = nullptr;
    _dataIdx = nullptr;
}

// Reads the file, resolves inheritance, then follows the path one id at a time. The returned tree
// is independent of the file data and of any tree that was built on the way.
Properties* Properties::createNonRefCounted(const std::string& url)
{
    if (url.empty()) {
        log("Properties: attempting to create a Properties object from an empty URL!");
        return nullptr;
    }
    std::string fileString = url;
    std::string namespacePath;
    // The last "#" separates file and path, so earlier ones stay part of the file name.
    size_t hash = url.rfind('#');
    if (hash != std::string::npos) {
        fileString = url.substr(0, hash);
        namespacePath = url.substr(hash + 1);
    }

    Data data;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils != nullptr) {
        data = fileUtils->getDataFromFile(fileString);
    }
    if (data.isNull()) {
        log("Properties: could not read '%s'; it reads as empty", fileString.c_str());
    }

    ssize_t dataIdx = 0;
    Properties* root = new (std::nothrow) Properties(&data, &dataIdx, 0);
    if (root == nullptr) {
        return nullptr;
    }
    // Done before the path is followed, so that a path can also name a child that is only there by
    // inheritance.
    root->resolveInheritance();

    root->rewind();
    Properties* selected = root;
    size_t start = 0;
    // For "a/b" start goes 0, 2, 4: the segments are "a" and "b", and 4 is past the size of 3,
    // which ends the loop. A trailing slash adds an empty segment, which matches only a child
    // without an id.
    while (!namespacePath.empty() && start <= namespacePath.size()) {
        size_t slash = namespacePath.find('/', start);
        if (slash == std::string::npos) {
            slash = namespacePath.size();
        }
        const std::string segment = namespacePath.substr(start, slash - start);
        Properties* found = nullptr;
        // Only direct children are compared, by id and not by name; the first match wins.
        for (Properties* child : selected->_namespaces) {
            if (child->_id == segment) {
                found = child;
                break;
            }
        }
        if (found == nullptr) {
            log("Properties: no namespace '%s' on the path '%s' in '%s'", segment.c_str(), namespacePath.c_str(),
                fileString.c_str());
            delete root;
            return nullptr;
        }
        selected = found;
        start = slash + 1;
    }

    if (selected != root) {
        // The selected namespace is owned by root and would be deleted with it, so the caller gets
        // a copy.
        Properties* result = selected->clone();
        delete root;
        return result;
    }
    return root;
}

// Reading ------------------------------------------------------------------

bool Properties::eof() const
{
    // This and the other reading methods use the data pointers unchecked, so they may run only
    // while a constructor is reading.
    return *_dataIdx >= _data->getSize();
}

ssize_t Properties::tell() const
{
    return *_dataIdx;
}

// Clamps to 0 and the data size, so callers can step back one or past the last byte without
// checking.
void Properties::seekTo(ssize_t position)
{
    *_dataIdx = std::max<ssize_t>(0, std::min(position, _data->getSize()));
}

// Returns the byte as 0 to 255, so that a byte of 0xFF stays distinct from EOF. At the end the
// position does not move.
int Properties::readChar()
{
    if (eof()) {
        return EOF;
    }
    return _data->getBytes()[(*_dataIdx)++];
}

size_t Properties::readLine(char* line, size_t size)
{
    const unsigned char* bytes = _data->getBytes();
    size_t n = 0;
    while (n + 1 < size && !eof() && bytes[*_dataIdx] != '\n') {
        line[n++] = static_cast<char>(bytes[(*_dataIdx)++]);
    }
    line[n] = '\0';
    return n;
}

// Crosses newlines too. This is what consumes the newline that readLine leaves, skips blank lines
// and finds an opening brace on a later line.
void Properties::skipWhiteSpace()
{
    const unsigned char* bytes = _data->getBytes();
    while (!eof() && isSpace(static_cast<char>(bytes[*_dataIdx]))) {
        ++*_dataIdx;
    }
}

// Fills this namespace from the shared cursor until its closing brace or the end of the data. A
// nested block is read by constructing the child, whose own call moves the same cursor, so this
// loop goes on behind the child's block.
void Properties::readProperties(int depth)
{
    char line[kLineBufferSize];
    bool comment = false;

    for (;;) {
        skipWhiteSpace();
        if (eof()) {
            break;
        }
        // Kept so that the cursor can be set back into this line when the block opens and closes
        // on it.
        const ssize_t lineStart = tell();
        readLine(line, sizeof(line));

        if (comment) {
            if (startsWith(line, "*/")) {
                comment = false;
            } else {
                trimTrailing(line);
                size_t len = std::strlen(line);
                if (len >= 2 && line[len - 2] == '*' && line[len - 1] == '/') {
                    comment = false;
                }
            }
            continue;
        }
        if (startsWith(line, "/*")) {
            comment = true;
            continue;
        }
        if (startsWith(line, "//")) {
            continue;
        }

        // Tested before any brace is looked at, because "${x}" in a name or value contains braces
        // too. The first "=" splits the line, so further ones belong to the value.
        if (char* equals = std::strchr(line, '=')) {
            std::string name = trimmed(line, equals);
            std::string value = trimmed(equals + 1, equals + std::strlen(equals));
            if (name.empty() || value.empty()) {
                return;
            }
            if (name.size() >= 4 && startsWith(name.c_str(), "${") && name.back() == '}') {
                std::string variable;
                if (variableName(name.data(), name.size(), &variable)) {
                    setVariable(variable.c_str(), value.c_str());
                } else {
                    log("Properties: variable names are limited to %zu characters; '%.40s...' ignored",
                        kMaxVariableNameLength, name.c_str());
                }
            } else {
                // Names are not checked for duplicates. Lookups by name return the first entry,
                // while getNextProperty visits each of them.
                _properties.push_back(Property{std::move(name), std::move(value)});
            }
            continue;
        }

        trimTrailing(line);
        const size_t len = std::strlen(line);
        const bool hasOpen = std::strchr(line, '{') != nullptr;
        const bool closesOnLine = len > 0 && line[len - 1] == '}';

        // First word, then the id up to ":" or "{", then the parent id after
        // ":" up to "{".
        size_t wordEnd = std::strcspn(line, " \t\n{");
        // A line starting with "}" closes this namespace, and returning hands the cursor back to
        // the parent's loop.
        if (wordEnd == 0 || line[0] == '}') {
            return;
        }
        // For "pass glow : base {" the name is "pass", the id "glow" and the parent id "base"; for
        // "pass {" both ids are empty.
        std::string name(line, wordEnd);
        const char* idBegin = line + wordEnd;
        const char* idEnd = idBegin + std::strcspn(idBegin, ":{");
        std::string id = trimmed(idBegin, idEnd);
        std::string parentId;
        if (*idEnd == ':') {
            const char* parentBegin = idEnd + 1;
            parentId = trimmed(parentBegin, parentBegin + std::strcspn(parentBegin, "{"));
        }

        if (!hasOpen) {
            // The opening brace may stand on a later line; anything else makes
            // this line a property.
            skipWhiteSpace();
            int c = readChar();
            if (c != '{') {
                // Gives back the character that was only looked at. At the end of the data nothing
                // was consumed, so there is nothing to give back.
                if (c != EOF) {
                    seekTo(tell() - 1);
                }
                // "wrap repeat" without a brace becomes the property "wrap" with the value
                // "repeat".
                _properties.push_back(Property{std::move(name), std::move(id)});
                continue;
            }
        }

        // The root has depth 0, so a block at depth 128 is still read and one at 129 is not.
        if (depth + 1 > kMaxNestingDepth) {
            log("Properties: namespaces nested deeper than %d; the rest of the file is ignored", kMaxNestingDepth);
            // Moving to the end makes the loops of all enclosing namespaces see the end and stop
            // as well.
            seekTo(_data->getSize());
            return;
        }
        // "name {}" on one line: the child reads only the closing brace.
        const bool oneLine = hasOpen && closesOnLine;
        if (oneLine) {
            // Puts the cursor on the closing brace. With lineStart 100 and "pass {}", which is 7
            // long, that is position 106.
            seekTo(lineStart + static_cast<ssize_t>(len) - 1);
        }
        // The child has read its whole block when the constructor returns.
        Properties* child = new (std::nothrow) Properties(_data, _dataIdx, name, id, parentId, this, depth + 1);
        if (child == nullptr) {
            seekTo(_data->getSize());
            return;
        }
        _namespaces.push_back(child);
        if (oneLine) {
            // The child stopped at the newline after its brace; this steps over it.
            seekTo(tell() + 1);
        }
    }
}

// Navigation -----------------------------------------------------------------

const char* Properties::getNextProperty()
{
    // The cursor set here is also what the getters read when called with a null name, so a loop
    // can call getNextProperty() and then getString().
    _propertiesItr = _propertiesItr == kBeforeFirst ? 0 : _propertiesItr + 1;
    if (_propertiesItr >= _properties.size()) {
        _propertiesItr = kBeforeFirst;
        return nullptr;
    }
    // Points into the stored property, so it is valid only until the list changes, for example
    // when setString appends a name.
    return _properties[_propertiesItr].name.c_str();
}

Properties* Properties::getNextNamespace()
{
    _namespacesItr = _namespacesItr == kBeforeFirst ? 0 : _namespacesItr + 1;
    if (_namespacesItr >= _namespaces.size()) {
        _namespacesItr = kBeforeFirst;
        return nullptr;
    }
    return _namespaces[_namespacesItr];
}

void Properties::rewind()
{
    _propertiesItr = kBeforeFirst;
    _namespacesItr = kBeforeFirst;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const
{
    if (id == nullptr) {
        return nullptr;
    }
    // A child is tested before its own descendants, and those before the next sibling.
    for (Properties* child : _namespaces) {
        const std::string& key = searchNames ? child->_namespace : child->_id;
        if (key == id) {
            return child;
        }
        if (recurse) {
            if (Properties* found = child->getNamespace(id, searchNames, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

const char* Properties::getNamespace() const
{
    return _namespace.c_str();
}

const char* Properties::getId() const
{
    return _id.c_str();
}

// Values -------------------------------------------------------------------

const Properties::Property* Properties::findProperty(const char* name) const
{
    for (const Property& p : _properties) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const Properties::Property* Properties::currentProperty() const
{
    if (_propertiesItr == kBeforeFirst || _propertiesItr >= _properties.size()) {
        return nullptr;
    }
    return &_properties[_propertiesItr];
}

// Looks at stored properties only. A property whose "${x}" value has no definition still exists,
// though getString returns the default for it.
bool Properties::exists(const char* name) const
{
    return name != nullptr && findProperty(name) != nullptr;
}

// Three cases: a null name reads the property at the cursor, "${x}" as a name goes straight to the
// variable, and other names are looked up among the properties. The result points into the tree
// and is not a copy.
const char* Properties::getString(const char* name, const char* defaultValue) const
{
    std::string variable;
    const Property* property = nullptr;
    if (name == nullptr) {
        property = currentProperty();
    } else {
        size_t len = std::strlen(name);
        if (len >= 4 && name[0] == '$' && name[1] == '{' && name[len - 1] == '}') {
            if (!variableName(name, len, &variable)) {
                return defaultValue;
            }
            return getVariable(variable.c_str(), defaultValue);
        }
        property = findProperty(name);
    }
    if (property == nullptr) {
        return defaultValue;
    }
    const std::string& value = property->value;
    if (value.size() >= 4 && value[0] == '$' && value[1] == '{' && value.back() == '}') {
        if (!variableName(value.data(), value.size(), &variable)) {
            return defaultValue;
        }
        // Only one step is taken: if the variable's own value is again of the "${y}" form, that
        // text is returned as it is.
        return getVariable(variable.c_str(), defaultValue);
    }
    return value.c_str();
}

// Fails only for a null name with no property at the cursor. A null value is stored as an empty
// string.
bool Properties::setString(const char* name, const char* value)
{
    const char* text = value != nullptr ? value : "";
    if (name == nullptr) {
        if (_propertiesItr == kBeforeFirst || _propertiesItr >= _properties.size()) {
            return false;
        }
        _properties[_propertiesItr].value = text;
        return true;
    }
    for (Property& p : _properties) {
        if (p.name == name) {
            p.value = text;
            return true;
        }
    }
    _properties.push_back(Property{name, text});
    return true;
}

// Goes by the number of commas and checks only a value without commas for being a number: "1,2,3"
// has two and is VECTOR3, and 15 commas separate the 16 elements of a matrix.
Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (value == nullptr) {
        return Type::NONE;
    }
    int commas = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c == ',') {
            ++commas;
        }
    }
    switch (commas) {
    case 0:
        return isNumeric(value) ? Type::NUMBER : Type::STRING;
    case 1:
        return Type::VECTOR2;
    case 2:
        return Type::VECTOR3;
    case 3:
        return Type::VECTOR4;
    case 15:
        return Type::MATRIX;
    default:
        return Type::STRING;
    }
}

// Looks in this namespace only. index is written only when the result is not null.
std::vector<Properties::Property>* Properties::findVariables(const char* name, size_t* index) const
{
    if (_variables == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < _variables->size(); ++i) {
        if ((*_variables)[i].name == name) {
            *index = i;
            return _variables;
        }
    }
    return nullptr;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const
{
    if (name == nullptr) {
        return defaultValue;
    }
    // Starting here and moving outward lets an inner definition hide an outer one of the same
    // name.
    for (const Properties* p = this; p != nullptr; p = p->_parent) {
        size_t index = 0;
        if (std::vector<Property>* vars = p->findVariables(name, &index)) {
            return (*vars)[index].value.c_str();
        }
    }
    return defaultValue;
}

void Properties::setVariable(const char* name, const char* value)
{
    if (name == nullptr) {
        return;
    }
    const char* text = value != nullptr ? value : "";
    Property* outermost = nullptr;
    // The walk does not stop at a hit, so the last one kept is the outermost. A "${x} = 2" inside
    // a nested block therefore changes an x already defined at the root instead of adding a second
    // one.
    for (const Properties* p = this; p != nullptr; p = p->_parent) {
        size_t index = 0;
        if (std::vector<Property>* vars = p->findVariables(name, &index)) {
            outermost = &(*vars)[index];
        }
    }
    if (outermost != nullptr) {
        outermost->value = text;
        return;
    }
    if (_variables == nullptr) {
        _variables = new std::vector<Property>();
    }
    _variables->push_back(Property{name, text});
}

// Typed getters --------------------------------------------------------------

namespace {

// A property's value read as a decimal number; 0 when there is none, and 0
// with the failure logged as not being `what` when it does not start with one.
long parsePropertyLong(const char* value, const char* name, const char* what)
{
    if (value == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long result = std::strtol(value, &end, 10);
    // strtol leaves end at the start when it found no digits. Text after a number is accepted, so
    // "12px" gives 12.
    if (end == value) {
        log("Properties: error attempting to parse property '%s' as %s", name != nullptr ? name : "", what);
        return 0;
    }
    return result;
}

} // namespace

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    if (value == nullptr) {
        return defaultValue;
    }
    // Only the exact text "true" counts; "True" and "1" give false. The default is used only when
    // there is no value.
    return std::strcmp(value, "true") == 0;
}

int Properties::getInt(const char* name) const
{
    const long result = parsePropertyLong(getString(name), name, "an integer");
    // Limits the value before the cast: where long has 64 bits, "3000000000" gives INT_MAX rather
    // than a wrapped number.
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, result)));
}

float Properties::getFloat(const char* name) const
{
    const char* value = getString(name);
    if (value == nullptr) {
        return 0.0f;
    }
    float result = 0.0f;
    if (std::sscanf(value, "%f", &result) != 1) {
        log("Properties: error attempting to parse property '%s' as a float", name != nullptr ? name : "");
        return 0.0f;
    }
    return result;
}

long Properties::getLong(const char* name) const
{
    return parsePropertyLong(getString(name), name, "a long integer");
}

bool Properties::getMat4(const char* name, Mat4* out) const
{
    const char* value = getString(name);
    // Parsed into a local array first, so that out gets either all 16 numbers, in the order of the
    // text, or the identity.
    float m[16];
    if (value != nullptr &&
        std::sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
                    &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]) == 16) {
        if (out != nullptr) {
            std::memcpy(out->m, m, sizeof(m));
        }
        return true;
    }
    if (out != nullptr) {
        out->setIdentity();
    }
    return false;
}

namespace {

// Reads the first `count` (at most 4) of a comma-separated list of numbers
// into v; on failure v is all zeros. What follows them is not looked at.
bool scanPropertyFloats(const char* str, int count, float (&v)[4])
{
    // sscanf returns how many numbers it read, so "1,2" fails for a count of 3. Blanks after a
    // comma are skipped, but one before a comma ends the scan.
    const bool ok = str != nullptr && std::sscanf(str, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]) >= count;
    if (!ok) {
        // Clears the numbers that were read before the failure.
        std::fill(std::begin(v), std::end(v), 0.0f);
    }
    return ok;
}

// "#" and two hex digits for each of `count` components, each read as a
// fraction of 255 into v; on failure v is all zeros.
bool scanPropertyHexColor(const char* str, int count, float (&v)[4])
{
    unsigned int color = 0;
    // The length must fit exactly: 7 characters for three components and 9 for four, so the short
    // form "#FFF" is refused.
    const bool ok = str != nullptr && std::strlen(str) == size_t(1 + 2 * count) && str[0] == '#' &&
                    std::sscanf(str + 1, "%x", &color) == 1;
    for (int i = 0; i < 4; ++i) {
        // The first component sits in the highest byte. "#FF8000" with count 3 shifts by 16, 8 and
        // 0 and gives 1.0, 128 / 255 (about 0.502) and 0.0.
        v[i] = ok && i < count ? ((color >> (8 * (count - 1 - i))) & 0xFF) / 255.0f : 0.0f;
    }
    return ok;
}

// A vector of `count` components that scan reads from the string; all zeros
// when it does not read.
template <typename Vector>
bool parsePropertyVector(const char* str, int count, Vector* out,
                         bool (*scan)(const char*, int, float (&)[4]) = scanPropertyFloats)
{
    float v[4] = {};
    const bool ok = scan(str, count, v);
    // Written on failure too, so out never keeps its earlier value.
    if (out != nullptr) {
        out->set(v);
    }
    return ok;
}

} // namespace

bool Properties::parseVec2(const char* str, Vec2* out)
{
    return parsePropertyVector(str, 2, out);
}

bool Properties::parseVec3(const char* str, Vec3* out)
{
    return parsePropertyVector(str, 3, out);
}

bool Properties::parseVec4(const char* str, Vec4* out)
{
    return parsePropertyVector(str, 4, out);
}

// Expects the axis first and then the angle in degrees: "0,1,0,90" is a quarter turn about the y
// axis.
bool Properties::parseAxisAngle(const char* str, Quaternion* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, degrees = 0.0f;
    bool ok = str != nullptr && std::sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &degrees) == 4;
    if (out != nullptr) {
        if (ok) {
            // The factor is pi / 180, which turns 90 degrees into about 1.5708 radians.
            Quaternion::createFromAxisAngle(Vec3(x, y, z), degrees * 0.017453292f, out);
        } else {
            // The identity rotation.
            out->set(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    return ok;
}

bool Properties::parseColor(const char* str, Vec3* out)
{
    return parsePropertyVector(str, 3, out, scanPropertyHexColor);
}

// Needs eight hex digits, whereas the Vec3 form needs six; a colour written for one is refused by
// the other.
bool Properties::parseColor(const char* str, Vec4* out)
{
    return parsePropertyVector(str, 4, out, scanPropertyHexColor);
}

// Copies and inheritance -------------------------------------------------------

Properties* Properties::clone() const
{
    Properties* p = new (std::nothrow) Properties();
    if (p == nullptr) {
        return nullptr;
    }
    p->_namespace = _namespace;
    p->_id = _id;
    p->_parentID = _parentID;
    p->_properties = _properties;
    p->_namespaces.reserve(_namespaces.size());
    for (const Properties* child : _namespaces) {
        Properties* c = child->clone();
        if (c != nullptr) {
            c->_parent = p;
            p->_namespaces.push_back(c);
        }
    }
    return p;
}

// Counts each namespace as one plus its properties; variables are left out. Three properties and a
// child with two make 4 + 3 = 7.
size_t Properties::countSubtree(const Properties* p)
{
    size_t n = 1 + p->_properties.size();
    for (const Properties* child : p->_namespaces) {
        n += countSubtree(child);
    }
    return n;
}

// Strict: a namespace is not its own ancestor. Null gives false.
bool Properties::isAncestorOf(const Properties* other) const
{
    for (const Properties* p = other != nullptr ? other->_parent : nullptr; p != nullptr; p = p->_parent) {
        if (p == this) {
            return true;
        }
    }
    return false;
}

// Asked before children are deleted, because an active namespace among them is still in use by a
// resolveOne call further up the stack.
bool Properties::hasActiveDescendant(const ResolveContext& context) const
{
    for (const Properties* p : context.active) {
        if (isAncestorOf(p)) {
            return true;
        }
    }
    return false;
}

uint64_t Properties::getInheritanceLookupSteps()
{
    return s_inheritanceLookupSteps;
}

void Properties::resolveInheritance(const char* id)
{
    ResolveContext context;
    context.entries = countSubtree(this);
    // Inserts this namespace with the empty position. addBelow builds on it, and find needs it
    // when this namespace is the scope.
    context.positions[this];
    context.addBelow(this);
    if (id != nullptr) {
        if (Properties* derived = getNamespace(id, false, true)) {
            resolveOne(derived, &context);
        }
        return;
    }
    resolveChildren(&context);
}

void Properties::resolveChildren(ResolveContext* context)
{
    // By index: resolving a child replaces that child's children, never this
    // namespace's list.
    for (size_t i = 0; i < _namespaces.size(); ++i) {
        resolveOne(_namespaces[i], context);
    }
}

// Resolves derived in a fixed order: first its parent, then the merge of the parent's content with
// its own, then its children. An unknown parent id leaves its content as it is, but the children
// are still resolved.
void Properties::resolveOne(Properties* derived, ResolveContext* context)
{
    std::vector<Properties*>& active = context->active;
    if (std::find(active.begin(), active.end(), derived) != active.end()) {
        log("Properties: inheritance cycle through '%s'; left unresolved", derived->_id.c_str());
        return;
    }
    if (active.size() >= kMaxInheritanceDepth) {
        log("Properties: inheritance of '%s' nested too deeply; left unresolved", derived->_id.c_str());
        return;
    }
    // Paired with the pop_back at the end; the returns above come before the push, and there is
    // none after it.
    active.push_back(derived);

    // The search covers only what lies below this namespace, the one whose children are being
    // resolved. A parent id that exists elsewhere in the tree is not found.
    Properties* parent = derived->_parentID.empty() ? nullptr : context->find(this, derived->_parentID);
    if (parent != nullptr) {
        // A namespace that inherits from itself, from one of its enclosing
        // namespaces or from one whose resolution is waiting on it would
        // never finish; merging it would also delete namespaces still in use.
        const bool cycle = parent == derived || parent->isAncestorOf(derived) ||
                           std::find(active.begin(), active.end(), parent) != active.end();
        if (cycle) {
            log("Properties: inheritance cycle: '%s' cannot inherit from '%s'; left unresolved", derived->_id.c_str(),
                derived->_parentID.c_str());
            // Only the merge is dropped; the children are still resolved below.
            parent = nullptr;
        }
    }
    if (parent != nullptr) {
        // The parent has to be complete first, so that with a chain such as a : b : c the content
        // of c reaches a through b.
        resolveOne(parent, context);
        // Measured after the parent was resolved, as that may have made it larger.
        const size_t growth = countSubtree(parent) + countSubtree(derived);
        if (derived->hasActiveDescendant(*context)) {
            log("Properties: inheritance cycle: '%s' cannot inherit from '%s'; left unresolved", derived->_id.c_str(),
                derived->_parentID.c_str());
        } else if (context->entries + growth > kMaxTreeEntries) {
            log("Properties: inheriting '%s' into '%s' would grow the tree past %zu entries; left unresolved",
                derived->_parentID.c_str(), derived->_id.c_str(), kMaxTreeEntries);
        } else {
            // Only ever added to, though the merge also deletes entries, so the limit is checked
            // against a total that is never too low.
            context->entries += growth;
            // Take the parent's content before touching the derived one: the
            // parent may live inside it.
            std::vector<Property> inherited = parent->_properties;
            std::vector<Properties*> inheritedChildren;
            inheritedChildren.reserve(parent->_namespaces.size());
            for (const Properties* child : parent->_namespaces) {
                inheritedChildren.push_back(new Properties(*child));
            }
            // Saves derived's own content before it is replaced. The copy keeps the parent link
            // and variables, so its "${x}" values can still be read during the merge.
            Properties* overrides = new Properties(*derived);
            // Must come before the deletion, since it walks the children that are about to go.
            context->removeBelow(derived);
            // If the parent lay inside derived, it is gone from here on and must not be used
            // again.
            derived->deleteChildren();
            derived->_properties = std::move(inherited);
            derived->_namespaces = std::move(inheritedChildren);
            // The copied children still point at the parent they were copied from.
            derived->setParentOfChildren();
            derived->rewind();
            // With a = 5, b = 2 in the parent and a = 1 in derived, the result is a = 1, b = 2.
            derived->mergeWith(overrides);
            delete overrides;
            // Indexes the new children, so that later searches find them instead of the deleted
            // ones.
            context->addBelow(derived);
        }
    }

    // Comes after the merge so that inherited children which name a parent themselves are resolved
    // too, within derived.
    derived->resolveChildren(context);
    active.pop_back();
}

// Lays overrides on top of this namespace: matching properties are replaced, the others appended,
// and child namespaces are treated the same way level by level.
void Properties::mergeWith(Properties* overrides)
{
    for (size_t i = 0; i < overrides->_properties.size(); ++i) {
        // Setting the cursor makes getString read exactly this entry, even if its name occurs
        // twice. It also replaces "${x}" by the variable's value, so plain text is stored.
        overrides->_propertiesItr = i;
        const char* value = overrides->getString();
        // Copied first: setString may move this namespace's strings.
        const std::string text = value != nullptr ? value : "";
        setString(overrides->_properties[i].name.c_str(), text.c_str());
    }
    overrides->_propertiesItr = kBeforeFirst;

    for (Properties* override : overrides->_namespaces) {
        bool merged = false;
        for (size_t i = 0; i < _namespaces.size(); ++i) {
            Properties* mine = _namespaces[i];
            // Both name and id have to agree. The loop goes on after a match, so several equal
            // children all receive the override.
            if (mine->_namespace == override->_namespace && mine->_id == override->_id) {
                mine->mergeWith(override);
                merged = true;
            }
        }
        if (!merged) {
            Properties* copy = new Properties(*override);
            // The copy still points at overrides, which the caller deletes after the merge.
            copy->_parent = this;
            _namespaces.push_back(copy);
        }
    }
}

} // namespace fw
