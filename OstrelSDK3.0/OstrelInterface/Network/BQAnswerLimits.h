// How much of an answer each kind of publisher request can need, and how
// long it may take in all (besides the wait for data). The URL session ends
// a request past either, as a network failure, and keeps nothing past the
// size.
#pragma once

#include <cstdint>

namespace cv {

struct BQAnswerLimits {
    // A call's JSON reply (accounts, store list, orders, questions, logs).
    static constexpr int64_t kReplyBytes = int64_t(1) << 20;
    static constexpr double kReplySeconds = 60.0;
    // The start-up's remote configuration.
    static constexpr int64_t kConfigBytes = int64_t(1) << 20;
    static constexpr double kConfigSeconds = 60.0;
    // A page the SDK's windows show (the announcement, notices, terms);
    // its size bound is the web view's own.
    static constexpr double kPageSeconds = 60.0;
    // A picture of the publisher's (news, avatars).
    static constexpr int64_t kPictureBytes = int64_t(8) << 20;
    static constexpr double kPictureSeconds = 60.0;
    // The resource package: its size is the announced one; a slow network
    // may take long over it.
    static constexpr double kPackageSeconds = 1800.0;
};

} // namespace cv
