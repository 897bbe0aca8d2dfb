// The reader of a sprite: its image (a file or a cached sheet frame), blend
// function, colour, opacity and flips over the common node options.
#pragma once

#include "2d/Sprite.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class SpriteReader : public TableReader<SpriteReader, RefNodeReader, fw::Sprite, SpriteOptionsTable>,
                     public ReaderSingleton<SpriteReader> {
    friend class ReaderSingleton<SpriteReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Sprite* sprite, const SpriteOptionsTable* options);

private:
    SpriteReader() = default;
};

} // namespace atelier
