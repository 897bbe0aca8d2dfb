// What the legacy containers ask of an object to copy it, and the visitor
// their acceptVisitor hands each container kind to.
#pragma once

namespace fw {

class __String;
class __Dictionary;
class __Array;

class Clonable {
public:
    // A new copy (autoreleased when it is a Ref), or null.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

class Ref;

// A clone as a container can hold it: the Ref, or null (the copy is freed)
// when the clone is missing or not a Ref.
Ref* adoptClone(Clonable* cloned);

class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Dictionary* value) = 0;
    virtual void visit(const __Array* value) = 0;
};

} // namespace fw
