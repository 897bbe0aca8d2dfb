// Photos for customer service: the album picker with its confirmation
// overlay (BQImagePickController, BQSelectedPhotoView) and the full-screen
// preview of the photos chosen so far (BQPhotoShowView). Photos are handed
// over exactly as the album gives them; the album stand-in has already
// refused files too large to be pictures. Both views size the photo by the
// interface orientation (a share of the screen's width upright, of its
// height on its side) and follow orientation changes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/Image.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"
#include "plat/ui/ViewController.h"

namespace cv {

class BQSelectedPhotoView : public plat::ui::View {
public:
    // Heard once the overlay faded out after confirm: the photo shown.
    using SelectedBlock = std::function<void(const plat::ui::Image* photo)>;

    static std::shared_ptr<BQSelectedPhotoView> initWithSelectedPhoto(plat::ui::Image photo, SelectedBlock block);
    ~BQSelectedPhotoView() override;

    // Over the view (the root view when null), fading in over 0.25 s.
    void showSelectedPhotoInView(plat::ui::View* parent);
    // The photo shrinks away, then the overlay goes.
    void cancelSelectPhoto();
    // The overlay fades out, then the block hears the photo.
    void confirmSelectedPhoto();
    void updatePhotoLayout();

    double screenMultiplier() const { return _screenMultiplier; }
    const std::shared_ptr<plat::ui::ImageView>& photoImageView() const { return _photoImageView; }
    const std::shared_ptr<plat::ui::Button>& selectedButton() const { return _selectedButton; }
    const std::shared_ptr<plat::ui::Button>& cancelButton() const { return _cancelButton; }
    double photoWidth() const { return _photoWidthConstraint->constant(); }
    double photoHeight() const { return _photoHeightConstraint->constant(); }

private:
    void build();

    plat::ui::Image _selectedPhoto;
    SelectedBlock _selectedPhotoBlock;
    double _screenMultiplier = 0.7;
    std::shared_ptr<plat::ui::ImageView> _photoImageView;
    std::shared_ptr<plat::ui::Button> _selectedButton;
    std::shared_ptr<plat::ui::Button> _cancelButton;
    std::shared_ptr<plat::ui::Constraint> _photoWidthConstraint;
    std::shared_ptr<plat::ui::Constraint> _photoHeightConstraint;
};

class BQImagePickController : public plat::ui::ViewController {
public:
    using PickBlock = std::function<void(const plat::ui::Image& photo)>;

    static std::shared_ptr<BQImagePickController> create();
    ~BQImagePickController() override;

    // Shows the album over the application; the block hears one confirmed
    // photo, never a cancel.
    void pickImageFromLocalAlbum(PickBlock block);
    void imagePickerControllerDidCancel();
    // The album's choice: the confirmation overlay over this controller.
    void didFinishPickingImage(const plat::ui::Image& photo);
    void dismiss();

    // The picker on screen, if any.
    static BQImagePickController* presented();

protected:
    void viewDidLoad() override;

private:
    PickBlock _pickImageCallback;
    uint64_t _picker = 0;
};

class BQPhotoShowView : public plat::ui::View {
public:
    // Heard once, when the preview closes: the photos that remain.
    using ShowBlock = std::function<void(std::vector<plat::ui::Image>& photos)>;

    static std::shared_ptr<BQPhotoShowView> create();
    ~BQPhotoShowView() override;

    // Over the view (the root view when null), the first photo shown.
    void showSelectedPhotoInView(plat::ui::View* parent, std::vector<plat::ui::Image> photos, ShowBlock complete);
    void beforeSelectPhoto();
    void nextSelectedPhoto();
    // Removes the photo shown; the last one closes the preview.
    void cancelImage();
    // Fades out, then the block hears the photos and the preview goes.
    void goBackAction();
    void updatePhotoLayout();

    const std::vector<plat::ui::Image>& photosArray() const { return _photosArray; }
    int64_t currentPhotoMark() const { return _currentPhotoMark; }
    double screenMultiplier() const { return _screenMultiplier; }
    const std::shared_ptr<plat::ui::ImageView>& photoImageView() const { return _photoImageView; }
    const std::shared_ptr<plat::ui::Button>& nextButton() const { return _nextButton; }
    const std::shared_ptr<plat::ui::Button>& beforelButton() const { return _beforelButton; }
    const std::shared_ptr<plat::ui::Button>& deleteButton() const { return _deleteButton; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }
    double photoWidth() const { return _photoWidthConstraint ? _photoWidthConstraint->constant() : 0; }
    double photoHeight() const { return _photoHeightConstraint ? _photoHeightConstraint->constant() : 0; }

private:
    void showCurrent();
    void relayoutAnimated();

    std::vector<plat::ui::Image> _photosArray;
    int64_t _currentPhotoMark = 0;
    std::optional<plat::ui::Image> _selectedPhoto;
    double _screenMultiplier = 0.7;
    bool _closing = false;
    ShowBlock _photoShowCallback;
    std::shared_ptr<plat::ui::ImageView> _photoImageView;
    std::shared_ptr<plat::ui::Button> _nextButton;
    std::shared_ptr<plat::ui::Button> _beforelButton;
    std::shared_ptr<plat::ui::Button> _deleteButton;
    std::shared_ptr<plat::ui::Button> _backButton;
    std::shared_ptr<plat::ui::Constraint> _photoWidthConstraint;
    std::shared_ptr<plat::ui::Constraint> _photoHeightConstraint;
};

} // namespace cv
