#include "MemberCenter/BQBindEmailView.h"

#include "Foundation/BQLanguage.h"

namespace cv {

std::shared_ptr<BQBindEmailView> BQBindEmailView::create()
{
    return std::make_shared<BQBindEmailView>();
}

void BQBindEmailView::initSubViews()
{
    buildAccountBase(BQLanguage::languageStringWithKey("bindEmail"));
}

} // namespace cv
