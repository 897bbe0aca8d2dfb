// How a label reaches the screen: visiting and drawing (quad commands the
// renderer batches for plain TrueType, bitmap-font and character-map text,
// else a custom command that draws the letters with the label programs), the
// effects, colour and opacity on the quads, and the sprites of system-font
// text.
#include <cfloat>
#include <cmath>

#include "2d/Camera.h"
#include "2d/ColorOpacity.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/Label.h"
#include "base/NumberCast.h"
#include "base/fwMacros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Shaders.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fw {

namespace {

// Maps each channel from 0..255 to 0..1, the form the uniforms take: 51 becomes 0.2.
Color4F toColor4F(const Color4B& color)
{
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. The value must lie in 0..1, since
// converting a float beyond a byte's range is undefined in C++.
uint8_t toByte(float value)
{
    return static_cast<uint8_t>(value * 255.0f);
}

void setVec4(GLProgram* program, int location, const Color4F& color)
{
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    program->setUniformLocationWith4fv(location, values, 1);
}

// The plain label program for vertices the renderer has already moved into
// world space and whose colours it has already multiplied by the text colour
// (the command's tint): projection only, and per fragment only the glyph's
// coverage times the vertex alpha, which is what the plain label program
// computes with the text colour as a uniform. Made on first use and kept in
// the program cache.
GLProgram* batchedLabelProgram(GLProgramCache* cache)
{
    // Keys made once: a lookup per label and frame must not build a string.
    static const std::string kKey = "ShaderLabelNormal_batched";
    GLProgram* program = cache->getGLProgram(kKey);
    if (!program) {
        program = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert,
                                                  shaders::positionTextureA8Color_frag);
        if (program) {
            cache->addGLProgram(program, kKey);
        }
    }
    // Null if the program could not be made. batchedProgramState() then returns null as well, and
    // draw() falls back to the custom command.
    return program;
}

} // namespace

// ---------------------------------------------------------------- drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A label without text is still visited when it has children, because they are drawn from
    // here.
    if (!_visible || (_utf8Text.empty() && _children.empty())) {
        return;
    }
    resolveNormalizedPosition(parentFlags);
    if (_systemFontDirty || _contentDirty) {
        // Done before the flags and the shadow transform are worked out, so that everything below
        // uses the current content.
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow's matrix is the label's own matrix computed with the position moved for a moment.
    // A label at (100, 50) with offset (2, -2) is measured at (102, 48) and then put back. As the
    // offset is added to the position, it counts in the parent's space and the label's own
    // rotation does not turn it.
    if (!_utf8Text.empty() && _shadowEnabled && ((flags & FLAGS_DIRTY_MASK) || _shadowDirty)) {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        // _position is written directly, so the cached matrices have to be marked stale by hand
        // before getNodeToParentTransform() is asked.
        _transformDirty = _inverseDirty = true;
        _shadowTransform = parentTransform * getNodeToParentTransform();
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        // Marked stale a second time, or the matrix just cached with the shadow's offset would be
        // used for the label itself.
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    Camera* camera = Camera::getVisitingCamera();
    // The flag and the mask are bit sets, so one common bit is enough: flag 2 passes mask 3. With
    // no visiting camera the label counts as visible.
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;
    // Children and the text sprite carry camera masks of their own, so the visit goes on for them
    // even when this camera does not see the label.
    if (_children.empty() && !_textSprite && !visibleByCamera) {
        return;
    }

    // Must be matched by popModelView() at the end. A return added between the two would leave the
    // stack one matrix too deep for the nodes visited later.
    _director->pushModelView(_modelViewTransform);

    // Passed to visitChildren() along with the children. The shadow sprite goes first so that the
    // text covers it. visibleByCamera is checked only for letters, as setCameraMask() hands the
    // mask on to the sprites.
    auto drawSelf = [&] {
        if (_textSprite) {
            if (_shadowNode) {
                _shadowNode->visit(renderer, _modelViewTransform, flags);
            }
            _textSprite->visit(renderer, _modelViewTransform, flags);
        } else if (visibleByCamera && !_utf8Text.empty()) {
            draw(renderer, _modelViewTransform, flags);
        }
    };
    visitChildren(renderer, flags, drawSelf);

    _director->popModelView();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // The check for an empty list also covers the access to _batchNodes[0] further down.
    if (_batchNodes.empty() || _lengthOfString < 1 || !renderer) {
        return;
    }
    Camera* visiting = Camera::getVisitingCamera();
    Scene* scene = _director ? _director->getRunningScene() : nullptr;
    Camera* defaultCamera = scene ? scene->getDefaultCamera() : nullptr;
    // The last answer stands while neither the transform nor the default
    // camera's view moved.
    if (visiting != defaultCamera || visiting == nullptr || (flags & FLAGS_TRANSFORM_DIRTY) ||
        visiting->isViewProjectionUpdated()) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }

    // Three routes are tried in turn: plain TrueType text becomes one quad command per atlas page,
    // bitmap-font and character-map text without a shadow becomes a single quad command, and the
    // rest goes through the custom command. A shadow rules out the first two because it needs a
    // second pass with another transform.
    if (GLProgramState* batched = batchedProgramState()) {
        drawBatched(renderer, batched, transform, flags);
    } else if (!_shadowEnabled && (_currentLabelType == LabelKind::BMFONT || _currentLabelType == LabelKind::CHARMAP)) {
        // Letters handed out write their moved quads into the atlas first, so the command is set
        // up from current positions.
        for (auto& entry : _letters) {
            entry.second->updateTransform();
        }
        TextureAtlas* atlas = _batchNodes[0]->getTextureAtlas();
        _quadCommand.init(_globalZOrder, atlas->getTexture(), getGLProgramState(), _blendFunc, atlas->getQuads(),
                          atlas->getTotalQuads(), transform, flags);
        // Only the plain program places vertices by the projection alone.
        static const std::string kPlainKey = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
        GLProgramCache* programs = GLProgramCache::getInstance();
        if (programs && getGLProgram() == programs->getGLProgram(kPlainKey)) {
            _quadCommand.setTexelAligned(pageTexelAligned(atlas));
        }
        renderer->addCommand(&_quadCommand);
    } else {
        // drawLetters() takes no arguments, so the transform is left in a member for it to read.
        _drawTransform = transform;
        _customCommand.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_customCommand);
    }
}

