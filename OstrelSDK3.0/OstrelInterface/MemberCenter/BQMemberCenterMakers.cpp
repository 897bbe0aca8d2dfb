#include "MemberCenter/BQMemberCenterMakers.h"

namespace cv {

BQMemberCenterMakers& BQMemberCenterMakers::shared()
{
    static BQMemberCenterMakers makers;
    return makers;
}

void BQMemberCenterMakers::reset()
{
    shared() = BQMemberCenterMakers();
}

} // namespace cv
