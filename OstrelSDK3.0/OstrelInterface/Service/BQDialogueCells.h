// The rows of a question's dialogue: a speech bubble (its picture stretched
// between fixed caps, so that its corners keep their shape at any size)
// beside the writer's icon with the record's text (its web addresses open in
// the system) and up to three pictures in a strip under it. BQQuestionCell
// shows the player's records on the right, BQReplyCell customer service's on
// the left; a row measures its own height from its text and pictures, also
// before it was laid out. A tapped picture opens full screen
// (BQBigImageView), closed by the next tap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "plat/Geometry.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/LinkLabel.h"
#include "plat/ui/TableView.h"

namespace cv {

class BQBigImageView : public plat::ui::ImageView {
public:
    // Takes touches, no background: the screen shows around the picture.
    static std::shared_ptr<BQBigImageView> create();
    void tapBigImageView();
};

class BQDialogueCell : public plat::ui::TableViewCell {
public:
    // What tells the two kinds of row apart.
    struct Look {
        const char* icon;
        const char* bubble;
        plat::EdgeInsets caps; // the bubble's fixed caps, in layout units
        bool iconOnRight;
        plat::ui::Color textColor;
        double insetMargins; // text and pictures from the bubble's left edge, in margins
        bool loadingAnimation;
    };

    BQDialogueCell(const Look& look, std::string reuseIdentifier);

    // The icon, the bubble, the label and the strip, once.
    void addSubViews();
    void setMessageString(Text message);
    void setImagesArray(std::vector<std::string> addresses);
    // Shows the content: the text, the bubble's and label's layout, and the
    // strip with its pictures.
    void setSubViews();

    // The measures, from the content alone.
    plat::Size messageStringSize() const;
    double imagesViewWidth() const;
    double imagesViewHight() const;
    double backgroundWidth() const;
    double backgroundHeight() const;
    double cellHeight() const;

    // A thumbnail's tap: the picture full screen, unless it is still loading.
    void tapImageView(int index);

    const Look& look() const { return _look; }
    const Text& messageString() const { return _messageString; }
    const std::vector<std::string>& imagesArray() const { return _imagesArray; }
    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::ImageView>& bubbleView() const { return _backgroundView; }
    const std::shared_ptr<plat::ui::LinkLabel>& messageLabel() const { return _messageLabel; }
    const std::shared_ptr<plat::ui::View>& imagesView() const { return _imagesView; }
    const std::shared_ptr<BQBigImageView>& bigImageView() const { return _bigImageView; }
    // The strip's pictures, in order.
    std::vector<plat::ui::ImageView*> thumbnails() const;

    // An address made a URL: bytes outside what an address may hold are
    // percent-escaped as UTF-8; escapes already there are kept.
    static std::string escapedAddress(const std::string& address);

private:
    void fillImagesView();

    Look _look;
    double _margin = 0;
    plat::ui::Font _messageFont;
    Text _messageString;
    std::vector<std::string> _imagesArray;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::ImageView> _backgroundView;
    std::shared_ptr<plat::ui::LinkLabel> _messageLabel;
    std::shared_ptr<plat::ui::View> _imagesView;
    std::shared_ptr<BQBigImageView> _bigImageView;
    std::shared_ptr<plat::ui::Constraint> _bubbleWidth;
    std::shared_ptr<plat::ui::Constraint> _bubbleHeight;
    std::shared_ptr<plat::ui::Constraint> _labelWidth;
    std::shared_ptr<plat::ui::Constraint> _labelHeight;
    std::shared_ptr<plat::ui::Constraint> _stripWidth;
    std::shared_ptr<plat::ui::Constraint> _stripHeight;
};

// The player's question and appends: icon on the right, white text, a
// loading animation while a picture comes.
class BQQuestionCell : public BQDialogueCell {
public:
    explicit BQQuestionCell(std::string reuseIdentifier);
    static const Look& questionLook();
};

// Customer service's replies: icon on the left, grey text.
class BQReplyCell : public BQDialogueCell {
public:
    explicit BQReplyCell(std::string reuseIdentifier);
    static const Look& replyLook();
};

} // namespace cv