GLProgramState* Label::batchedProgramState() const
{
    // Each condition excludes something the shared program cannot do: a shadow needs a pass of its
    // own, while outline, glow and distance fields need their own shaders. A null result is not an
    // error; it tells draw() to take another route.
    if (_currentLabelType != LabelKind::TTF || _shadowEnabled || _currLabelEffect != TextEffect::NORMAL ||
        _useDistanceField || !_useA8Shader) {
        return nullptr;
    }
    GLProgramCache* programs = GLProgramCache::getInstance();
    static const std::string kPlainKey = GLProgram::SHADER_NAME_LABEL_NORMAL;
    GLProgram* plain = programs ? programs->getGLProgram(kPlainKey) : nullptr;
    // A program given to the label by its owner is drawn as before.
    if (!plain || getGLProgram() != plain) {
        return nullptr;
    }
    GLProgramStateCache* states = GLProgramStateCache::getInstance();
    GLProgram* program = batchedLabelProgram(programs);
    if (!states || !program) {
        return nullptr;
    }
    // One state for every text colour: the colour travels in the vertices,
    // so labels of different colours share a draw.
    bool created = false;
    // The key is 0 for every label, so all of them get the same state. The created flag is not
    // read, because nothing belonging to one label is stored in that state.
    return states->getKeyedGLProgramState(program, 0, &created);
}

void Label::drawBatched(Renderer* renderer, GLProgramState* state, const Mat4& transform, uint32_t flags)
{
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    // Each page has its own texture and so needs its own command. Page 0 uses _quadCommand and
    // page n uses _pageCommands[n - 1]; with three pages the vector holds two commands.
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        // An empty page is skipped but still counts in the numbering, which is why the vector is
        // filled with a loop below: if page 1 is empty, page 2 has to add two entries.
        if (!atlas || atlas->getTotalQuads() == 0) {
            continue;
        }
        QuadCommand* command = &_quadCommand;
        if (page > 0) {
            while (_pageCommands.size() < page) {
                // Held by pointer because the renderer has already been given the addresses of
                // earlier commands. Commands stored by value would move when the vector grows.
                _pageCommands.push_back(std::make_unique<QuadCommand>());
            }
            command = _pageCommands[page - 1].get();
        }
        command->init(_globalZOrder, atlas->getTexture(), state, _blendFunc, atlas->getQuads(), atlas->getTotalQuads(),
                      transform, flags);
        command->setColorTint(_textColor);
        command->setTexelAligned(pageTexelAligned(atlas));
        renderer->addCommand(command);
    }
}

