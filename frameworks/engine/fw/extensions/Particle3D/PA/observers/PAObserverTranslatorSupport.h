// What the observer and event handler type translators share: the reader of
// the "operator threshold" pairs, and of an observer's one such property.
#pragma once

#include <iterator>
#include <string>

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw::observer_translation {

inline bool readNumber(const PAAbstractNode& node, float* value)
{
    return PAScriptTranslator::getFloat(node, value);
}

inline bool readNumber(const PAAbstractNode& node, unsigned int* value)
{
    return PAScriptTranslator::getUInt(node, value);
}

// An operator word and a number, exactly two values. Both are stored only
// when both read; an unknown word keeps the operator. A property with
// fewer or more values is not read at all.
template <class Number>
bool readThreshold(PAPropertyAbstractNode* prop, ComparisonOperator* op, Number* value)
{
    if (prop->values.size() != 2) {
        return false;
    }
    std::string word;
    if (!PAScriptTranslator::getString(*prop->values.front(), &word)) {
        return false;
    }
    Number number{};
    if (!readNumber(**std::next(prop->values.begin()), &number)) {
        return false;
    }
    readComparisonOperator(word, op);
    *value = number;
    return true;
}

// Reads node, when it is a property named name of an Observer's section, as
// that observer's comparison and threshold; true when both were stored.
template <class Observer, class Number>
bool readObserverThreshold(PAAbstractNode* node, const char* name)
{
    auto [observer, prop] = sectionPropertyOf<Observer>(node);
    if (!prop) {
        return false;
    }
    if (prop->name != name) {
        return false;
    }
    ComparisonOperator op = observer->getCompare();
    Number threshold{};
    if (!readThreshold(prop, &op, &threshold)) {
        return false;
    }
    observer->setCompare(op);
    observer->setThreshold(threshold);
    return true;
}

} // namespace fw::observer_translation
