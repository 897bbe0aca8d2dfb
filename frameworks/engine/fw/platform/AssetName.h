// Names that a file gives of other files (a layout's textures, an atlas's
// pages, a model's textures, a material's shaders). Such a name is found in
// the game's folders, so it is relative and never climbs out of them: files
// arrive with updates, and a name like "../../etc/shadow" or "/etc/shadow"
// must not open what it says.
#pragma once

#include <string>

namespace fw {

// Relative and without a ".." part, with either separator; no drive or
// scheme (no ':'); not empty.
bool isPlainRelative(const std::string& name);

// What a reader asks of every name it read: true for a plain relative name;
// otherwise one log line naming the reader and the name, and false (the
// reader then treats the name as missing).
bool acceptReferencedName(const char* reader, const std::string& name);

// The same check for readers that go on with a name: the name itself when it
// is accepted, otherwise "" (what the reader does for a name it did not find).
// An empty name gives "" without a log line.
std::string referencedFileName(const char* reader, const std::string& name);

} // namespace fw
