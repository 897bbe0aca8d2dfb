// The grid transitions, stepped by fixed frames from a red scene to a green
// one: the grids their proxies get for the window's shape, which parts of
// which scene show part-way, the page turn's drawing order, and proxies that
// let go of their scenes at the end or when the transition is dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/actions/Grid.h"
#include "2d/actions/NodeGrid.h"
#include "2d/transitions/TransitionGrid.h"
#include "TransitionsTestSupport.h"

namespace fw::test {
namespace {

// The transitions with their proxies in reach.
template <class T>
class Open : public T {
public:
    // `new Open()` stands in for `T::create`, which would return a plain T whose proxies these
    // accessors could not reach. The result is autoreleased, so whoever wants it to last must
    // retain it.
    static Open* make(float t, Scene* scene)
    {
        auto* transition = new Open();
        EXPECT_TRUE(transition->initWithDuration(t, scene));
        transition->autorelease();
        return transition;
    }
    // The body of a class template's member is compiled only when it is called, so this overload
    // may name a three-argument `initWithDuration` that some T lack. Here `pageTurn` is its one
    // caller.
    static Open* make(float t, Scene* scene, bool backwards)
    {
        auto* transition = new Open();
        EXPECT_TRUE(transition->initWithDuration(t, scene, backwards));
        transition->autorelease();
        return transition;
    }
    // Each only for the kinds that have it.
    NodeGrid* outProxy() const { return this->_outSceneProxy; }
    // `this->` puts off the lookup of the member until the accessor is used for a given T. Without
    // it the name would not be searched for in the dependent base, and the template would not
    // compile.
    NodeGrid* inProxy() const { return this->_inSceneProxy; }
    NodeGrid* gridProxy() const { return this->_gridProxy; }
};

// A transition and the grid nodes it draws through.
struct Made {
    TransitionScene* transition;
    // The order matters where there are two: a page turn lists the incoming scene's proxy first,
    // so `back()` is the outgoing one's. The pointers own nothing; `begin` hands them to `keep`.
    std::vector<NodeGrid*> proxies;
};

using MakeGrid = std::function<Made(float, Scene*)>;

// The proxy is read as soon as `initWithDuration` has returned, before the transition is started,
// so these kinds must have theirs by then.
template <class T>
Made withOutProxy(float t, Scene* scene)
{
    auto* transition = Open<T>::make(t, scene);
    return {transition, {transition->outProxy()}};
}

// The split kinds draw both scenes through a single proxy, one after the other, so there is
// nothing more to list.
Made splitCols(float t, Scene* scene)
{
    auto* transition = Open<TransitionSplitCols>::make(t, scene);
    return {transition, {transition->gridProxy()}};
}

Made splitRows(float t, Scene* scene)
{
    auto* transition = Open<TransitionSplitRows>::make(t, scene);
    return {transition, {transition->gridProxy()}};
}

// The extra flag does not fit `MakeGrid`, so callers wrap this function in a lambda that fixes the
// direction.
Made pageTurn(float t, Scene* scene, bool backwards)
{
    auto* transition = Open<TransitionPageTurn>::make(t, scene, backwards);
    return {transition, {transition->inProxy(), transition->outProxy()}};
}

// The table is built on the first call and returned by reference, so the tests that loop over it
// can bind to its entries without copying the functions.
const std::vector<std::pair<const char*, MakeGrid>>& gridKinds()
{
    static const std::vector<std::pair<const char*, MakeGrid>> all = {
        {"turn off tiles", withOutProxy<TransitionTurnOffTiles>},
        {"fade TR", withOutProxy<TransitionFadeTR>},
        {"fade BL", withOutProxy<TransitionFadeBL>},
        {"fade up", withOutProxy<TransitionFadeUp>},
        {"fade down", withOutProxy<TransitionFadeDown>},
        {"split columns", splitCols},
        {"split rows", splitRows},
        {"page turn", [](float t, Scene* s) { return pageTurn(t, s, false); }},
        {"page turn backwards", [](float t, Scene* s) { return pageTurn(t, s, true); }},
    };
    return all;
}

class GridTransitionTest : public TransitionTest {
protected:
    // Starts the transition and takes the step that begins its effect.
    Made begin(const MakeGrid& make, float duration, RecordingScene* in)
    {
        // The transition and its proxies go through `keep` before the start, because tests go on
        // reading the proxies after the transition has ended or been replaced.
        Made made = make(duration, in);
        keep(made.transition);
        for (NodeGrid* proxy : made.proxies) {
            keep(proxy);
        }
        start(made.transition);
        // This short step begins the effect without moving it on, so the steps a test takes
        // afterwards add up to exact times: `step(0.5)` in a one-second transition lands on its
        // middle.
        step(1.0 / 60);
        return made;
    }
    // Back to the red scene for the next case.
    void handOver(Scene* in)
    {
        // A failed ASSERT returns from this helper alone, not from the test that called it; the
        // scene swap below is then skipped and the caller's loop goes on. The limit stands for 20
        // steps of 0.25 s, or 5 s.
        ASSERT_LT(runUntil(in, 0.25), 20);
        director->replaceScene(outScene);
        frames(1);
    }
    // The window's size in points, on the same 64 x 64 pixels.
    void windowOf(float width, float height)
    {
        // EXACT_FIT stretches each axis on its own, so 960 x 640 points fill the square window
        // without borders and the pixel positions that are read back stay the same.
        view->setDesignResolutionSize(width, height, ResolutionPolicy::EXACT_FIT);
    }

