// Shared by the sprite-sheet tests: a director (with or without a headless
// GL view) plus a fresh folder on the search paths where each test writes its
// sheets, animation lists and pictures.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

namespace fw::test {

template <class Base>
class SheetFolderTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped()) {
            return;
        }
        char pattern[] = "/tmp/fw_sheets_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        FileUtils::getInstance()->addSearchPath(folder);
    }
    void TearDown() override
    {
        Base::TearDown();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    std::string full(const std::string& relative) const { return folder + "/" + relative; }

    void writePlist(const std::string& relative, ValueMap map)
    {
        std::filesystem::create_directories(std::filesystem::path(full(relative)).parent_path());
        ASSERT_TRUE(FileUtils::getInstance()->writeToFile(map, full(relative))) << relative;
    }

    // An RGBA PNG; `rgba` empty means opaque grey everywhere.
    void writePng(const std::string& relative, int width, int height, std::vector<unsigned char> rgba = {})
    {
        if (rgba.empty()) {
            rgba.assign(static_cast<size_t>(width) * height * 4, 128);
        }
        std::filesystem::create_directories(std::filesystem::path(full(relative)).parent_path());
        auto* image = new Image();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8));
        EXPECT_TRUE(image->saveToFile(full(relative), false)) << relative;
        image->release();
    }

    std::string folder;
};

using SheetTest = SheetFolderTest<GLDirectorTest>;
using NoGLSheetTest = SheetFolderTest<DirectorTest>;

// Plist values in a line.
inline Value text(const std::string& s)
{
    return Value(s);
}

inline Value texts(std::initializer_list<const char*> items)
{
    ValueVector list;
    for (const char* item : items) {
        list.emplace_back(item);
    }
    return Value(list);
}

// A sheet root: "frames" plus metadata.
inline ValueMap sheet(ValueMap frames, ValueMap metadata = {})
{
    ValueMap root;
    root["frames"] = Value(std::move(frames));
    if (!metadata.empty()) {
        root["metadata"] = Value(std::move(metadata));
    }
    return root;
}

inline ValueMap metadata(int format, const std::string& texture = "")
{
    ValueMap meta;
    meta["format"] = Value(format);
    if (!texture.empty()) {
        meta["textureFileName"] = Value(texture);
    }
    return meta;
}

// A format-1 frame entry: "{{x,y},{w,h}}" rect, no offset, source size of the rect.
inline Value frame1(int x, int y, int w, int h)
{
    ValueMap f;
    f["frame"] = Value("{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
                       std::to_string(h) + "}}");
    f["offset"] = Value("{0,0}");
    f["sourceSize"] = Value("{" + std::to_string(w) + "," + std::to_string(h) + "}");
    return Value(f);
}

} // namespace fw::test
