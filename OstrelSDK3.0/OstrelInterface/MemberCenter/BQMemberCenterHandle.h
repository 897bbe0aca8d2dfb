// The client of the member centre's calls. For now the binding of a social
// network identity to the signed-in account: the loading overlay, a fresh
// sign-in with the social client, then the binding request (URL id 214)
// with the current record's session. handleClose cancels what runs; a
// cancelled call completes nothing. Make with create. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"

namespace cv {

class BQMemberCenterHandle : public std::enable_shared_from_this<BQMemberCenterHandle> {
public:
    using Completion = BQURLSession::Completion;

    static std::shared_ptr<BQMemberCenterHandle> create();

    // A failed social sign-in completes with its error; one the player
    // cancels only hides the overlay and completes nothing; otherwise the
    // binding's reply or error.
    void bindFacebookComplete(Completion complete);
    void handleClose();

    const std::shared_ptr<BQURLSession>& facebookBindSession() const { return _facebookBindSession; }

    BQMemberCenterHandle() = default;

private:
    void hideLoading();

    std::shared_ptr<BQURLSession> _facebookBindSession;
    bool _showingLoading = false;
    // Bumped by handleClose: a social sign-in started before it is dropped.
    unsigned _generation = 0;
};

} // namespace cv
