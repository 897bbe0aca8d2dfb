#include <cstdint>

#include "RequestFixture.h"
#include "plat/TextCodec.h"

using cv::BQRequest;
using plat::ui::Image;

namespace {

class PhotoRequestTest : public cvtest::RequestTest {
protected:
    // An opaque photo of noise, which JPEG cannot make small.
    static Image noise(int width, int height)
    {
        Image image(width, height);
        uint32_t state = 12345;
        std::vector<uint8_t>& pixels = image.mutablePixels();
        for (size_t i = 0; i < pixels.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(state >> 24);
        }
        return image;
    }

    static Image sentPhoto(const BQRequest& request, const std::string& name)
    {
        std::string jpeg;
        EXPECT_TRUE(plat::base64Decode(field(request, name), &jpeg)) << name;
        std::string error;
        auto image = Image::decodeJPEG(jpeg, &error);
        EXPECT_TRUE(image) << name << ": " << error;
        return image ? *image : Image();
    }
};

TEST_F(PhotoRequestTest, APhotoIsMadeSmallerByTwiceItsWholeMegabytes)
{
    const std::pair<size_t, int> cases[] = {
        {0, 1}, {1023999, 1}, {1024000, 2}, {2047999, 2}, {2048000, 4}, {2500000, 4}, {3072000, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BQRequest::photoScaleDivisor(c.first), c.second) << c.first;
    }
}

TEST_F(PhotoRequestTest, PhotosFollowTheCallsPairsInOrder)
{
    const std::vector<Image> photos = {noise(8, 4), noise(6, 10)};
    const BQRequest question = BQRequest::questionSaveContentTypeFiles("t", "c", "1", photos);
    const BQRequest reply = BQRequest::answerSaveContentFiles("q1", "c", photos);
    for (const BQRequest* request : {&question, &reply}) {
        const auto names = namesOf(ownFields(*request));
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"file1", "file2"}));
        EXPECT_EQ(namesOf(fieldsOf(*request)).back(), "platform");
        const Image second = sentPhoto(*request, "file2");
        EXPECT_EQ(second.pixelWidth(), 6);
        EXPECT_EQ(second.pixelHeight(), 10);
        EXPECT_EQ(sentPhoto(*request, "file1").pixelWidth(), 8);
    }
}

TEST_F(PhotoRequestTest, ALargePhotoIsScaledBeforeItIsSentAndASmallOneIsSentAsEncoded)
{
    const Image large = noise(1000, 800);
    const int divisor = BQRequest::photoScaleDivisor(large.encodeJPEG(1.0).size());
    ASSERT_GT(divisor, 1) << "the fixture should encode to 1,024,000 bytes or more, not "
                          << large.encodeJPEG(1.0).size();
    const Image small = noise(100, 60);
    const std::string smallJPEG = small.encodeJPEG(1.0);

    const BQRequest request = BQRequest::answerSaveContentFiles("q1", "c", {large, small});
    const Image sent = sentPhoto(request, "file1");
    EXPECT_EQ(sent.pixelWidth(), 1000 / divisor);
    EXPECT_EQ(sent.pixelHeight(), 800 / divisor);
    std::string sentSmall;
    ASSERT_TRUE(plat::base64Decode(field(request, "file2"), &sentSmall));
    EXPECT_EQ(sentSmall, smallJPEG);
}

} // namespace
