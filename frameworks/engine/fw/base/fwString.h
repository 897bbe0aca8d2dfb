// The legacy text object: a Ref holding a string, passed around by the script
// host and older interfaces, with numeric readings of its text.
#pragma once

#include <cstddef>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace fw {

class __String : public Ref, public Clonable {
public:
    __String() = default;
    explicit __String(const std::string& str) : _string(str) {}
    ~__String() override;

    const char* getCString() const { return _string.c_str(); }
    // Bytes, not characters.
    unsigned int length() const { return static_cast<unsigned int>(_string.size()); }

    // 0 for the empty text; otherwise the leading integer, as atoi reads it.
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False only for "", "0" and "false".
    bool boolValue() const;

    // strcmp against the text; null compares as the empty text.
    int compare(const char* str) const;

    virtual bool isEqual(const Ref* object) const;
    virtual void acceptVisitor(DataVisitor& visitor) const;
    __String* clone() const override;

    static __String* create(const std::string& str);
    // The bytes up to the first zero byte (or all of them); null for null bytes.
    static __String* createWithData(const unsigned char* data, size_t length);
    // Results longer than 102399 characters are cut.
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The whole file as text; empty for a missing file.
    static __String* createWithContentsOfFile(const std::string& filename);

private:
    std::string _string;
};

} // namespace fw
