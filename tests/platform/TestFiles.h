// Small file helpers for the platform tests: fresh temporary folders and
// files written by the test itself.
#pragma once

#include <string>

namespace fwtest {

// A new empty folder under the system's temporary folder.
std::string makeTempDir();
// Writes the bytes, creating missing parent folders.
void writeFile(const std::string& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);
bool pathExists(const std::string& path);
void removeTree(const std::string& path);

// The folder all user-defaults tests of this process share (documents and
// caches live below it); set up before the first test runs.
std::string sharedHome();

} // namespace fwtest
