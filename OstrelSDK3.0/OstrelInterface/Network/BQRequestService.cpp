// Customer-service calls (URL ids 302 to 306).
#include "Network/BQRequestDraft.h"

namespace cv {

using namespace request;

namespace {

// One pair per photo, "file1", "file2" ..., after the call's own pairs.
void addPhotos(BQRequest::Fields& fields, const std::vector<plat::ui::Image>& photos)
{
    // Numbering starts at 1 and follows the order of the photos: two photos give "file1" and
    // "file2", and an empty list adds nothing.
    int index = 1;
    for (const plat::ui::Image& photo : photos) {
        // The JPEG arrives as a string, while the encoder takes a byte vector, hence the copy
        // below.
        const std::string jpeg = BQRequest::photoUploadJPEG(photo);
        fields.emplace_back("file" + std::to_string(index++),
                            BQPublicFunction::base64EncodingWithData(std::vector<uint8_t>(jpeg.begin(), jpeg.end())));
    }
}

} // namespace

BQRequest BQRequest::questionListRequest()
{
    Draft d(302);
    return d.finish({{"gamecode", gameCode()}, {"sessionid", sessionID()}, {"token", token()}});
}

BQRequest BQRequest::answerListRequest(const Text& questionId)
{
    Draft d(303);
    return d.finish({{"qpid", questionId}, {"sessionid", sessionID()}, {"token", token()}});
}

BQRequest BQRequest::questionMarkMark(const Text& questionId, const Text& mark)
{
    Draft d(304);
    // This digest leaves out the signing key, unlike the two save calls below. Question "12", mark
    // "5" and timestamp "1700" are hashed as "1251700".
    const std::string signature = d.signWithoutKey({questionId, mark, d.timestamp()});
    return d.finish({{"qpid", questionId},
                     {"mark", mark},
                     {"timestamp", d.timestamp()},
                     {"signature", signature},
                     {"sessionid", sessionID()},
                     {"token", token()}});
}

BQRequest BQRequest::questionSaveContentTypeFiles(const Text& title, const Text& content, const Text& type,
                                                  const std::vector<plat::ui::Image>& photos)
{
    Draft d(305);
    const Text game = gameCode();
    // Only game, type and timestamp are signed. Title, content, role and photos can change without
    // changing the signature.
    const std::string signature = d.sign({game, type, d.timestamp()});
    Fields fields = {{"sessionid", sessionID()},
                     {"gamecode", game},
                     {"content", content},
                     {"title", title},
                     {"type", type},
                     {"signature", signature},
                     {"timestamp", d.timestamp()},
                     {"servercode", serverCode()},
                     {"token", token()},
                     {"roleId", roleID()},
                     {"roleName", roleName()}};
    // Photos go in last and after signing, so their number and size have no effect on the digest
    // or on the order of the other pairs.
    addPhotos(fields, photos);
    return d.finish(fields);
}

BQRequest BQRequest::answerSaveContentFiles(const Text& questionId, const Text& content,
                                            const std::vector<plat::ui::Image>& photos)
{
    Draft d(306);
    // The question id is signed and also sent, under the name "qpid". The content and photos are
    // not signed.
    const std::string signature = d.sign({questionId, d.timestamp()});
    Fields fields = {{"sessionid", sessionID()},   {"content", content}, {"signature", signature},
                     {"timestamp", d.timestamp()}, {"token", token()},   {"qpid", questionId}};
    addPhotos(fields, photos);
    return d.finish(fields);
}

} // namespace cv
