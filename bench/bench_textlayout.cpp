// Long unbroken words on the publisher's screens, measured and drawn with the
// fonts the program uses (Pango): the frame that shows a gift name of one
// word of 1 to 16 KB in its pill (a wrapped label 56 points wide), or of
// 16 KB of one-character lines, and the
// two frames that bring the SDK's message box up with a title of one word
// of 16,000 bytes (within the text bound) and of 17 KB (cut to the bound
// with an ellipsis), as a refused sign-in shows the server's message. Each
// iteration shows a text not laid out before (the metrics keep layouts).
// The counters give the slowest frame in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Views/BQAlertView.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/UiDriver.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One word of the length, its first characters the iteration's number.
std::string word(size_t bytes, int iteration)
{
    std::string text = std::to_string(iteration);
    text.resize(std::max(bytes, text.size()), 'a');
    return text;
}

// Lines of one character, after the iteration's number.
std::string shortLines(size_t bytes, int iteration)
{
    std::string text = std::to_string(iteration);
    while (text.size() < bytes) {
        text += "\na";
    }
    text.resize(bytes);
    return text;
}

struct Screen {
    Screen()
    {
        plat::ScreenSettings::setBounds(plat::Size{375, 667});
        plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());
    }
    ~Screen() { plat::ui::TextMetrics::install(nullptr); }

    // Draws a frame as the overlay would at 2 pixels a point; answers its
    // time in milliseconds.
    double frame()
    {
        const auto start = Clock::now();
        renderer.update(&driver.window(), 2.0);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    plat::ui::UiDriver driver;
    plat::ui::ViewRenderer renderer;
};

// One word, or one-character lines when the second argument is 1.
void BM_GiftNameFrame(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(state.range(0));
    const bool lines = state.range(1) != 0;
    Screen screen;
    // The pill's name label: right of its picture, 12-point text, as many
    // lines as the text needs, clipped to the pill.
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(plat::ui::Font::system(12));
    label->setNumberOfLines(0);
    label->setFrame(plat::Rect{{43, 305}, {56, 33}});
    screen.driver.rootView().addSubview(label);
    double slowest = 0;
    int iteration = 0;
    for (auto _ : state) {
        label->setText(lines ? shortLines(bytes, ++iteration) : word(bytes, ++iteration));
        slowest = std::max(slowest, screen.frame());
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_GiftNameFrame)
    ->ArgsProduct({{1 << 10, 2 << 10, 4 << 10, 8 << 10, 16 << 10}, {0}})
    ->Args({16 << 10, 1})
    ->Unit(benchmark::kMillisecond);

void BM_MessageBoxFrames(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(state.range(0));
    Screen screen;
    double slowest = 0;
    int iteration = 0;
    for (auto _ : state) {
        auto alert = cv::BQAlertView::initWithTitle(word(bytes, ++iteration));
        alert->showInView(nullptr);
        // Laid out while it fades in from nothing, then drawn.
        slowest = std::max(slowest, screen.frame());
        screen.driver.advance(cv::BQAlertView::kFadeDuration);
        slowest = std::max(slowest, screen.frame());
        state.PauseTiming();
        alert->removeFromSuperview();
        screen.frame();
        state.ResumeTiming();
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_MessageBoxFrames)->Arg(16000)->Arg(17 << 10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
