/*
 * Lets the user choose a photo from the album and browse the photos already chosen, in views laid
 * over a parent or the root view. The picker controller opens an album session when its view
 * loads; a picked photo passes through a confirmation overlay before the caller's block hears it.
 * The preview works on its own list, which the user can step through and shorten, and hands back
 * what remains on closing. Both photo views keep a width and a height constraint whose constants
 * are recomputed when the device turns. The controller on screen is owned by a file-level pointer,
 * so it lives until dismiss or until another picker takes its place.
 */
#include "Service/BQPhotoViews.h"

#include <utility>

#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQLoading.h"
#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"
#include "plat/PhotoAlbum.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;

namespace {

// Length of the fade-ins, of the shrinking on cancel and of the preview's closing fade; the
// confirm fade and the change between photos use the shorter one below.
constexpr double kShowSeconds = 0.25;
constexpr double kStepSeconds = 0.2;

// The argument counts on a Pad alone: the confirmation overlay asks for 0.6 and the preview for
// 0.5, while on other devices both get 0.7.
double multiplier(double pad)
{
    return plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad ? pad : 0.7;
}

// The photo's size by the interface orientation; unknown leaves it.
void applyOrientation(const plat::ui::Image* photo, double share, plat::ui::Constraint& width,
                      plat::ui::Constraint& height)
{
    // Both sides must be positive because each serves as a divisor below; without a usable photo
    // the constraints keep their constants.
    if (photo == nullptr || photo->size().width <= 0 || photo->size().height <= 0) {
        return;
    }
    const plat::Size image = photo->size();
    const plat::Rect screen = plat::ScreenSettings::getBounds();
    const plat::StatusBarOrientation orientation = plat::ScreenSettings::getStatusBarOrientation();
    // On its side the height leads and the width follows the photo's proportions: a screen 400
    // high, a share of 0.5 and a 300 x 200 photo give h = 200 and a width of 200 * 300 / 200 =
    // 300.
    if (plat::isLandscape(orientation)) {
        const double h = screen.size.height * share;
        height.setConstant(h);
        width.setConstant(h * image.width / image.height);
    } else if (plat::isPortrait(orientation)) {
        // Upright the width leads: a screen 400 wide, a share of 0.7 and a 200 x 100 photo give w
        // = 280 and a height of 140.
        const double w = screen.size.width * share;
        width.setConstant(w);
        height.setConstant(w * image.height / image.width);
    }
}

std::shared_ptr<plat::ui::Button> textButton(const std::string& title, double fontSize)
{
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setTitle(title, plat::ui::ControlState::Normal);
    button->setTitleColor(Color::white(), plat::ui::ControlState::Normal);
    button->setTitleColor(Color::black(), plat::ui::ControlState::Highlighted);
    button->titleLabel().setFont(BQLanguage::fontOfSize(fontSize));
    return button;
}

std::shared_ptr<plat::ui::Button> pictureButton(const std::string& picture)
{
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(picture), plat::ui::ControlState::Normal);
    return button;
}

// Over the parent (the root view when null), as large as it, in front.
bool placeOver(plat::ui::View& self, plat::ui::View* parent)
{
    // The root view can be missing as well; then nothing is attached and the caller learns it from
    // the false result.
    plat::ui::View* over = parent != nullptr ? parent : BQViewLayoutConstraint::rootView();
    if (over == nullptr) {
        return false;
    }
    // The edges are pinned by explicit constraints below, so constraints derived from the
    // autoresizing mask would compete with them.
    self.setTranslatesAutoresizingMaskIntoConstraints(false);
    over->addSubview(self.shared_from_this());
    over->bringSubviewToFront(&self);
    layout::pinEdges(self, *over, *over);
    return true;
}

// The captions' row under the photo: one button's right edge 30 left of the
// photo's centre line, the other's left edge 30 right of it.
void placePair(plat::ui::View& self, plat::ui::View& photo, plat::ui::View& left, plat::ui::View& right, double gap)
{
    // The gap is negated for the left button, so a positive value opens space on both sides of the
    // centre: 30 leaves 60 between the captions.
    self.addConstraint(equal(left, Attribute::Right, &photo, Attribute::CenterX, -gap));
    self.addConstraint(equal(right, Attribute::Left, &photo, Attribute::CenterX, gap));
    self.addConstraint(equal(left, Attribute::Top, &photo, Attribute::Bottom, scaled(5)));
    self.addConstraint(equal(right, Attribute::Top, &photo, Attribute::Bottom, scaled(5)));
}

