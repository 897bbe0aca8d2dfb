// The publisher's replies: a dictionary whose "code" says how the call went,
// "1000" (as text or number) when it succeeded, and whose "message" says why
// it did not.
#pragma once

#include <cstdint>

#include "Core/CVValue.h"

namespace cv {

inline constexpr const char* kReplySuccess = "1000";
inline constexpr int64_t kReplySuccessNumber = 1000;

// Whether the reply is there and its code, read as text, is the success code.
inline bool replySucceeded(const Value* reply)
{
    return reply != nullptr && textOf(reply->find("code")) == Text(kReplySuccess);
}

// The reply's code as a number; 0 without one.
inline int64_t replyCodeNumber(const Value& reply)
{
    const Value* code = reply.find("code");
    return code != nullptr ? code->integerValue() : 0;
}

} // namespace cv