bool Label::pageTexelAligned(const TextureAtlas* atlas) const
{
    // Letters handed to scripts may have moved their quads since the layout.
    const Texture2D* texture = atlas->getTexture();
    // All conditions must hold, and _letters is shared by the pages, so a single letter handed out
    // turns the alignment off for the whole label.
    return _glyphsOnTexelGrid && _letters.empty() && texture && texture->isLinearFiltered() &&
           !texture->getAlphaTexture();
}

void Label::drawLetters()
{
    GLProgram* program = getGLProgram();
    if (!program) {
        return;
    }
    // Comes before any uniform is set, since OpenGL writes uniforms to the program in use.
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow is drawn before the text so that the text lies on top of it.
    if (_shadowEnabled) {
        // A bold label's shadow is the text drawn again, slightly offset.
        drawShadowPass(_boldEnabled ? _textColorF : _shadowColor4F);
    }
    // Has to follow the shadow pass, which leaves _shadowTransform in the program's built-in
    // uniforms.
    program->setUniformsForBuiltins(_drawTransform);
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    // Only TrueType text takes its colours from uniforms; the other kinds carry them in the quads.
    if (_currentLabelType == LabelKind::TTF) {
        switch (_currLabelEffect) {
        case TextEffect::OUTLINE:
            // With effect type 1 the outlines of all pages are drawn first, then type 0 is set and
            // the loop at the end draws the letters. Finishing one page at a time would let the
            // outline of a later page cover letters of an earlier one.
            program->setUniformLocationWith1i(_uniformEffectType, 1);
            setVec4(program, _uniformEffectColor, _effectColorF);
            for (SpriteBatchNode* batchNode : _batchNodes) {
                batchNode->getTextureAtlas()->drawQuads();
            }
            program->setUniformLocationWith1i(_uniformEffectType, 0);
            setVec4(program, _uniformTextColor, _textColorF);
            break;
        case TextEffect::GLOW:
            // Glow needs no extra draw: the program gets both colours and the loop at the end
            // draws the quads once.
            setVec4(program, _uniformEffectColor, _effectColorF);
            setVec4(program, _uniformTextColor, _textColorF);
            break;
        default:
            setVec4(program, _uniformTextColor, _textColorF);
            break;
        }
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->getTextureAtlas()->drawQuads();
    }
}

void Label::drawShadowPass(const Color4F& color)
{
    GLProgram* program = getGLProgram();
    // For TrueType text the shadow is the same quads drawn with other uniforms. The colour goes
    // where the current effect reads it: an outlined label uses effect type 2 with the effect
    // colour, and a glowing one gets the shadow's colour as both text and effect colour.
    if (_currentLabelType == LabelKind::TTF) {
        if (_currLabelEffect == TextEffect::OUTLINE) {
            program->setUniformLocationWith1i(_uniformEffectType, 2);
            setVec4(program, _uniformEffectColor, color);
        } else {
            setVec4(program, _uniformTextColor, color);
            if (_currLabelEffect == TextEffect::GLOW) {
                setVec4(program, _uniformEffectColor, color);
            }
        }
        program->setUniformsForBuiltins(_shadowTransform);
        for (auto& entry : _letters) {
            entry.second->updateTransform();
        }
        for (SpriteBatchNode* batchNode : _batchNodes) {
            batchNode->getTextureAtlas()->drawQuads();
        }
        return;
    }
    // The quads themselves take the shadow's colour for the pass.
    const Color3B oldColor = _realColor;
    // The displayed opacity is swapped before setColor(), here and when restoring, because
    // updateColor() reads it when it paints the quads. A shadow alpha of 0.5 becomes 127.
    const uint8_t oldOpacity = _displayedOpacity;
    _displayedOpacity = toByte(color.a);
    setColor(Color3B(color));
    program->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->getTextureAtlas()->drawQuads();
    }
    // Both values are put back before returning, since drawLetters() goes on to draw the text from
    // these same quads.
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

