#include "MemberCenter/BQMemberCenterMakers.h"

#include "Store/BQOrderInquiryView.h"

namespace cv {

namespace {

// The makers the SDK itself has; the others are installed by their parts.
BQMemberCenterMakers builtIn()
{
    BQMemberCenterMakers makers;
    makers.orderInquiry = [] {
        auto window = BQOrderInquiryView::create();
        std::weak_ptr<BQOrderInquiryView> weakWindow = window;
        return BQMemberCenterMakers::Window{window, [weakWindow] {
                                                if (auto w = weakWindow.lock()) {
                                                    w->initSubViews();
                                                }
                                            }};
    };
    return makers;
}

} // namespace

BQMemberCenterMakers& BQMemberCenterMakers::shared()
{
    static BQMemberCenterMakers makers = builtIn();
    return makers;
}

void BQMemberCenterMakers::reset()
{
    shared() = builtIn();
}

} // namespace cv