// Owner of the controller on screen. Callers may drop the pointer from create at once, as the
// message bar does, and this one keeps the controller alive until dismiss clears it.
std::shared_ptr<BQImagePickController> s_presented;

} // namespace

// ---------------------------------------------------------------------------

std::shared_ptr<BQSelectedPhotoView> BQSelectedPhotoView::initWithSelectedPhoto(plat::ui::Image photo,
                                                                                SelectedBlock block)
{
    auto overlay = std::make_shared<BQSelectedPhotoView>();
    overlay->setBackgroundColor(Color{0.1, 0.1, 0.1, 0.5});
    overlay->setUserInteractionEnabled(true);
    // Photo and multiplier have to be in place before build, which reads the photo's size and ends
    // with a first layout.
    overlay->_selectedPhoto = std::move(photo);
    overlay->_selectedPhotoBlock = std::move(block);
    overlay->_screenMultiplier = multiplier(0.6);
    overlay->build();
    // The observer holds the overlay weakly; a strong pointer here would keep it alive and its
    // destructor, which removes the observer, would not run. Registration comes after build
    // because updatePhotoLayout dereferences the constraints that build creates.
    std::weak_ptr<BQSelectedPhotoView> weak = overlay;
    plat::NotificationCenter::defaultCenter().addObserver(overlay.get(), plat::kDeviceOrientationDidChangeNotification,
                                                          [weak](const plat::Notification&) {
                                                              if (auto self = weak.lock()) {
                                                                  self->updatePhotoLayout();
                                                              }
                                                          });
    return overlay;
}

