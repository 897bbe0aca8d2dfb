// Names that a file gives of other files (a layout's textures, an atlas's
// pages, a model's textures, a material's shaders). Such a name is found in
// the game's folders and never leads out of them: files arrive with updates,
// and a name like "../../etc/shadow" or "/etc/shadow" must not open what it
// says. A name may climb with ".." as long as the path it resolves to stays
// inside the game's folders (a map in "maps/" naming "../tilesets/a.tsx").
#pragma once

#include <string>

namespace fw {

// Relative and without a ".." part, with either separator; no drive or
// scheme (no ':'); not empty.
bool isPlainRelative(const std::string& name);

// The path with "." parts and empty parts dropped and each ".." folded into
// the part before it; ".." parts that climb above the start are kept in
// front. A leading '/' stays; only '/' separates.
std::string normalisedPath(const std::string& path);

// Whether a path, once normalised, lies in one of the folders the search
// paths name (or the default resource root), or is relative and does not
// climb.
bool isInsideGameFolders(const std::string& path);

// What a reader asks of every name it read. `folder` is what the reader puts
// in front of the name ("" when it looks the name up along the search paths).
// True when the name is relative and, resolved as the reader resolves it,
// stays inside the game's folders; otherwise one log line naming the reader
// and the name, and false (the reader then treats the name as missing).
// Absolute names, drives or schemes (':') and NUL are always refused, and so
// is a climbing name that also holds a '\\' (read as a plain character here).
bool acceptReferencedName(const char* reader, const std::string& name, const std::string& folder = "");

// The same check for readers that go on with a name: the name itself when it
// is accepted, otherwise "" (what the reader does for a name it did not find).
// An empty name gives "" without a log line.
std::string referencedFileName(const char* reader, const std::string& name, const std::string& folder = "");

// For readers that put a folder in front of the name: the folder followed
// by the name when it is accepted (folded when the name climbs, so the path
// opened is the path checked), otherwise "". An empty name gives "" without
// a log line.
std::string referencedPath(const char* reader, const std::string& name, const std::string& folder);

} // namespace fw
