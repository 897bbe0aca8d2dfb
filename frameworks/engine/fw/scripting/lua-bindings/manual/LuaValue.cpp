/*
 * Implements a tagged union whose type field decides which member is valid and who owns it. The
 * factories set tag and member together; strings, dictionaries and arrays are held as heap copies,
 * engine objects by a counted reference plus a heap copy of their type name. Copying and
 * destruction go through copy and release, which switch on the same tag, so a new owning type
 * needs a case in both.
 */
#include "scripting/lua-bindings/manual/LuaValue.h"

#include "base/Ref.h"

namespace fw {

const LuaValue LuaValue::intValue(int intValue)
{
    LuaValue value;
    value._type = LuaValueTypeInt;
    value._field.intValue = intValue;
    return value;
}

const LuaValue LuaValue::floatValue(float floatValue)
{
    LuaValue value;
    value._type = LuaValueTypeFloat;
    value._field.floatValue = floatValue;
    return value;
}

const LuaValue LuaValue::booleanValue(bool booleanValue)
{
    LuaValue value;
    value._type = LuaValueTypeBoolean;
    value._field.booleanValue = booleanValue;
    return value;
}

const LuaValue LuaValue::stringValue(const char* stringValue)
{
    LuaValue value;
    value._type = LuaValueTypeString;
    value._field.stringValue = new std::string(stringValue ? stringValue : "");
    return value;
}

const LuaValue LuaValue::stringValue(const std::string& stringValue)
{
    LuaValue value;
    value._type = LuaValueTypeString;
    value._field.stringValue = new std::string(stringValue);
    return value;
}

const LuaValue LuaValue::dictValue(const LuaValueDict& dictValue)
{
    LuaValue value;
    value._type = LuaValueTypeDict;
    value._field.dictValue = new LuaValueDict(dictValue);
    return value;
}

const LuaValue LuaValue::arrayValue(const LuaValueArray& arrayValue)
{
    LuaValue value;
    value._type = LuaValueTypeArray;
    value._field.arrayValue = new LuaValueArray(arrayValue);
    return value;
}

const LuaValue LuaValue::fwobjectValue(Ref* fwobjectValue, const char* objectTypename)
{
    LuaValue value;
    value._type = LuaValueTypeObject;
    value._field.fwobjectValue = fwobjectValue;
    // The reference taken here is given back by release. A null object is allowed and takes no
    // reference, but the value still has the object type.
    if (fwobjectValue) {
        fwobjectValue->retain();
    }
    value._fwobjectType = new std::string(objectTypename ? objectTypename : "");
    return value;
}

const LuaValue LuaValue::fwobjectValue(Ref* fwobjectValue, const std::string& objectTypename)
{
    return LuaValue::fwobjectValue(fwobjectValue, objectTypename.c_str());
}

LuaValue::LuaValue(const LuaValue& rhs)
{
    // The members hold nothing yet, so copy overwrites them without freeing; assignment has to
    // call release first.
    copy(rhs);
}

LuaValue& LuaValue::operator=(const LuaValue& rhs)
{
    // For self-assignment, release would destroy the very content that copy is about to read.
    if (this != &rhs) {
        release();
        copy(rhs);
    }
    return *this;
}

LuaValue::~LuaValue()
{
    release();
}

const std::string& LuaValue::getObjectTypename() const
{
    // Values other than objects carry no type name. The static empty string makes the returned
    // reference valid for them too.
    static const std::string empty;
    return _fwobjectType ? *_fwobjectType : empty;
}

void LuaValue::copy(const LuaValue& rhs)
{
    // Copies the raw bits, which is all that numbers and booleans need. For the owning types this
    // briefly shares the source's pointer, and the cases below replace it with a deep copy or add
    // a reference.
    _field = rhs._field;
    _type = rhs._type;
    _fwobjectType = nullptr;
    switch (_type) {
    case LuaValueTypeString:
        _field.stringValue = new std::string(*rhs._field.stringValue);
        break;
    case LuaValueTypeDict:
        _field.dictValue = new LuaValueDict(*rhs._field.dictValue);
        break;
    case LuaValueTypeArray:
        _field.arrayValue = new LuaValueArray(*rhs._field.arrayValue);
        break;
    case LuaValueTypeObject:
        if (_field.fwobjectValue) {
            _field.fwobjectValue->retain();
        }
        if (rhs._fwobjectType) {
            _fwobjectType = new std::string(*rhs._fwobjectType);
        }
        break;
    default:
        break;
    }
}

void LuaValue::release()
{
    switch (_type) {
    case LuaValueTypeString:
        delete _field.stringValue;
        break;
    case LuaValueTypeDict:
        delete _field.dictValue;
        break;
    case LuaValueTypeArray:
        delete _field.arrayValue;
        break;
    case LuaValueTypeObject:
        if (_field.fwobjectValue) {
            _field.fwobjectValue->release();
        }
        delete _fwobjectType;
        _fwobjectType = nullptr;
        break;
    default:
        break;
    }
    // Back to the default state, integer 0, so a further release finds nothing to free.
    _type = LuaValueTypeInt;
    _field.intValue = 0;
}

} // namespace fw