BQSelectedPhotoView::~BQSelectedPhotoView()
{
    // The observer was registered under this address, so it has to be gone before the memory is
    // released.
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void BQSelectedPhotoView::build()
{
    _photoImageView = std::make_shared<plat::ui::ImageView>(_selectedPhoto);
    layout::addConstrained(*this, _photoImageView);
    _selectedButton = textButton(BQLanguage::languageStringWithKey("Confirm"), 16);
    _cancelButton = textButton(BQLanguage::languageStringWithKey("cancelButton"), 16);
    layout::addConstrained(*this, _selectedButton);
    layout::addConstrained(*this, _cancelButton);
    addConstraint(equal(*_photoImageView, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_photoImageView, Attribute::CenterY, this, Attribute::CenterY));
    const plat::Size size = _selectedPhoto.size();
    // The constants start at the photo's own size and stay there if the orientation is unknown;
    // otherwise the layout call at the end of build replaces them with the share of the screen.
    _photoWidthConstraint = equalTo(*_photoImageView, Attribute::Width, size.width);
    _photoHeightConstraint = equalTo(*_photoImageView, Attribute::Height, size.height);
    _photoImageView->addConstraint(_photoWidthConstraint);
    _photoImageView->addConstraint(_photoHeightConstraint);
    placePair(*this, *_photoImageView, *_cancelButton, *_selectedButton, scaled(30));
    // The buttons belong to this view, so strong captures in their actions would form a cycle. The
    // weak pointer has the base type, hence the casts in the actions.
    std::weak_ptr<View> weak = weak_from_this();
    _selectedButton->addTarget(
        this,
        [weak] {
            if (auto self = weak.lock()) {
                static_cast<BQSelectedPhotoView&>(*self).confirmSelectedPhoto();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
    _cancelButton->addTarget(
        this,
        [weak] {
            if (auto self = weak.lock()) {
                static_cast<BQSelectedPhotoView&>(*self).cancelSelectPhoto();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
    updatePhotoLayout();
}

void BQSelectedPhotoView::updatePhotoLayout()
{
    // Needs both constraints to exist, so it may run only once build has created them.
    applyOrientation(&_selectedPhoto, _screenMultiplier, *_photoWidthConstraint, *_photoHeightConstraint);
}

void BQSelectedPhotoView::showSelectedPhotoInView(plat::ui::View* parent)
{
    if (!placeOver(*this, parent)) {
        return;
    }
    // Transparent before the animation starts, so that the fade has a beginning to run from.
    setAlpha(0);
    View::animate(
        kShowSeconds, [this] { setAlpha(1); }, nullptr);
}

void BQSelectedPhotoView::cancelSelectPhoto()
{
    // The captured pointer keeps the overlay alive until the completion has taken it off its
    // parent, even if nobody else holds it.
    auto self = shared_from_this();
    // The constants change outside the animation and layoutIfNeeded applies them inside it, which
    // is what makes the shrinking visible. The block is not called on this path, so the controller
    // beneath stays presented.
    _photoWidthConstraint->setConstant(0);
    _photoHeightConstraint->setConstant(0);
    View::animate(
        kShowSeconds, [self] { self->layoutIfNeeded(); }, [self](bool) { self->removeFromSuperview(); });
}

void BQSelectedPhotoView::confirmSelectedPhoto()
{
    auto self = std::static_pointer_cast<BQSelectedPhotoView>(shared_from_this());
    View::animate(
        kStepSeconds, [self] { self->setAlpha(0); },
        [self](bool) {
            // The block gets a pointer into the image view's own image, or null if there is none.
            // It is meant for the length of the call; a receiver that needs the photo later has to
            // copy it.
            const auto& image = self->_photoImageView->image();
            if (self->_selectedPhotoBlock) {
                // The local copy keeps the callable alive while it runs. The block may dismiss the
                // picker whose view holds this overlay, and the captured self keeps the overlay
                // valid through that.
                auto block = self->_selectedPhotoBlock;
                block(image ? &*image : nullptr);
            }
            self->removeFromSuperview();
        });
}

// ---------------------------------------------------------------------------

std::shared_ptr<BQImagePickController> BQImagePickController::create()
{
    return std::make_shared<BQImagePickController>();
}

BQImagePickController::~BQImagePickController()
{
    // Ends the session of a controller released without dismiss; after dismiss the handle is
    // already 0.
    plat::PhotoAlbum::endPicking(_picker);
}

BQImagePickController* BQImagePickController::presented()
{
    // A borrowed pointer, null when no picker is up; it must not be kept past the next dismiss.
    return s_presented.get();
}

void BQImagePickController::pickImageFromLocalAlbum(PickBlock block)
{
    // The indicator goes up first, so each way out of this method has to take it down: at once
    // without a root view, otherwise by the posted call at the end.
    BQLoading::sharedManager().showLoading();
    _pickImageCallback = std::move(block);
    plat::ui::View* root = BQViewLayoutConstraint::rootView();
    if (root == nullptr) {
        BQLoading::sharedManager().hideLoading();
        return;
    }
    // Only one picker is presented at a time. Another one is dismissed before the slot is taken,
    // while a repeated call on the presented controller leaves it in place.
    if (s_presented && s_presented.get() != this) {
        s_presented->dismiss();
    }
    s_presented = std::static_pointer_cast<BQImagePickController>(shared_from_this());
    placeOver(*view(), root);
    // Shown: the indicator goes once the presentation is over.
    plat::MainLoop::post([] { BQLoading::sharedManager().hideLoading(); });
}

void BQImagePickController::viewDidLoad()
{
    // The handlers are handed to the album session, so they hold the controller weakly and do
    // nothing once it is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    plat::PhotoAlbum::PickHandlers handlers;
    handlers.picked = [weak](const plat::ui::Image& photo) {
        if (auto self = weak.lock()) {
            static_cast<BQImagePickController&>(*self).didFinishPickingImage(photo);
        }
    };
    handlers.cancelled = [weak] {
        if (auto self = weak.lock()) {
            static_cast<BQImagePickController&>(*self).imagePickerControllerDidCancel();
        }
    };
    // The handle is kept so that dismiss or the destructor can end this session.
    _picker = plat::PhotoAlbum::beginPicking(std::move(handlers));
}

void BQImagePickController::imagePickerControllerDidCancel()
{
    dismiss();
}

void BQImagePickController::didFinishPickingImage(const plat::ui::Image& photo)
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The overlay is not stored in a member: adding it to this controller's view hands over a
    // shared pointer. Its block holds the controller weakly, as the overlay sits inside that
    // controller's view.
    auto overlay = BQSelectedPhotoView::initWithSelectedPhoto(photo, [weak](const plat::ui::Image* chosen) {
        auto self = weak.lock();
        if (!self || chosen == nullptr) {
            return;
        }
        auto& picker = static_cast<BQImagePickController&>(*self);
        if (!picker._pickImageCallback) {
            return;
        }
        // Copy, dismiss, then call: when the callback runs, the picker is off the screen and the
        // presented slot is free, so the callback may open another one. The chosen photo remains
        // valid because the overlay's completion still holds the overlay.
        auto callback = picker._pickImageCallback;
        picker.dismiss();
        callback(*chosen);
    });
    overlay->showSelectedPhotoInView(view().get());
}

void BQImagePickController::dismiss()
{
    // The presented slot may be the last owner, and clearing it below would destroy the controller
    // in the middle of this method.
    auto keep = shared_from_this();
    plat::PhotoAlbum::endPicking(_picker);
    // With the handle at 0, a second dismiss or the destructor no longer names the session just
    // ended.
    _picker = 0;
    // Asking for the view could load it, and loading starts an album session; a view that was not
    // loaded is therefore left alone.
    if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
    // Clears the slot only if it is this controller's own, so dismissing an older picker does not
    // release a newer one.
    if (s_presented.get() == this) {
        s_presented.reset();
    }
}

// ---------------------------------------------------------------------------

std::shared_ptr<BQPhotoShowView> BQPhotoShowView::create()
{
    auto preview = std::make_shared<BQPhotoShowView>();
    preview->setBackgroundColor(Color{0.1, 0.1, 0.1, 1});
    preview->setUserInteractionEnabled(true);
    preview->_screenMultiplier = multiplier(0.5);
    preview->_photoImageView = std::make_shared<plat::ui::ImageView>();
    preview->_photoImageView->setUserInteractionEnabled(true);
    preview->_nextButton = textButton("\xE4\xB8\x8B\xE4\xB8\x80\xE5\xBC\xA0", 18);
    preview->_beforelButton = textButton("\xE4\xB8\x8A\xE4\xB8\x80\xE5\xBC\xA0", 18);
    preview->_deleteButton = pictureButton("pointer-danger.png");
    preview->_backButton = pictureButton("back.png");
    std::weak_ptr<BQPhotoShowView> weak = preview;
    // Adds a button and ties it to a member function. The outer lambda may capture by reference
    // because it is used only within create; the action outlives create and so copies the weak
    // pointer and the member pointer.
    auto wire = [&](const std::shared_ptr<plat::ui::Button>& button, void (BQPhotoShowView::*action)()) {
        layout::addConstrained(*preview, button);
        button->addTarget(
            preview.get(),
            [weak, action] {
                if (auto self = weak.lock()) {
                    ((*self).*action)();
                }
            },
            plat::ui::ControlEvent::TouchUpInside);
    };
    layout::addConstrained(*preview, preview->_photoImageView);
    wire(preview->_nextButton, &BQPhotoShowView::nextSelectedPhoto);
    wire(preview->_beforelButton, &BQPhotoShowView::beforeSelectPhoto);
    wire(preview->_deleteButton, &BQPhotoShowView::cancelImage);
    wire(preview->_backButton, &BQPhotoShowView::goBackAction);
    return preview;
}

BQPhotoShowView::~BQPhotoShowView()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

// Call this once for each preview: it adds constraints and an observer without taking earlier ones
// away, and _closing is not set back.
void BQPhotoShowView::showSelectedPhotoInView(plat::ui::View* parent, std::vector<plat::ui::Image> photos,
                                              ShowBlock complete)
{
    _photosArray = std::move(photos);
    _currentPhotoMark = 0;
    _photoShowCallback = std::move(complete);
    _selectedPhoto.reset();
    if (!_photosArray.empty()) {
        _selectedPhoto = _photosArray.front();
    }

    View& photo = *_photoImageView;
    addConstraint(equal(photo, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(photo, Attribute::CenterY, this, Attribute::CenterY));
    // An empty list gives a photo of size 0 x 0, and updatePhotoLayout then leaves those constants
    // as they are.
    const plat::Size size = _selectedPhoto ? _selectedPhoto->size() : plat::Size{0, 0};
    _photoWidthConstraint = equalTo(photo, Attribute::Width, size.width);
    _photoHeightConstraint = equalTo(photo, Attribute::Height, size.height);
    photo.addConstraint(_photoWidthConstraint);
    photo.addConstraint(_photoHeightConstraint);
    placePair(*this, photo, *_beforelButton, *_nextButton, 30);
    for (View* button : {static_cast<View*>(_deleteButton.get()), static_cast<View*>(_backButton.get())}) {
        layout::setSize(*button, scaled(30), scaled(30));
        addConstraint(equal(*button, Attribute::CenterY, &photo, Attribute::CenterY));
    }
    // Delete hangs on the photo's right edge and back on its left, so both move along when the
    // photo's width changes.
    addConstraint(equal(*_deleteButton, Attribute::Left, &photo, Attribute::Right, scaled(15)));
    addConstraint(equal(*_backButton, Attribute::Right, &photo, Attribute::Left, -scaled(15)));
    // Runs after both constraints exist and before the view is shown, so the photo fades in at its
    // final size.
    updatePhotoLayout();
    std::weak_ptr<View> weak = weak_from_this();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, plat::kDeviceOrientationDidChangeNotification, [weak](const plat::Notification&) {
            if (auto self = weak.lock()) {
                static_cast<BQPhotoShowView&>(*self).updatePhotoLayout();
            }
        });

    // With no view to lie over, the preview is not shown and the block stays unheard.
    if (!placeOver(*this, parent)) {
        return;
    }
    setAlpha(0);
    View::animate(
        kShowSeconds, [this] { setAlpha(1); }, nullptr);
    showCurrent();
}

void BQPhotoShowView::updatePhotoLayout()
{
    // The constraints are created when the preview is shown; an earlier call changes nothing.
    if (_photoWidthConstraint) {
        applyOrientation(_selectedPhoto ? &*_selectedPhoto : nullptr, _screenMultiplier, *_photoWidthConstraint,
                         *_photoHeightConstraint);
    }
}

void BQPhotoShowView::showCurrent()
{
    // The index is checked at both ends before the conversion to an unsigned type; outside the
    // list, as with an empty one, the picture is cleared.
    if (_currentPhotoMark >= 0 && static_cast<size_t>(_currentPhotoMark) < _photosArray.size()) {
        _selectedPhoto = _photosArray[static_cast<size_t>(_currentPhotoMark)];
    } else {
        _selectedPhoto.reset();
    }
    _photoImageView->setImage(_selectedPhoto);
}

void BQPhotoShowView::relayoutAnimated()
{
    // Keeps the preview alive for as long as the animation holds its block.
    auto self = shared_from_this();
    View::animate(
        kStepSeconds,
        [self] {
            // Constants and layout change inside the animation, so the frame glides from the
            // previous photo's proportions to those of the one showCurrent has just set.
            static_cast<BQPhotoShowView&>(*self).updatePhotoLayout();
            self->layoutIfNeeded();
        },
        nullptr);
}

void BQPhotoShowView::beforeSelectPhoto()
{
    const auto count = static_cast<int64_t>(_photosArray.size());
    if (count < 2) {
        _currentPhotoMark = 0;
    } else {
        // Wraps round at the front: with three photos, index 0 goes to 2 and index 2 to 1.
        _currentPhotoMark = _currentPhotoMark == 0 ? count - 1 : _currentPhotoMark - 1;
    }
    showCurrent();
    relayoutAnimated();
}

void BQPhotoShowView::nextSelectedPhoto()
{
    const auto count = static_cast<int64_t>(_photosArray.size());
    // Wraps round at the end: with three photos, index 2 goes to 0. The first test also covers the
    // empty list, where there is no last index.
    if (count < 2 || _currentPhotoMark >= count - 1) {
        _currentPhotoMark = 0;
    } else {
        ++_currentPhotoMark;
    }
    showCurrent();
    relayoutAnimated();
}

void BQPhotoShowView::cancelImage()
{
    // Once closing has begun, the list is about to go to the block, so further taps on delete must
    // not change it.
    if (_closing) {
        return;
    }
    if (_photosArray.size() >= 2) {
        // The index lies within the list here, since stepping and deleting keep it there. The
        // following photo slides into the gap: deleting index 1 of three shows the former third.
        _photosArray.erase(_photosArray.begin() + _currentPhotoMark);
        // After deleting the last of several the index steps back: index 2 of three becomes 1 of
        // two.
        if (_currentPhotoMark >= static_cast<int64_t>(_photosArray.size())) {
            _currentPhotoMark = static_cast<int64_t>(_photosArray.size()) - 1;
        }
        showCurrent();
    } else {
        // The list is emptied before closing, so the block hears that no photos remain.
        // showCurrent is not called, and the deleted photo stays visible while the preview fades.
        _photosArray.clear();
        _currentPhotoMark = 0;
        goBackAction();
    }
    relayoutAnimated();
}

void BQPhotoShowView::goBackAction()
{
    // A second tap during the fade is ignored, so one closing animation runs and the block is
    // heard once.
    if (_closing) {
        return;
    }
    _closing = true;
    auto self = std::static_pointer_cast<BQPhotoShowView>(shared_from_this());
    View::animate(
        kShowSeconds, [self] { self->setAlpha(0); },
        [self](bool) {
            if (self->_photoShowCallback) {
                // Taken out of the member before the call, so the view no longer depends on it
                // while it runs. The list is passed by reference: the block may change it or move
                // it away.
                auto callback = std::move(self->_photoShowCallback);
                callback(self->_photosArray);
            }
            self->removeFromSuperview();
        });
}

} // namespace cv