// Picks the program from the effect, the distance-field and A8 flags and the shadow. It has to run
// again after one of these changes, as uniform locations belong to one program and are looked up
// anew here. If no state is found, for example for glow without a distance field, the label keeps
// the program it has.
void Label::chooseShaderProgram()
{
    GLProgramState* state = nullptr;
    Texture2D* firstPage = _fontAtlas ? _fontAtlas->pageTexture(0) : nullptr;
    switch (_currLabelEffect) {
    case TextEffect::OUTLINE:
        state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_OUTLINE);
        if (state) {
            _uniformEffectColor = state->getGLProgram()->getUniformLocation("u_effectColor");
            _uniformEffectType = state->getGLProgram()->getUniformLocation("u_effectType");
        }
        break;
    case TextEffect::GLOW:
        if (_useDistanceField) {
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
            if (state) {
                _uniformEffectColor = state->getGLProgram()->getUniformLocation("u_effectColor");
            }
        }
        break;
    default:
        if (_useDistanceField) {
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
        } else if (_useA8Shader) {
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_LABEL_NORMAL);
        } else if (_shadowEnabled) {
            // A shadow means two passes over the same vertices with different transforms, so the
            // program must apply the matrix itself. The branch below, without a shadow, uses the
            // variant that leaves the matrix out.
            state =
                GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, firstPage);
        } else {
            state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
                                                                 firstPage);
        }
        break;
    }
    if (state) {
        setGLProgramState(state);
    }
    if (GLProgram* program = getGLProgram()) {
        // Looked up on whichever program is now set, even when no new state was chosen above.
        _uniformTextColor = program->getUniformLocation("u_textColor");
    }
}

// ---------------------------------------------------------------- colour

void Label::updateColor()
{
    // Paints all quads of all pages in one colour, including those of letters handed out. Those
    // letters have to write their own colours again afterwards.
    if (_batchNodes.empty()) {
        return;
    }
    const Color4B color = vertexColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
        }
    }
}

void Label::setTextColor(const Color4B& color)
{
    // System-font text has its colour drawn into the texture, so a new colour needs a new picture.
    // Other text gets by without a rebuild: TrueType letters receive the colour at draw time, as a
    // uniform or as the command's tint.
    if (_currentLabelType == LabelKind::STRING_TEXTURE && _textColor != color) {
        _contentDirty = true;
    }
    _textColor = color;
    _textColorF = toColor4F(color);
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    // Remembers that a blend function was chosen, so that sprites built later take it over.
    // Without the flag they would keep their own.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) {
            _shadowNode->setBlendFunc(blendFunc);
        }
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    // The flag goes into vertexColor(), so the colours already stored in the quads are out of date
    // once it changes.
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
    }
    if (_shadowNode) {
        _shadowNode->updateDisplayedColor(_displayedColor);
    }
    // The underline is not recoloured in place; marking the content makes the next visit() go
    // through updateContent().
    if (_underlineNode) {
        _contentDirty = true;
    }
    // Letters come last because updateColor() paints every quad alike, and each letter's own
    // colour and hidden state must go on top of that.
    for (auto& entry : _letters) {
        entry.second->updateDisplayedColor(_displayedColor);
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) {
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
        }
    }
    // After the label's own quads for the same reason as in updateDisplayedColor(): a hidden
    // letter has to put its opacity back to 0.
    for (auto& entry : _letters) {
        entry.second->updateDisplayedOpacity(_displayedOpacity);
    }
}

// The text and shadow sprites are visited by the label itself and not as entries of _children, so
// each such setting is forwarded to them by hand. The camera mask below works the same way.
void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode) {
            _shadowNode->setGlobalZOrder(globalZOrder);
        }
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) {
        _textSprite->setCameraMask(mask, applyChildren);
    }
    if (_shadowNode) {
        _shadowNode->setCameraMask(mask, applyChildren);
    }
}

