/*
 * Starts the program as a child process with its output sent to files in a scratch folder, waits
 * for its end and hands back its status and both texts. SetUp makes the folder that start() writes
 * to and finish() reads from, so neither works without it. run() joins the two steps; a test that
 * must act while the program runs calls them itself. Each start truncates the same two files, so
 * one run has to be finished before the next begins.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "AppTestSupport.h"

extern char** environ;

namespace fw::test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text, not an error.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and "a\n\n" gives "a" and an empty
// one.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

Screenshot::Screenshot(const fs::path& file)
{
    _image = new (std::nothrow) Image();
    if (_image && !_image->initWithImageFile(file.string())) {
        _image->release();
        _image = nullptr;
    }
}

Screenshot::~Screenshot()
{
    if (_image) {
        _image->release();
    }
}

// Needs valid() and a point inside the picture. The bytes per pixel follow from the data's length:
// 2457600 bytes at 960x640 make 4, and the fourth is passed over.
Rgb Screenshot::at(int x, int y) const
{
    const ssize_t channels = _image->getDataLen() / (static_cast<ssize_t>(width()) * height());
    const unsigned char* p = _image->getData() + (static_cast<ssize_t>(y) * width() + x) * channels;
    return {p[0], p[1], p[2]};
}

void ProgramTest::SetUp()
{
    std::string why;
    if (!glAvailable(&why)) {
        GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
    }
    // Set in this process, from where start() copies it to the program.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    char pattern[] = "/tmp/fw-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
}

void ProgramTest::TearDown()
{
    // Empty when SetUp skipped the test, as TearDown runs even then.
    if (!root.empty()) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

Outcome ProgramTest::run(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env)
{
    const pid_t pid = start(std::move(args), env);
    return pid > 0 ? finish(pid) : Outcome{};
}

pid_t ProgramTest::start(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env)
{
    // From here on args must not change, because argv points into its strings.
    args.insert(args.begin(), {FARROWIND_PROGRAM, "--writable", (root / "writable").string()});
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // This process's environment, with the variables given put in place of
    // any of the same name.
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        bool replaced = false;
        for (const auto& given : env) {
            // The = is compared too, so a given A replaces A=1 but leaves AB=1 alone.
            replaced = replaced || variable.compare(0, given.first.size() + 1, given.first + "=") == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    for (const auto& given : env) {
        variables.push_back(given.first + "=" + given.second);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string outFile = (root / "stdout.txt").string();
    const std::string errFile = (root / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << argv[0];
        // run() takes 0 as not started. It must not reach finish(), where waitpid and kill would
        // read it as the whole process group.
        return 0;
    }
    return pid;
}

Outcome ProgramTest::finish(pid_t pid, int maxPolls)
{
    int status = 0;
    bool ended = false;
    // A negative bound skips the polling and leaves the wait to the blocking call below; 200 polls
    // give about 2 seconds.
    for (int polls = 0; maxPolls >= 0 && polls < maxPolls && !ended; ++polls) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) {
            ::usleep(10000);
        }
    }
    const bool timedOut = maxPolls >= 0 && !ended;
    if (timedOut) {
        ::kill(pid, SIGKILL);
    }
    // Also collects a child killed just above, and repeats when a signal interrupts the wait.
    while (!ended && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome outcome;
    outcome.status = timedOut ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = readText(root / "stdout.txt");
    outcome.err = readText(root / "stderr.txt");
    return outcome;
}

} // namespace fw::test