    // The pixels at the middles of the 8 x 8 blocks, row by row.
    std::vector<Pixel> samples()
    {
        // Both loops run 4, 12, ... 60, which gives 8 x 8 = 64 samples, the total that the counts
        // are compared with. Rows start at the bottom: sample 0 is (4, 4), sample 7 is (60, 4) and
        // sample 8 is (4, 12).
        std::vector<Pixel> seen;
        for (int y = 4; y < 64; y += 8) {
            for (int x = 4; x < 64; x += 8) {
                seen.push_back(at(x, y));
            }
        }
        return seen;
    }
    // How many of them show the colour.
    int countOf(const Pixel& colour)
    {
        // The match is exact, so a sample of a mixed colour counts for neither scene. Each call
        // reads the pixels again, so counts that are to be added up must be taken with no step
        // between them.
        int n = 0;
        for (const Pixel& p : samples()) {
            n += p == colour;
        }
        return n;
    }
};

TEST_F(GridTransitionTest, TheGridFollowsTheWindowsShape)
{
    struct Case {
        const char* name;
        MakeGrid make;
        Size window;
        Size grid;
    };
    const MakeGrid turnOff = withOutProxy<TransitionTurnOffTiles>;
    const MakeGrid fadeUp = withOutProxy<TransitionFadeUp>;
    const MakeGrid page = [](float t, Scene* s) { return pageTurn(t, s, false); };
    // Tile grids are 12 high and as wide as the window's shape asks: 12 * 960 / 640 = 18, 12 * 640
    // / 960 = 8, and 12 for a square. The page turn has two sizes, 16 x 12 for landscape and 12 x
    // 16 otherwise, so a square window goes with portrait.
    const Case cases[] = {
        {"turn off tiles, landscape", turnOff, Size(960, 640), Size(18, 12)},
        {"turn off tiles, portrait", turnOff, Size(640, 960), Size(8, 12)},
        {"fade up, landscape", fadeUp, Size(960, 640), Size(18, 12)},
        {"fade up, portrait", fadeUp, Size(640, 960), Size(8, 12)},
        {"fade up, square", fadeUp, Size(64, 64), Size(12, 12)},
        {"page turn, landscape", page, Size(960, 640), Size(16, 12)},
        {"page turn, portrait", page, Size(640, 960), Size(12, 16)},
        {"page turn, square", page, Size(64, 64), Size(12, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window takes its shape before the scene and the transition are made, because the
        // grid's size is worked out from it.
        windowOf(c.window.width, c.window.height);
        RecordingScene* in = greenScene();
        const Made made = begin(c.make, 1.0f, in);
        // For the page turn this is the outgoing scene's proxy, the one that curls when turning
        // forwards; the other kinds have just one.
        const GridBase* grid = made.proxies.back()->getGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getGridSize(), c.grid);
        windowOf(kSide, kSide);
        handOver(in);
    }
}

TEST_F(GridTransitionTest, EveryKindEndsWithItsGridsOffAndNoSceneLeftOnAProxy)
{
    for (const auto& [name, make] : gridKinds()) {
        SCOPED_TRACE(name);
        RecordingScene* in = greenScene();
        const Made made = begin(make, 0.25f, in);
        bool targeted = false;
        for (NodeGrid* proxy : made.proxies) {
            // One proxy with a scene is enough, since a page turn has two and need not use both at
            // once.
            targeted = targeted || proxy->getTarget() != nullptr;
        }
        EXPECT_TRUE(targeted) << "a scene is drawn through a proxy while it runs";
        // A quarter of a second is 15 steps of 1/60, so 40 leaves room for the step or two that
        // the hand-over takes.
        ASSERT_LT(runUntil(in, 1.0 / 60), 40);
        for (NodeGrid* proxy : made.proxies) {
            EXPECT_EQ(proxy->getTarget(), nullptr);
            // An effect may leave its grid on the node as long as the grid is switched off, so
            // either state passes.
            EXPECT_TRUE(proxy->getGrid() == nullptr || !proxy->getGrid()->isActive());
            EXPECT_EQ(proxy->getNumberOfRunningActions(), 0);
        }
        frames(1);
        EXPECT_EQ(at(32, 32), kGreen);
        director->replaceScene(outScene);
        frames(1);
    }
}

TEST_F(GridTransitionTest, TheTileTransitionsUncoverTheIncomingSceneWhereTheirSweepStarts)
{
    struct Case {
        const char* name;
        MakeGrid make;
        // Part-way: where the incoming scene already shows, and where the
        // outgoing one still does.
        Vec2 showsIn;
        // Places are pixels counted from the bottom left, and each pair lies at opposite ends of
        // the sweep. "Fade TR" moves towards the top right, so (4, 4) is uncovered first and (60,
        // 60) last.
        Vec2 showsOut;
    };
    const Case cases[] = {
        {"fade TR", withOutProxy<TransitionFadeTR>, {4, 4}, {60, 60}},
        {"fade BL", withOutProxy<TransitionFadeBL>, {60, 60}, {4, 4}},
        {"fade up", withOutProxy<TransitionFadeUp>, {32, 4}, {32, 60}},
        {"fade down", withOutProxy<TransitionFadeDown>, {32, 60}, {32, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        begin(c.make, 1.0f, in);
        EXPECT_EQ(countOf(kRed), 64) << "all of the outgoing scene at the start";
        step(0.5);
        EXPECT_EQ(at(static_cast<int>(c.showsIn.x), static_cast<int>(c.showsIn.y)), kGreen);
        EXPECT_EQ(at(static_cast<int>(c.showsOut.x), static_cast<int>(c.showsOut.y)), kRed);
        handOver(in);
    }
}

TEST_F(GridTransitionTest, TurningOffTilesTakesTheSameShuffledOrderEveryTime)
{
    std::vector<Pixel> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RecordingScene* in = greenScene();
        begin(withOutProxy<TransitionTurnOffTiles>, 1.0f, in);
        step(0.5);
        const int green = countOf(kGreen);
        EXPECT_GT(green, 16) << "about half the tiles off";
        EXPECT_LT(green, 48);
        // A tile is either drawn whole or gone, so at the middle each sample is purely red or
        // purely green and the two counts make up the 64.
        EXPECT_EQ(green + countOf(kRed), 64);
        const std::vector<Pixel> seen = samples();
        if (run == 0) {
            first = seen;
        } else {
            // Comparing the samples place by place is what pins the order: another shuffle could
            // turn off as many tiles and still pass the counts above.
            EXPECT_EQ(seen, first) << "seed 0 at every start";
        }
        handOver(in);
    }
}

TEST_F(GridTransitionTest, ASplitShowsTheOutgoingSceneThenTheIncomingOneThroughTheOneProxy)
{
    for (const MakeGrid& make : {MakeGrid(splitCols), MakeGrid(splitRows)}) {
        RecordingScene* in = greenScene();
        const Made made = begin(make, 1.0f, in);
        NodeGrid* proxy = made.proxies.front();
        // The cast serves the rows as well, so it relies on `TransitionSplitRows` being derived
        // from `TransitionSplitCols`. The action made below is just looked at, never run.
        auto* transition = static_cast<TransitionSplitCols*>(made.transition);
        auto* eased = dynamic_cast<EaseInOut*>(transition->easeActionWithAction(transition->action()));
        ASSERT_NE(eased, nullptr);
        EXPECT_EQ(eased->getRate(), 3.0f);

        // The two looks fall on either side of the middle, at 0.3 s and at 0.3 + 0.4 = 0.7 s, and
        // the proxy changes its target in between.
        step(0.3);
        EXPECT_EQ(proxy->getTarget(), outScene);
        EXPECT_GT(countOf(kRed), 0);
        EXPECT_GT(countOf(kBlack), 0) << "the gaps the split opens";
        EXPECT_EQ(countOf(kGreen), 0) << "the incoming scene is not drawn beside the proxy";
        step(0.4);
        EXPECT_EQ(proxy->getTarget(), in);
        EXPECT_GT(countOf(kGreen), 0);
        EXPECT_GT(countOf(kBlack), 0);
        EXPECT_EQ(countOf(kRed), 0);
        handOver(in);
    }
}

TEST_F(GridTransitionTest, APageTurnedBackwardsLaysTheIncomingSceneOverTheOutgoingOne)
{
    // Forwards, the outgoing page curls away from the bottom right corner
    // and uncovers the incoming scene. Backwards, the incoming page takes
    // the same shapes in the opposite order, drawn over the outgoing scene:
    // at time 1 - t it covers exactly what the outgoing page covered at t.
    const float moments[] = {0.125f, 0.25f, 0.375f};
    // `forward[i]` holds the samples taken at `moments[i]`; the backward run looks them up by the
    // same index.
    std::vector<std::vector<Pixel>> forward;
    RecordingScene* in = greenScene();
    begin([](float t, Scene* s) { return pageTurn(t, s, false); }, 1.0f, in);
    EXPECT_EQ(countOf(kRed), 64) << "the outgoing page lies flat at the start";
    float now = 0.0f;
    for (float t : moments) {
        // `step` takes a length of time, not a moment, so `now` remembers how far the run has
        // come.
        step(t - now);
        now = t;
        forward.push_back(samples());
    }
    EXPECT_EQ(at(60, 4), kGreen) << "the corner turned first";
    EXPECT_EQ(at(4, 60), kRed) << "the spine's far end last";
    handOver(in);

    in = greenScene();
    begin([](float t, Scene* s) { return pageTurn(t, s, true); }, 1.0f, in);
    EXPECT_EQ(countOf(kRed), 64) << "the incoming page starts out of sight";
    now = 0.0f;
    // Counting down keeps time moving forwards: the looks come at 0.625, 0.75 and 0.875, to be
    // compared with the forward ones at 0.375, 0.25 and 0.125.
    for (int i = 2; i >= 0; --i) {
        const float t = 1.0f - moments[i];
        step(t - now);
        now = t;
        SCOPED_TRACE("at " + std::to_string(t));
        const std::vector<Pixel> backward = samples();
        int covered = 0;
        for (size_t p = 0; p < backward.size(); ++p) {
            // Red in the forward run means that the page lay there. In the backward run the page
            // is the green scene and what it leaves free is red, so the colours swap roles.
            const bool pageThere = forward[i][p] == kRed;
            covered += pageThere;
            EXPECT_EQ(backward[p], pageThere ? kGreen : kRed) << "sample " << p;
        }
        // With no sample covered, or all 64, the comparison would say nothing about the page's
        // shape.
        EXPECT_GT(covered, 0);
        EXPECT_LT(covered, 64) << "part-way";
    }
    handOver(in);
}

TEST_F(GridTransitionTest, ATransitionDroppedHalfWayStopsItsEffectAndLetsGoOfItsScenes)
{
    for (const auto& [name, make] : gridKinds()) {
        SCOPED_TRACE(name);
        RecordingScene* in = greenScene();
        const Made made = begin(make, 1.0f, in);
        step(0.25);
        // This scene is as red as the outgoing one but a different object, so the check at the end
        // goes by its pointer and not by colour.
        RecordingScene* next = keep(recordingScene("next", kRedF));
        director->replaceScene(next);
        ASSERT_LT(runUntil(next, 0.25), 5);
        for (NodeGrid* proxy : made.proxies) {
            EXPECT_EQ(proxy->getTarget(), nullptr);
            EXPECT_EQ(proxy->getNumberOfRunningActions(), 0);
        }
        // The transition never reached its own end, yet events must be switched on again.
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        // Another full second is more than the 0.75 s the transition had left, so a finish still
        // waiting to run would show up by now.
        for (int i = 0; i < 4; ++i) {
            step(0.25);
        }
        EXPECT_EQ(director->getRunningScene(), next) << "no hand-over after all";
        director->replaceScene(outScene);
        frames(1);
    }
}

} // namespace
} // namespace fw::test