// ---------------------------------------------------------------- effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // The shadow sprite is built at once only if the text sprite is current. With a rebuild
    // pending, it would be made from a sprite about to be replaced.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = makeFontDefinition();
        if (_shadowNode) {
            // The colour is part of the shadow's picture, so a new colour needs a new sprite,
            // while a new offset only moves the old one. _shadowColor4F still holds the previous
            // colour here.
            if (toColor4F(shadowColor) != _shadowColor4F) {
                FW_SAFE_RELEASE_NULL(_shadowNode);
                buildSystemFontShadow(definition);
            } else {
                _shadowNode->setPosition(offset.width, offset.height);
            }
        } else {
            buildSystemFontShadow(definition);
        }
    }
    // Stored only now because the comparison above needs the old value.
    _shadowColor4F = toColor4F(shadowColor);

    // Bitmap-font and character-map text may be using the program without a matrix. With a shadow
    // it is drawn twice at different places, so it changes to the one that applies the transform.
    if (_currentLabelType == LabelKind::BMFONT || _currentLabelType == LabelKind::CHARMAP) {
        Texture2D* firstPage = _fontAtlas ? _fontAtlas->pageTexture(0) : nullptr;
        GLProgramState* state =
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, firstPage);
        if (state) {
            setGLProgramState(state);
        }
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A size of 0 or less does nothing unless the label already has an outline.
    if (outlineSize <= 0 && _currLabelEffect != TextEffect::OUTLINE) {
        return;
    }
    if (_currentLabelType == LabelKind::TTF) {
        _effectColorF = toColor4F(outlineColor);
        // For TrueType text the outline size is part of the font configuration, so a new size goes
        // through setTTFConfig(). If the configured size is 2 and 2 is asked for again, only the
        // colour changes.
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != toColor4F(outlineColor) || static_cast<float>(outlineSize) != _outlineSize) {
        // Other text has no font configuration to change, so the effect is recorded here and the
        // content marked for a rebuild. Repeating the same colour and size costs nothing.
        _effectColorF = toColor4F(outlineColor);
        _currLabelEffect = TextEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelKind::TTF) {
        return;
    }
    // chooseShaderProgram() has a glow program only for distance-field glyphs, so the font is
    // switched to them first, with its outline size set to 0.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    // Must be set before chooseShaderProgram(), which selects by this value.
    _currLabelEffect = TextEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    chooseShaderProgram();
}

void Label::enableItalics()
{
    // Slants the whole node by 12 degrees through its ordinary skew, replacing one set by the
    // caller. Turning italics off sets the skew to 0.
    setRotationSkewX(12.0f);
}

void Label::enableBold()
{
    // Bold letters are the text drawn twice, 0.9 units apart, with 1 unit of extra kerning to make
    // room. The white given here does not show on them, because drawLetters() uses the text colour
    // for a bold label. The check stops a second call from adding kerning that disableEffect()
    // would take away only once.
    if (!_boldEnabled) {
        enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0.0f), 0);
        setAdditionalKerning(_additionalKerning + 1.0f);
        _boldEnabled = true;
    }
}

void Label::disableEffect()
{
    disableEffect(TextEffect::ALL);
}

void Label::disableEffect(TextEffect effect)
{
    switch (effect) {
    case TextEffect::NORMAL:
        break;
    case TextEffect::OUTLINE:
        if (_currLabelEffect == TextEffect::OUTLINE) {
            if (_currentLabelType == LabelKind::TTF) {
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = TextEffect::NORMAL;
            _contentDirty = true;
        }
        break;
    case TextEffect::SHADOW:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            FW_SAFE_RELEASE_NULL(_shadowNode);
            // The shadow was one of the inputs to the choice of program, so the choice is made
            // again; plain text can then return to the quad commands.
            chooseShaderProgram();
        }
        break;
    case TextEffect::GLOW:
        if (_currLabelEffect == TextEffect::GLOW) {
            _currLabelEffect = TextEffect::NORMAL;
            chooseShaderProgram();
        }
        break;
    case TextEffect::ITALICS:
        setRotationSkewX(0.0f);
        break;
    case TextEffect::BOLD:
        // Only a bold label has the extra kerning and shadow to take away.
        if (_boldEnabled) {
            _boldEnabled = false;
            _additionalKerning -= 1.0f;
            disableEffect(TextEffect::SHADOW);
        }
        break;
    case TextEffect::UNDERLINE:
        removeUnderline();
        break;
    case TextEffect::STRIKETHROUGH:
        _strikethroughEnabled = false;
        disableEffect(TextEffect::UNDERLINE);
        break;
    case TextEffect::ALL:
        // Runs each effect through its own case, which checks whether there is anything to undo.
        // By the time bold is reached the shadow is already gone, so its nested call finds the
        // flag cleared and does nothing.
        for (TextEffect each : {TextEffect::SHADOW, TextEffect::GLOW, TextEffect::OUTLINE, TextEffect::ITALICS,
                                TextEffect::BOLD, TextEffect::UNDERLINE, TextEffect::STRIKETHROUGH}) {
            disableEffect(each);
        }
        break;
    }
}

