#include "editor-support/atelier/ActionTimeline/Timeline.h"

#include <new>

#include "base/fwCreate.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

Timeline* Timeline::create()
{
    return fw::createAutoreleased<Timeline>();
}

Timeline::~Timeline()
{
    // A frame kept elsewhere (a clone source, a script) must not point here.
    for (Frame* frame : _frames) {
        if (frame->getTimeline() == this) {
            frame->setTimeline(nullptr);
        }
    }
}

void Timeline::gotoFrame(int frameIndex)
{
    if (_frames.empty()) {
        return;
    }
    seekKeyFrame(static_cast<unsigned int>(frameIndex));
    applyFrameIndex(static_cast<unsigned int>(frameIndex));
}

void Timeline::stepToFrame(int frameIndex)
{
    if (_frames.empty()) {
        return;
    }
    _walkTakenOver = false;
    advanceKeyFrame(static_cast<unsigned int>(frameIndex));
    if (_walkTakenOver) {
        _walkTakenOver = false;
        return; // a frame entered on the way moved the timeline elsewhere
    }
    applyFrameIndex(static_cast<unsigned int>(frameIndex));
}

void Timeline::addFrame(Frame* frame)
{
    if (!frame) {
        return;
    }
    _frames.pushBack(frame);
    ++_frameEdits;
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index)
{
    if (!frame) {
        return;
    }
    if (index < 0 || index > _frames.size()) {
        _frames.pushBack(frame);
    } else {
        _frames.insert(index, frame);
    }
    ++_frameEdits;
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame)
{
    if (!frame) {
        return;
    }
    // The timeline does not retain its current key frame: forget it before
    // the frame may go.
    if (frame == _currentKeyFrame) {
        resetKeyFrame();
    }
    frame->retain();
    if (_frames.contains(frame)) {
        _frames.eraseObject(frame);
        ++_frameEdits;
    }
    frame->setTimeline(nullptr);
    frame->release();
}

void Timeline::setNode(fw::Node* node)
{
    _node = node;
    for (Frame* frame : _frames) {
        frame->setNode(node);
    }
}

Timeline* Timeline::clone()
{
    Timeline* timeline = create();
    if (!timeline) {
        return nullptr;
    }
    timeline->_actionTag = _actionTag;
    for (Frame* frame : _frames) {
        timeline->addFrame(frame->clone());
    }
    return timeline;
}

void Timeline::resetKeyFrame()
{
    _currentKeyFrame = nullptr;
    _currentKeyFrameIndex = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Timeline::enter(Frame* from, Frame* to, int frameIndex)
{
    // What the frame does may remove it, or this timeline, from its holder.
    retain();
    from->retain();
    to->retain();
    from->onFrameEnter(to, frameIndex);
    to->release();
    from->release();
    release();
}

void Timeline::applyFrameIndex(unsigned int frameIndex)
{
    if (!_currentKeyFrame) {
        return;
    }
    float percent = 0.0f;
    if (_betweenDuration != 0) {
        percent = static_cast<float>(frameIndex - _currentKeyFrameIndex) / static_cast<float>(_betweenDuration);
    }
    _currentKeyFrame->apply(percent);
}

void Timeline::seekKeyFrame(unsigned int frameIndex)
{
    ++_moves;
    const int n = static_cast<int>(_frames.size());
    const unsigned int old = _currentKeyFrameIndex;
    Frame* from = nullptr;
    Frame* to = nullptr;
    bool force = false;

    Frame* first = _frames.at(0);
    Frame* last = _frames.at(n - 1);
    if (frameIndex < first->getFrameIndex()) {
        from = to = first;
        _fromIndex = _toIndex = 0;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
        force = old >= first->getFrameIndex();
    } else if (frameIndex >= last->getFrameIndex()) {
        from = to = last;
        _fromIndex = n - 1;
        _toIndex = 0;
        _currentKeyFrameIndex = last->getFrameIndex();
        _betweenDuration = 0;
        force = last->isEnterWhenPassed();
    } else {
        int low = 0;
        int high = n - 1;
        int found = -1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const unsigned int midIndex = _frames.at(mid)->getFrameIndex();
            // Frames out of order can put mid on the last position.
            if (midIndex <= frameIndex && mid + 1 < n && frameIndex < _frames.at(mid + 1)->getFrameIndex()) {
                found = mid;
                break;
            }
            if (midIndex > frameIndex) {
                high = mid - 1;
            } else {
                low = mid + 1;
            }
        }
        if (found < 0) {
            return; // frames out of order: no span holds the index
        }
        _fromIndex = found;
        _toIndex = found + 1;
        from = _frames.at(found);
        to = _frames.at(found + 1);
        _currentKeyFrameIndex = from->getFrameIndex();
        _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
        force = found == 0 && old < from->getFrameIndex();
    }

    if (force || from != _currentKeyFrame) {
        _currentKeyFrame = from;
        enter(from, to, static_cast<int>(frameIndex));
    }
}

