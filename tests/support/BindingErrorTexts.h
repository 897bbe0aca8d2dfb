// The texts the generated script bindings raise on bad calls, for tests to
// compare with what a script got. Header only and free of engine headers.
#pragma once

#include <string>

namespace fw::test {

// "<display> has wrong number of arguments: <argc>, was expecting <expected>"
// followed by the ending.
inline std::string wrongCount(const std::string& display, int argc, int expected, const std::string& ending)
{
    return display + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + ending;
}

// The text of a call whose arguments match none of the binding's forms.
inline std::string invalidArguments(const std::string& binding)
{
    return "invalid arguments in function '" + binding + "'";
}

} // namespace fw::test
