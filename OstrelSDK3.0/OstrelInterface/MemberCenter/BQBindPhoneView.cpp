#include "MemberCenter/BQBindPhoneView.h"

#include "Foundation/BQLanguage.h"

namespace cv {

std::shared_ptr<BQBindPhoneView> BQBindPhoneView::create()
{
    return std::make_shared<BQBindPhoneView>();
}

void BQBindPhoneView::initSubViews()
{
    buildAccountBase(BQLanguage::languageStringWithKey("bindPhone"));
}

} // namespace cv