void Timeline::advanceKeyFrame(unsigned int frameIndex)
{
    const uint64_t spanEnd = static_cast<uint64_t>(_currentKeyFrameIndex) + _betweenDuration;
    if (_currentKeyFrameIndex <= frameIndex && frameIndex < spanEnd) {
        return; // still inside the current span
    }
    const uint64_t moves = ++_moves;
    const int n = static_cast<int>(_frames.size());
    Frame* first = _frames.at(0);
    Frame* last = _frames.at(n - 1);

    if (frameIndex < first->getFrameIndex()) {
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
        _currentKeyFrame = first;
        enter(first, first, static_cast<int>(frameIndex));
        return;
    }

    unsigned int target = frameIndex;
    if (frameIndex >= last->getFrameIndex()) {
        if (_currentKeyFrameIndex >= last->getFrameIndex()) {
            return;
        }
        target = last->getFrameIndex();
    }

    // Walk forward from the end of the last step, wrapping at the end of the
    // list, entering the passed frames that ask for it. One lap reaches every
    // frame: when frames out of order hide the target, the walk gives up and
    // leaves the state as it was.
    const int savedFrom = _fromIndex;
    const int savedTo = _toIndex;
    const unsigned int savedIndex = _currentKeyFrameIndex;
    const uint64_t edits = _frameEdits;
    Frame* from = nullptr;
    Frame* to = nullptr;
    bool found = false;
    for (int walked = 0; walked < n; ++walked) {
        _fromIndex = (_toIndex >= 0 && _toIndex < n) ? _toIndex : 0;
        from = _frames.at(_fromIndex);
        _currentKeyFrameIndex = from->getFrameIndex();
        _toIndex = _fromIndex + 1 < n ? _fromIndex + 1 : 0;
        to = _frames.at(_toIndex);
        if (target == from->getFrameIndex() || (from->getFrameIndex() < target && target < to->getFrameIndex())) {
            found = true;
            break;
        }
        if (from->isEnterWhenPassed()) {
            enter(from, to, static_cast<int>(from->getFrameIndex()));
            if (_moves != moves) {
                _walkTakenOver = true;
                return; // the entered frame moved this timeline itself: that move stands
            }
            if (_frameEdits != edits) {
                // The frame list changed under the walk: find the target afresh.
                if (_frames.empty()) {
                    resetKeyFrame();
                } else {
                    seekKeyFrame(target);
                }
                return;
            }
        }
    }
    if (!found) {
        _fromIndex = savedFrom;
        _toIndex = savedTo;
        _currentKeyFrameIndex = savedIndex;
        return;
    }
    if (_fromIndex == n - 1) {
        to = from;
    }
    // Frames out of order would make the span wrap round to a huge length.
    _betweenDuration = to->getFrameIndex() >= from->getFrameIndex() ? to->getFrameIndex() - from->getFrameIndex() : 0;
    _currentKeyFrame = from;
    enter(from, to, static_cast<int>(target));
}

} // namespace timeline
} // namespace atelier
