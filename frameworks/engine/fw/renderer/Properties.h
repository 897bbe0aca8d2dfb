// A tree of namespaces read from the engine's nested property text (the
// format of ".material" files), with typed getters that parse on demand.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

namespace fw {

class Data;
class Mat4;
class Quaternion;
class Vec2;
class Vec3;
class Vec4;

class Properties {
public:
    enum class Type {
        NONE = 0,
        STRING = 1,
        NUMBER = 2,
        VECTOR2 = 3,
        VECTOR3 = 4,
        VECTOR4 = 5,
        MATRIX = 6,
    };

    // Reads "file" or "file#id/id/..." and returns the whole tree or a clone
    // of the namespace the path names; null for an empty url or an unknown
    // path. Not reference counted: the caller deletes the result.
    static Properties* createNonRefCounted(const std::string& url);
    ~Properties();

    Properties& operator=(const Properties&) = delete;

    // The next property's name, or null past the last one (the call after
    // that starts over at the first).
    const char* getNextProperty();
    // The next child namespace, or null past the last one (then starts over).
    Properties* getNextNamespace();
    void rewind();

    // The first namespace below this one, depth first, whose id (or name,
    // with searchNames) is id; with recurse false only direct children.
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getNamespace() const;
    const char* getId() const;

    bool exists(const char* name) const;
    // A null name means the property at the cursor.
    Type getType(const char* name = nullptr) const;

    // "${x}" as a name, or as a stored value, reads the variable x.
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);

    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    bool getMat4(const char* name, Mat4* out) const;
    // The named string through the parser of the same name below.
    bool getVec2(const char* name, Vec2* out) const { return parseVec2(getString(name), out); }
    bool getVec3(const char* name, Vec3* out) const { return parseVec3(getString(name), out); }
    bool getVec4(const char* name, Vec4* out) const { return parseVec4(getString(name), out); }
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
    {
        return parseAxisAngle(getString(name), out);
    }
    bool getColor(const char* name, Vec3* out) const { return parseColor(getString(name), out); }
    bool getColor(const char* name, Vec4* out) const { return parseColor(getString(name), out); }

    // Innermost definition from this namespace up to the root.
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    // Overwrites the outermost definition up the chain, else adds one here.
    void setVariable(const char* name, const char* value);

    // Parsers behind the getters; a null out only reports success.
    static bool parseVec2(const char* str, Vec2* out);
    static bool parseVec3(const char* str, Vec3* out);
    static bool parseVec4(const char* str, Vec4* out);
    static bool parseAxisAngle(const char* str, Quaternion* out);
    static bool parseColor(const char* str, Vec3* out);
    static bool parseColor(const char* str, Vec4* out);

    // A detached deep copy: no parent, no variables, cursors rewound.
    Properties* clone() const;

    // Replaces every namespace's content that names a parent ("name id :
    // parent") with the parent's, overridden by its own; with an id, only
    // that namespace. Cycles are logged and left unresolved.
    void resolveInheritance(const char* id = nullptr);
    // Namespaces examined to find parents by every resolution so far in the
    // process: a measure of the work inheritance takes.
    static uint64_t getInheritanceLookupSteps();

    // Deepest nesting read; deeper content ends the read with a log line.
    static constexpr int kMaxNestingDepth = 128;
    // Longest variable name; longer definitions are ignored with a log line.
    static constexpr size_t kMaxVariableNameLength = 255;

private:
    struct Property {
        std::string name;
        std::string value;
    };

    static constexpr size_t kBeforeFirst = static_cast<size_t>(-1);

    Properties();
    Properties(const Properties& copy);
    Properties(Data* data, ssize_t* dataIdx, int depth);
    Properties(Data* data, ssize_t* dataIdx, const std::string& name, const std::string& id,
               const std::string& parentId, Properties* parent, int depth);

    void readProperties(int depth);
    void detachReader();
    int readChar();
    // Reads up to the next newline (left in the data) or the end, at most
    // size - 1 bytes; returns the number of bytes read.
    size_t readLine(char* line, size_t size);
    void skipWhiteSpace();
    bool eof() const;
    void seekTo(ssize_t position);
    ssize_t tell() const;

    void mergeWith(Properties* overrides);
    void setParentOfChildren();
    void deleteChildren();
    struct ResolveContext;
    void resolveOne(Properties* derived, ResolveContext* context);
    void resolveChildren(ResolveContext* context);
    bool hasActiveDescendant(const ResolveContext& context) const;
    bool isAncestorOf(const Properties* other) const;
    static size_t countSubtree(const Properties* p);
    const Property* findProperty(const char* name) const;
    const Property* currentProperty() const;
    std::vector<Property>* findVariables(const char* name, size_t* index) const;

    ssize_t* _dataIdx;
    Data* _data;
    std::string _namespace;
    std::string _id;
    std::string _parentID;
    std::vector<Property> _properties;
    size_t _propertiesItr;
    std::vector<Properties*> _namespaces;
    size_t _namespacesItr;
    std::vector<Property>* _variables;
    Properties* _parent;
};

} // namespace fw
