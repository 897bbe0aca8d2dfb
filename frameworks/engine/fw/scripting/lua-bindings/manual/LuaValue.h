// A small tagged value that native code fills and the Lua stack pushes as one
// Lua value: a number, a boolean, a string, a table of further values, or an
// engine object under its Lua type name.
#pragma once

#include <list>
#include <map>
#include <string>

namespace fw {

class Ref;
class LuaValue;

typedef std::map<std::string, LuaValue> LuaValueDict;
typedef std::list<LuaValue> LuaValueArray;

typedef int LuaValueType;
enum {
    LuaValueTypeInt = 0,
    LuaValueTypeFloat = 1,
    LuaValueTypeBoolean = 2,
    LuaValueTypeString = 3,
    LuaValueTypeDict = 4,
    LuaValueTypeArray = 5,
    LuaValueTypeObject = 6,
};

union LuaValueField {
    int intValue;
    float floatValue;
    bool booleanValue;
    std::string* stringValue;
    LuaValueDict* dictValue;
    LuaValueArray* arrayValue;
    Ref* fwobjectValue;
};

class LuaValue {
public:
    static const LuaValue intValue(int intValue);
    static const LuaValue floatValue(float floatValue);
    static const LuaValue booleanValue(bool booleanValue);
    // A null text gives the empty string.
    static const LuaValue stringValue(const char* stringValue);
    static const LuaValue stringValue(const std::string& stringValue);
    static const LuaValue dictValue(const LuaValueDict& dictValue);
    static const LuaValue arrayValue(const LuaValueArray& arrayValue);
    // Holds one reference to the object for as long as the value lives.
    static const LuaValue fwobjectValue(Ref* fwobjectValue, const char* objectTypename);
    static const LuaValue fwobjectValue(Ref* fwobjectValue, const std::string& objectTypename);

    LuaValue() : _type(LuaValueTypeInt) { _field.intValue = 0; }
    LuaValue(const LuaValue& rhs);
    LuaValue& operator=(const LuaValue& rhs);
    ~LuaValue();

    LuaValueType getType() const { return _type; }
    const std::string& getObjectTypename() const;

    int intValue() const { return _field.intValue; }
    float floatValue() const { return _field.floatValue; }
    bool booleanValue() const { return _field.booleanValue; }
    const std::string& stringValue() const { return *_field.stringValue; }
    const LuaValueDict& dictValue() const { return *_field.dictValue; }
    const LuaValueArray& arrayValue() const { return *_field.arrayValue; }
    Ref* fwobjectValue() const { return _field.fwobjectValue; }

private:
    void copy(const LuaValue& rhs);
    void release();

    LuaValueField _field;
    LuaValueType _type;
    std::string* _fwobjectType = nullptr;
};

} // namespace fw
