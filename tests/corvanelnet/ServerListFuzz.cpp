// Server-list replies as the picker shows them: any JSON data gives a group
// column with at least one group and a grid of at most ten servers of the
// group shown, each button naming a record that exists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CVJson.h"
#include "FuzzSeeds.h"
#include "ServerList/BQServerListView.h"

namespace {

void checkGrid(const cv::BQSLContentView& content, size_t records)
{
    if (content.serverButtons().size() > 10) {
        std::abort();
    }
    for (const auto& button : content.serverButtons()) {
        if (button->tag() < 0 || static_cast<size_t>(button->tag()) >= records) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = cv::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        return 0;
    }
    const std::vector<cv::Value> servers = cv::BQServerListView::recordsIn(parsed->find("serverList"));
    auto content = cv::BQSLContentView::initWithCompletion(nullptr);
    content->setServerList(servers);
    if (content->groupButtons().empty() || content->serverButtons().size() > 2) {
        std::abort();
    }
    checkGrid(*content, std::min<size_t>(servers.size(), 2));
    for (const auto& group : std::vector<std::shared_ptr<plat::ui::Button>>(content->groupButtons())) {
        content->clickedListButton(*group);
        checkGrid(*content, servers.size());
    }
    auto history = cv::BQSLHistoryView::initWithCompletion(nullptr);
    history->setHistoryAry(cv::BQServerListView::recordsIn(parsed->find("nearestServerList")));
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (
        const std::string reply :
        {R"({"serverList":[{"serverName":"A","status":1},{"serverName":2,"status":"0"},7,null],"nearestServerList":[{}]})",
         R"({"serverList":{"a":1},"nearestServerList":"x"})", R"([1,2,3])",
         R"({"serverList":[{},{},{},{},{},{},{},{},{},{},{},{"status":{"x":1}}]})"}) {
        seeds.emplace_back(reply.begin(), reply.end());
    }
    return seeds;
}

} // namespace fw::test
