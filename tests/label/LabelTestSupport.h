// Shared by the label tests: a director with a headless GL view, a scene to
// draw labels in, a bitmap font written by code whose every letter is a
// 10 x 20 pixel cell (so layouts can be checked to the pixel), and pixel
// reads of the frame.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "../fonts/FontTestSupport.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "2d/text/Label.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {

// The grid font: cell width and advance 10, line height 20, drawn at size 20.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kGridFontSize = 20;

// The characters of the grid font, each in its own cell of the page.
inline std::u32string gridCharacters()
{
    std::u32string chars = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?";
    chars += U"\u4E00\u4E8C\u4E09\u56DB"; // 一二三四
    return chars;
}

// Writes grid.fnt and its page grid.png into dir: every character a white
// cell; the space has an advance and no cell; A then V kern by -2.
inline void writeGridFont(const std::string& dir, int yOffsetOfT = 0)
{
    const std::u32string chars = gridCharacters();
    const int columns = 32;
    const int rows = static_cast<int>((chars.size() + columns - 1) / columns);
    writePageImage(dir + "/grid.png", columns * kCellWidth, rows * kCellHeight);
    std::ostringstream fnt;
    fnt << "info face=\"Grid\" size=" << kGridFontSize << " bold=0 italic=0 padding=0,0,0,0 spacing=0,0\n";
    fnt << "common lineHeight=" << kCellHeight << " base=16 scaleW=320 scaleH=" << rows * kCellHeight << " pages=1\n";
    fnt << "page id=0 file=\"grid.png\"\n";
    fnt << "chars count=" << chars.size() + 1 << "\n";
    fnt << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    for (size_t i = 0; i < chars.size(); ++i) {
        const int yOffset = chars[i] == U'T' ? yOffsetOfT : 0;
        fnt << "char id=" << static_cast<uint32_t>(chars[i]) << " x=" << (i % columns) * kCellWidth
            << " y=" << (i / columns) * kCellHeight << " width=" << kCellWidth << " height=" << kCellHeight
            << " xoffset=0 yoffset=" << yOffset << " xadvance=" << kCellWidth << " page=0 chnl=15\n";
    }
    fnt << "kernings count=1\nkerning first=65 second=86 amount=-2\n";
    std::ofstream(dir + "/grid.fnt") << fnt.str();
}

// Counts its layouts, so tests can see whether a setter raised the dirty flag.
class CountingLabel : public Label {
public:
    static CountingLabel* create()
    {
        auto* label = new CountingLabel();
        label->autorelease();
        return label;
    }
    void updateContent() override
    {
        ++layouts;
        Label::updateContent();
    }
    int layouts = 0;
};

class LabelFixture : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (!context) {
            return;
        }
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
        writeGridFont(dir.path());
        scene = Scene::create();
        director->runWithScene(scene);
    }

    std::string gridFont() const { return dir / "grid.fnt"; }

    // A grid-font label at its own size.
    Label* gridLabel(const std::string& text)
    {
        Label* label = Label::createWithBMFont(gridFont(), text);
        EXPECT_NE(label, nullptr);
        return label;
    }

    // The quads of a label's first page.
    static std::vector<V3F_C4B_T2F_Quad> quads(Label* label)
    {
        label->getContentSize();
        if (label->getBatchNodes().empty()) {
            return {};
        }
        TextureAtlas* atlas = label->getBatchNodes()[0]->getTextureAtlas();
        return std::vector<V3F_C4B_T2F_Quad>(atlas->getQuads(), atlas->getQuads() + atlas->getTotalQuads());
    }

    // RGBA of one pixel of the last frame, y from the bottom.
    std::array<int, 4> pixel(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        return HeadlessGL::pixel(x, y);
    }

    // Pixels in a rectangle of the last frame that pass the test.
    template <class Test>
    int countPixels(int x, int y, int w, int h, Test test)
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            count += test(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
        }
        return count;
    }

    ScratchDir dir;
    Scene* scene = nullptr;
};

} // namespace fw::test
