// Running the farrowind program as players run it, headless, from the launch
// tests: a fixture with a scratch folder of its own, the program started in
// it with its output collected in files, and its screenshot read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "ProbesFile.h"
#include "platform/Image.h"

namespace fw::test {

struct Outcome {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& file);
std::vector<std::string> lines(const std::string& text);

// A decoded screenshot with its pixels read as RGB, whatever its channels.
class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& file);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool valid() const { return _image != nullptr; }
    int width() const { return _image->getWidth(); }
    int height() const { return _image->getHeight(); }
    Rgb at(int x, int y) const;

private:
    Image* _image = nullptr;
};

// Skipped where EGL gives no GL context; otherwise the scratch folder `root`
// is made for the test and removed after it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program with the arguments after a writable folder of the
    // test's own, with variables added to its environment.
    Outcome run(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env = {});

    // The same in steps: start, then wait for the end and read the output.
    pid_t start(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env = {});
    // With a bound (in polls of 10 ms), a program still running then is
    // killed and its status is -2.
    Outcome finish(pid_t pid, int maxPolls = -1);

    std::filesystem::path shot() const { return root / "shot.png"; }

    std::filesystem::path root;
};

} // namespace fw::test
