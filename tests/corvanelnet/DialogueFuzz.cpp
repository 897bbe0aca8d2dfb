// Dialogue replies as the dialogue reads them: any bytes give, for each
// record, a text or none with its links inside it, and at most three
// picture addresses that escape to URLs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "Network/BQURLSession.h"
#include "Service/BQDialogueCells.h"
#include "Service/BQServiceDialogueView.h"
#include "plat/TextCodec.h"
#include "plat/ui/LinkLabel.h"

// Decodes the input as a reply and passes each record of its data array through the dialogue's
// text, link and picture functions, aborting when a result breaks its bounds. Input that does not
// decode, or whose data is not an array, ends early with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto reply = cv::BQURLSession::decodeReply(bytes, "303");
    if (!reply) {
        return 0;
    }
    const cv::Value* records = reply->find("data");
    if (records == nullptr || !records->isArray()) {
        return 0;
    }
    for (const cv::Value& record : records->arrayItems()) {
        const cv::Text text = cv::BQServiceDialogueView::decodedContent(record);
        const std::vector<std::string> files = cv::BQServiceDialogueView::getfilesArray(record);
        if (files.size() > 3) {
            std::abort();
        }
        if (text) {
            for (const auto& link : plat::ui::LinkLabel::detectLinks(*text)) {
                // A link may end exactly at the text's end: location 1 and length 2 fit a text of
                // size 3.
                if (link.length == 0 || link.location + link.length > text->size()) {
                    std::abort();
                }
            }
        }
        for (const std::string& file : files) {
            const std::string url = cv::BQDialogueCell::escapedAddress(file);
            // These characters may not stand unescaped in a URL; the space in the seed's "a b.png"
            // is one of them.
            if (url.find_first_of(" \"<>\\^`{|}") != std::string::npos) {
                std::abort();
            }
        }
    }
    return 0;
}

namespace fw::test {

// The seeds cover a full record with a gap at file2, values of the wrong type, records that are
// not dictionaries, and a reply whose data is no array.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // The links stand next to a comma and an exclamation mark, which tests where detection ends
    // them.
    const std::string hello = plat::base64Encode("see https://a.test/x, www.b.test!");
    for (const std::string& reply :
         {std::string(R"({"code":"1000","data":[{"from":"server","content":")") + hello +
              R"(","file1":"https://p.test/a b.png","file3":"x"}]})",
          std::string(R"({"code":1000,"data":[{"content":"////","file2":7},{"content":null},[],"x"]})"),
          std::string(R"({"code":"1000","data":[{"content":"7aCA"},{"content":"aGk="},{"content":"aGk"}]})"),
          std::string(R"({"code":"3505","data":{}})")}) {
        seeds.emplace_back(reply.begin(), reply.end());
    }
    return seeds;
}

} // namespace fw::test
