// Writes binary language files (key and text pairs) for the tests and seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace fw::test {

inline std::vector<uint8_t> writeLanguage(const std::vector<std::pair<std::string, std::string>>& entries)
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<atelier::LanguageItemTable>> items;
    for (const auto& entry : entries) {
        items.push_back(atelier::CreateLanguageItemTableDirect(b, entry.first.c_str(), entry.second.c_str()));
    }
    b.Finish(atelier::CreateLanguageTableDirect(b, &items));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace fw::test
