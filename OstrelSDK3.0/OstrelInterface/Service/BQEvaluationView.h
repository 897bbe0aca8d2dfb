// The rating of a solved question: five stars and a confirm button on a
// white box over the dialogue it covers. Confirm sends the grade (request
// 304; "0" when no star was chosen); any reply counts as done and tells the
// owner the grade as text; a transport failure is shown and the player may
// confirm again. It has no close of its own: its owner removes it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Network/BQURLSession.h"
#include "plat/ui/Button.h"
#include "plat/ui/Label.h"
#include "plat/ui/View.h"

namespace cv {

class BQEvaluationView : public plat::ui::View {
public:
    using EvaluationBlock = std::function<void(const std::string& mark)>;

    // The translucent cover.
    static std::shared_ptr<BQEvaluationView> create();

    void setQpid(std::string qpid) { _qpid = std::move(qpid); }
    const std::string& qpid() const { return _qpid; }
    void setEvaluationBlock(EvaluationBlock block) { _evaluationBlock = std::move(block); }
    // The box, the title, the stars and the confirm button.
    void initSubViews();

    // Stars 1 to tag become chosen, the rest not.
    void clickButton(int tag);
    void confirmButtonAction();

    int64_t mark() const { return _mark; }
    const std::array<std::shared_ptr<plat::ui::Button>, 5>& btnArray() const { return _btnArray; }
    const std::shared_ptr<plat::ui::Button>& confirmlbutton() const { return _confirmlbutton; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::View>& background() const { return _background; }

private:
    std::shared_ptr<plat::ui::View> _background;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::array<std::shared_ptr<plat::ui::Button>, 5> _btnArray;
    std::weak_ptr<BQURLSession> _markSession;
    std::string _qpid;
    std::shared_ptr<plat::ui::Button> _confirmlbutton;
    int64_t _mark = 0;
    EvaluationBlock _evaluationBlock;
};

} // namespace cv
