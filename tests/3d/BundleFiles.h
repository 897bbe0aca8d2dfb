// A scratch folder for the bundle files the loader tests and the fuzz
// target write; it goes when the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fw::test {

// Writes the bytes to <scratch>/<name> and returns the full path.
std::string writeBundleFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::string writeBundleFile(const std::string& name, const std::string& text);

} // namespace fw::test
