// A control showing a title and pictures that can differ by state (normal,
// highlighted, disabled, selected): a background picture stretched over it
// and a picture inside it, placed by edge insets.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/Control.h"
#include "plat/ui/Image.h"
#include "plat/ui/Label.h"

namespace plat::ui {

enum class ButtonType { Custom, System };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }
    ButtonType buttonType() const { return _type; }

    // Per state; an absent value removes the state's own one. The current
    // value is the state's own, else the selected state's when selected,
    // else the normal state's.
    void setTitle(std::optional<std::string> title, unsigned state);
    const std::string* title(unsigned state) const;
    std::string currentTitle() const;
    // A title with styled runs for the state (the plain title of the state
    // becomes its text); an absent value removes both. Its parts that no run
    // colours are black: the title colours are the plain titles'.
    void setAttributedTitle(std::optional<std::string> title, std::vector<TextRun> runs, unsigned state);
    // The runs that go with the current title, if it was set styled.
    const std::vector<TextRun>* currentTitleRuns() const;
    void setTitleColor(std::optional<Color> color, unsigned state);
    Color currentTitleColor() const;
    void setBackgroundImage(std::optional<Image> image, unsigned state);
    const Image* backgroundImage(unsigned state) const;
    const Image* currentBackgroundImage() const;
    void setImage(std::optional<Image> image, unsigned state);
    const Image* image(unsigned state) const;
    const Image* currentImage() const;

    // The title's font and alignment; its text follows the state.
    Label& titleLabel() { return *_titleLabel; }
    const Label& titleLabel() const { return *_titleLabel; }

    const EdgeInsets& imageEdgeInsets() const { return _imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets) { _imageInsets = insets; }
    const EdgeInsets& titleEdgeInsets() const { return _titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets) { _titleInsets = insets; }
    const EdgeInsets& contentEdgeInsets() const { return _contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);

    // Where the picture is drawn in the bounds: its size, centred in what
    // the content and image insets leave.
    Rect imageRect() const;

    Size intrinsicContentSize() const override;
    std::vector<std::string> texts() const override;

protected:
    void stateChanged() override;

private:
    template <class T>
    const T* lookup(const std::map<unsigned, T>& values) const;

    ButtonType _type;
    std::map<unsigned, std::string> _titles;
    std::map<unsigned, std::vector<TextRun>> _titleRuns;
    std::map<unsigned, Color> _titleColors;
    std::map<unsigned, Image> _backgrounds;
    std::map<unsigned, Image> _images;
    std::shared_ptr<Label> _titleLabel;
    EdgeInsets _imageInsets;
    EdgeInsets _titleInsets;
    EdgeInsets _contentInsets;
};

} // namespace plat::ui