void Label::applyFontDefinition(const FontDefinition& textDefinition)
{
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
    const FontStroke& stroke = textDefinition._stroke;
    // The size is cut to a whole number, so a stroke of 2.7 becomes 2. The outline is enabled
    // after the colour and dimensions have been set.
    if (stroke._strokeEnabled && stroke._strokeSize > 0.0f) {
        enableOutline(Color4B(stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b, stroke._strokeAlpha),
                      static_cast<int>(stroke._strokeSize));
    }
    const FontShadow& shadow = textDefinition._shadow;
    if (shadow._shadowEnabled) {
        // The shadow is black, with only its opacity taken from the definition: 0.5 becomes an
        // alpha of 127.
        enableShadow(Color4B(0, 0, 0, toByte(shadow._shadowOpacity)), shadow._shadowOffset,
                     static_cast<int>(shadow._shadowBlur));
    }
}

// ---------------------------------------------------------------- system font

FontDefinition Label::makeFontDefinition() const
{
    FontDefinition definition;
    definition._fontName = _systemFont;
    definition._fontSize = saturatingCast<int>(_systemFontSize);
    definition._alignment = _hAlignment;
    definition._vertAlignment = _vAlignment;
    definition._dimensions = Size(_labelWidth, _labelHeight);
    definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fontAlpha = _textColor.a;
    // The shadow is a sprite of its own made by buildSystemFontShadow(), so the text's picture is
    // described without one.
    definition._shadow._shadowEnabled = false;
    definition._enableWrap = _enableWrap;
    definition._overflow = static_cast<int>(_overflow);
    // Both conditions are needed, since _outlineSize can hold a value while another effect is in
    // force.
    if (_currLabelEffect == TextEffect::OUTLINE && _outlineSize > 0.0f) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor = Color3B(_effectColorF);
        definition._stroke._strokeAlpha = toByte(_effectColorF.a);
    } else {
        definition._stroke._strokeEnabled = false;
    }
    return definition;
}

void Label::buildSystemFontSprite(const FontDefinition& definition)
{
    // Set before anything can fail, so that a later setTextColor() still marks the content even if
    // no picture could be made.
    _currentLabelType = LabelKind::STRING_TEXTURE;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return;
    }
    if (!texture->initWithString(_utf8Text.c_str(), definition)) {
        // Empty text, or nothing the renderer could draw.
        texture->release();
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // Gives up the reference from new; the sprite holds its own for as long as it shows the
    // texture.
    texture->release();
    if (!_textSprite) {
        return;
    }
    // A new sprite starts with its own defaults, so it is given the label's current settings here.
    // Later changes reach it through the setters above.
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    _textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty) {
        _textSprite->setBlendFunc(_blendFunc);
    }
    // The sprite comes autoreleased, and without this reference it would be gone after the frame.
    // The pointer is overwritten above without a release, so an earlier sprite must be let go
    // before this method is called.
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::buildSystemFontShadow(const FontDefinition& definition)
{
    if (!_textSprite) {
        return;
    }
    // A stroke rules out sharing, because its colour would show in the shadow as well.
    if (!definition._stroke._strokeEnabled && definition._fontFillColor == _shadowColor3B &&
        definition._fontAlpha == _shadowOpacity) {
        // A shadow of the text's own colour is the same picture.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        // Otherwise the text is drawn again with fill and stroke both in the shadow's colour,
        // which gives a silhouette as wide as the stroked text.
        FontDefinition shadow = definition;
        shadow._fontFillColor = _shadowColor3B;
        shadow._fontAlpha = _shadowOpacity;
        shadow._stroke._strokeColor = _shadowColor3B;
        shadow._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithString(_utf8Text.c_str(), shadow)) {
            _shadowNode = Sprite::createWithTexture(texture);
        }
        // Reached whether or not the picture could be made, so the reference from new is dropped
        // in both cases.
        FW_SAFE_RELEASE(texture);
    }
    if (!_shadowNode) {
        return;
    }
    if (_blendFuncDirty) {
        _shadowNode->setBlendFunc(_blendFunc);
    }
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Relative to the label's own space, since visit() passes both sprites the label's model-view
    // matrix.
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    // This reference is the one that enableShadow() and disableEffect() release.
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

} // namespace fw
