// What a native text input laid over the game needs of the platform view the
// game is drawn in: to sit on it as a subview, to take the keyboard (typed
// text then goes to the input instead of the engine), and to slide the game
// out of the keyboard's way. The application layer's view fills it in and the
// GL view hands it out (GLView::getNativeViewHost).
#pragma once

namespace fw {

class NativeTextInput;

class NativeViewHost {
public:
    // Device pixels per point.
    virtual float getContentScaleFactor() const = 0;

    // Not owned: an input leaves before it is destroyed.
    virtual void addSubview(NativeTextInput* input) = 0;
    virtual void removeSubview(NativeTextInput* input) = 0;

    // The input became the first responder: the keyboard rises (or, when it
    // is up for another input, that input resigns and the keyboard stays).
    virtual void textInputDidBeginEditing(NativeTextInput* input) = 0;
    // The input resigned: the keyboard falls unless another input takes it.
    virtual void textInputDidEndEditing(NativeTextInput* input) = 0;

    virtual bool isKeyboardShown() const = 0;
    // Slides the game up by distance design units over duration seconds.
    virtual void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) = 0;
    // Replays the last keyboard-will-show notice.
    virtual void doAnimationWhenAnotherEditBeClicked() = 0;

protected:
    ~NativeViewHost() = default;
};

} // namespace fw
