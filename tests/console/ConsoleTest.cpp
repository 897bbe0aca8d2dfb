// The console's listener, line protocol, command table, help and log
// forwarding, over real loopback connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace fw::test {
namespace {

// Checks the console from the client's side, comparing the exact bytes that come back over a
// socket. The fixture starts a listening console and its connect returns a client whose first
// prompt has already been read, so a test sees only the answers to what it sends. The commands
// used here are answered on the listener thread, so no test has to pump the main thread. The
// command table and the text helpers are tested without a listener, and some listening tests stop
// the fixture's console to start it again on another socket.
const std::string kUnknown = "Unknown command. Type 'help' for options\n";

// ---------------------------------------------------------- line reading

struct LineCase {
    const char* name;
    std::string line;
    std::string reply; // everything up to and including the line's prompt
};

class LineTest : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, RepliesThenPrompts)
{
    const LineCase& c = GetParam();
    auto client = connect();
    client->send(c.line);
    // Reads exactly as many bytes as expected, since a reply may hold more than one prompt. The
    // drain that follows then catches anything sent beyond them.
    EXPECT_EQ(client->readBytes(c.reply.size()), c.reply);
    EXPECT_EQ(client->drain(), "") << "nothing after the prompt";
}

// Shared by the "help" and "-h" cases, which must give the same text.
const std::string kDirectorHelp =
    "director commands, type -h or [director help] to list supported directives\n"
    "\tend\t\t\texit this app.\n"
    "\tpause\t\t\tpause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tresume\t\t\tresume all scheduled timers\n"
    "\tstart\t\t\tRestart the animation again, Call this function only if [director stop] was called earlier\n"
    "\tstop\t\t\tStops the animation. Nothing will be drawn.\n";

// Two cases show how leftovers are read. "uploads x" is taken for an upload by its first six
// letters, fails for want of a space, and the rest of the line is then run as a command. The long
// line is cut after 511 bytes: the first part is unknown, and "version" with its trailing spaces,
// which are trimmed, is run as the next line.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"VersionWithBareLineFeed", "version\n", "fw-3.14.1\n> "},
        LineCase{"LeadingSpacesGiveAnEmptyFirstWord", "  version\n", kUnknown + "> "},
        LineCase{"NamesAreCaseSensitive", "FPS\n", kUnknown + "> "}, LineCase{"EmptyLine", "\n", kUnknown + "> "},
        LineCase{"CarriageReturnOnly", "\r\n", kUnknown + "> "},
        LineCase{
            "Allocator", "allocator\n",
            "allocator diagnostics not available. FW_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in fwConfig\n> "},
        LineCase{"DirectorAloneRunsNothing", "director\n", "> "},
        LineCase{"DirectorUnknownWordRunsNothing", "director jump\n", "> "},
        LineCase{"DirectorHelp", "director help\n", kDirectorHelp + "> "},
        LineCase{"DirectorDashH", "director -h\r\n", kDirectorHelp + "> "},
        LineCase{"ResolutionHelpHidesItsEmptySubCommand", "resolution help\n",
                 "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]\n> "},
        LineCase{"DebugMessageState", "debugmsg\n", "Debug message is: off\n> "},
        LineCase{"UploadWithoutSpace", "upload\n", "upload: invalid args! Type 'help' for options\n> "},
        LineCase{"UploadLikeWord", "uploads x\n",
                 "upload: invalid args! Type 'help' for options\n> " + kUnknown + "> "},
        LineCase{"LongLineIsCutAt511Bytes", std::string(511, 'A') + "version" + std::string(81, ' ') + "\n",
                 kUnknown + "> fw-3.14.1\n> "},
        LineCase{"TouchWithOneNumber", "touch tap 1\n", "touch: invalid arguments.\n> "},
        LineCase{"TouchWithAWord", "touch tap 1 x\n", "touch: invalid arguments.\n> "},
        LineCase{"TouchAloneRunsNothing", "touch\n", "> "}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, NewClientGetsThePromptFirst)
{
    // Uses a bare Client because connect would already have taken the prompt that is being tested.
    Client client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.readBytes(2), "> ");
}

TEST_F(ConsoleTest, HelpListsTheFifteenCommandsInNameOrder)
{
    auto client = connect();
    client->send("help\r\n");
    const std::string reply = client->readUntilEndsWith("\n> ");
    ASSERT_EQ(reply.rfind("\nAvailable commands:\n", 0), 0u) << reply;

    // The heading is 21 bytes long with its two line feeds, so the split starts at the first
    // command. The last piece is the prompt, which is checked and then removed.
    std::vector<std::string> lines = Console::splitText(reply.substr(21), '\n');
    ASSERT_EQ(lines.back(), "> ");
    lines.pop_back();
    const std::vector<std::string> names = {"allocator",  "config",  "debugmsg", "director",   "exit",
                                            "fileutils",  "fps",     "help",     "projection", "resolution",
                                            "scenegraph", "texture", "touch",    "upload",     "version"};
    ASSERT_EQ(lines.size(), names.size()) << reply;
    for (size_t i = 0; i < names.size(); ++i) {
        // A name of eight or more letters gets one tab less, which lines the help texts up. With
        // tab stops every 8 columns, "allocator" ends at column 17 and "fps" at 11, and both help
        // texts start at column 32.
        const std::string tabs = names[i].size() >= 8 ? "\t\t" : "\t\t\t";
        EXPECT_EQ(lines[i].rfind("\t" + names[i] + tabs, 0), 0u) << lines[i];
        // Makes sure that there are no more tabs than expected, as the prefix check alone would
        // let an extra one pass.
        EXPECT_NE(lines[i][1 + names[i].size() + tabs.size()], '\t') << lines[i];
    }
    EXPECT_EQ(lines[0], "\tallocator\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]");
    EXPECT_EQ(lines[11], "\ttexture\t\t\tFlush or print the TextureCache info. Args: [-h | help | flush | ] ");
    EXPECT_EQ(lines[14], "\tversion\t\t\tprint version string ");
}

TEST_F(ConsoleTest, SubCommandGetsTheWholeTrimmedArgumentText)
{
    std::vector<std::string> calls;
    Console::Command probe("probe", "a probe", [&](int, const std::string& args) { calls.push_back("own:" + args); });
    probe.addSubCommand(
        Console::Command("on", "", [&](int, const std::string& args) { calls.push_back("on:" + args); }));
    console->addCommand(probe);

    auto client = connect();
    client->send("probe on\r\n");
    // The prompt is sent after the handler has returned, so reading it before going on means that
    // the call has been recorded.
    client->readUntilEndsWith("> ");
    client->send("probe  on\n"); // an empty first word: no sub-command by it
    client->readUntilEndsWith("> ");
    client->send("probe on x  y\n");
    client->readUntilEndsWith("> ");
    client->send("probe\n");
    client->readUntilEndsWith("> ");
    // A sub-command is found by the first word but is given the whole argument text, its own name
    // included. Spaces inside are kept, as in "on x  y". A doubled space after the command makes
    // the first word empty, so the command's own handler gets " on".
    EXPECT_EQ(calls, (std::vector<std::string>{"on:on", "own: on", "on:on x  y", "own:"}));
}

TEST_F(ConsoleTest, HandlerMayChangeTheTableWhileItRuns)
{
    int runs = 0;
    console->addCommand(Console::Command("once", "", [&](int fd, const std::string&) {
        ++runs;
        // Removes the very entry the console is calling, so the call must not depend on that entry
        // staying in the table. The reply and the prompt still have to arrive.
        console->delCommand("once");
        Console::printToClient(fd, "ran\n");
    }));
    auto client = connect();
    client->send("once\n");
    EXPECT_EQ(client->readUntilEndsWith("> "), "ran\n> ");
    client->send("once\n");
    EXPECT_EQ(client->readUntilEndsWith("> "), kUnknown + "> ");
    EXPECT_EQ(runs, 1);
}

TEST(ConsoleTableTest, AddReplaceAndRemove)
{
    Console* console = new Console();
    ASSERT_NE(console->getCommand("version"), nullptr);

    Console::Command fps("fps", "replaced");
    console->addCommand(fps);
    EXPECT_EQ(console->getCommand("fps")->getHelp(), "replaced");
    EXPECT_EQ(console->getSubCommand("fps", "on"), nullptr) << "replaced whole, sub-commands included";

    // Adding to a command that does not exist is ignored and must not create it.
    console->addSubCommand("nothing", Console::Command("x", "y"));
    EXPECT_EQ(console->getCommand("nothing"), nullptr);
    console->addSubCommand("fps", Console::Command("x", "y"));
    ASSERT_NE(console->getSubCommand("fps", "x"), nullptr);
    console->delSubCommand("fps", "x");
    EXPECT_EQ(console->getSubCommand("fps", "x"), nullptr);
    console->delCommand("fps");
    EXPECT_EQ(console->getCommand("fps"), nullptr);
    console->release();
}

// A separator ends a piece, so one at the end adds no empty piece while one at the front or a
// doubled one does. That makes "a " one word, " a" two and " " a single empty one, and empty text
// gives no words at all.
TEST(ConsoleTextTest, SplitText)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(Console::splitText("", ' '), Words{});
    EXPECT_EQ(Console::splitText("a b", ' '), (Words{"a", "b"}));
    EXPECT_EQ(Console::splitText("a  b", ' '), (Words{"a", "", "b"}));
    EXPECT_EQ(Console::splitText("a ", ' '), (Words{"a"}));
    EXPECT_EQ(Console::splitText(" a", ' '), (Words{"", "a"}));
    EXPECT_EQ(Console::splitText(" ", ' '), (Words{""}));
}

TEST(ConsoleTextTest, TrimAndFloatText)
{
    // Blanks are taken from both ends only, including vertical tab and form feed. The space
    // between a and b stays.
    std::string text = " \t\r\n\v\fa b\r\n";
    EXPECT_EQ(Console::trimText(text), "a b");
    std::string blank = " \r\n";
    EXPECT_EQ(Console::trimText(blank), "");

    for (const char* yes : {"1", "-2.5", "1e5", ".5"}) {
        EXPECT_TRUE(Console::isFloatText(yes)) << yes;
    }
    // The whole text has to be the number, so a blank on either side is refused, as is 1e999,
    // which is out of range.
    for (const char* no : {"", " 1", "1 ", "1x", "x", "1e999", "--1"}) {
        EXPECT_FALSE(Console::isFloatText(no)) << no;
    }
}

TEST(ConsoleTextTest, PromptIsNeverSentAsText)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Text that is exactly the prompt is dropped and counts as 0 bytes sent. Only writePrompt puts
    // those two bytes on the wire, so the client receives them once here.
    EXPECT_EQ(Console::sendToClient(pair[0], "> ", 2), 0);
    const std::string big(1300, 'x');
    EXPECT_EQ(Console::sendToClient(pair[0], big.data(), big.size()), 1300);
    Console::writePrompt(pair[0]);
    // 1300 bytes of text and 2 of prompt. A stream socket may hand them over in several parts, so
    // the loop adds up what each recv returns.
    std::string received(1302, '\0');
    size_t got = 0;
    while (got < received.size()) {
        const ssize_t n = recv(pair[1], &received[got], received.size() - got, 0);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(received, big + "> ");
    close(pair[0]);
    close(pair[1]);
}

// ------------------------------------------------------------ forwarding

TEST_F(ConsoleTest, ForwardsEveryLogLineToAllClientsWhileOn)
{
    auto first = connect();
    auto second = connect();
    first->send("debugmsg on\n");
    first->readUntilEndsWith("> ");
    ASSERT_TRUE(console->isForwarding());

    {
        LogCapture quiet;
        fw::log("forwarded %d", 1);
        fw::log("forwarded %d", 2);
    }
    EXPECT_EQ(first->readUntilEndsWith("forwarded 2\n"), "forwarded 1\nforwarded 2\n");
    // The second client never asked for forwarding. The switch belongs to the console, not to the
    // connection that sent the command.
    EXPECT_EQ(second->readUntilEndsWith("forwarded 2\n"), "forwarded 1\nforwarded 2\n");

    first->send("debugmsg on extra\n");
    first->readUntilEndsWith("> ");
    EXPECT_FALSE(console->isForwarding()) << "the argument text is not exactly \"on\"";
    {
        LogCapture quiet;
        fw::log("not forwarded");
    }
    EXPECT_EQ(second->drain(), "");
}

TEST_F(ConsoleTest, ClientThatLeftDoesNotStopForwardingToOthers)
{
    auto leaving = connect();
    auto staying = connect();
    staying->send("debugmsg on\n");
    staying->readUntilEndsWith("> ");
    leaving->close();
    LogCapture quiet;
    // The first write to a connection whose other end has closed can still succeed, and the error
    // comes on a later one. Many lines make sure that the console meets that error and goes on
    // serving the other client.
    for (int i = 0; i < 50; ++i) {
        fw::log("line %d", i);
    }
    EXPECT_NE(staying->readUntilEndsWith("line 49\n").find("line 0\n"), std::string::npos);
}

// ------------------------------------------------------------- listening

TEST_F(ConsoleTest, ListensOnLoopbackUnlessToldOtherwise)
{
    // The fixture's console is already listening and would refuse a second listen.
    console->stop();
    LogCapture capture;
    // Port 0 lets the system choose a free port, which the test then has to read from the logged
    // start line.
    ASSERT_TRUE(console->listenOnTCP(0));
    std::string address;
    EXPECT_GT(portFromStartLine(LogCapture::lines(), &address), 0);
    EXPECT_EQ(address, "127.0.0.1");
}

TEST_F(ConsoleTest, BindAddressMustParse)
{
    console->stop();
    // An address that cannot be parsed must fail before anything runs, and must leave the console
    // fit to listen again with a proper one.
    console->setBindAddress("not an address");
    EXPECT_FALSE(console->listenOnTCP(0));
    EXPECT_FALSE(console->isRunning());

    console->setBindAddress("127.0.0.1");
    LogCapture capture;
    ASSERT_TRUE(console->listenOnTCP(0));
    const int explicitPort = portFromStartLine(LogCapture::lines());
    Client client(explicitPort);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.readBytes(2), "> ");
}

TEST_F(ConsoleTest, SecondListenIsRefusedAndStopAllowsAnother)
{
    {
        LogCapture capture;
        EXPECT_FALSE(console->listenOnTCP(0));
        const std::vector<std::string> lines = LogCapture::lines();
        ASSERT_FALSE(lines.empty());
        // The refusal leaves the first listener in place, which is why the connect that follows
        // still succeeds.
        EXPECT_EQ(lines.back(), "Console already started. 'stop' it before calling 'listen' again");
    }
    auto client = connect();
    console->stop();
    EXPECT_FALSE(console->isRunning());
    EXPECT_EQ(client->readUntilClosed(), "");
    EXPECT_TRUE(client->closedByPeer()) << "stop closes every client";

    LogCapture capture;
    ASSERT_TRUE(console->listenOnTCP(0));
    // The new listener has a new port, and connect uses this field to find it.
    port = portFromStartLine(LogCapture::lines());
    auto again = connect();
    again->send("version\n");
    EXPECT_EQ(again->readUntilEndsWith("> "), "fw-3.14.1\n> ");
}

TEST_F(ConsoleTest, StopEndsAListenerWaitingForTheRestOfALine)
{
    auto client = connect();
    client->send("vers"); // the listener now waits for the line feed
    client->drain(3);
    // stop waits for the listener thread to end, so it would hang if the unfinished line kept that
    // thread reading. Calling it from another thread lets the test record a failure after ten
    // seconds.
    auto stopped = std::async(std::launch::async, [this] { console->stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(console->isRunning());
}

TEST_F(ConsoleTest, HandlerMayStopTheConsole)
{
    // The handler runs on the listener thread, which cannot join itself, so this stop can only
    // tell it to finish. The join is left to the later call from the test's thread.
    console->addCommand(Console::Command("halt", "", [this](int, const std::string&) { console->stop(); }));
    auto client = connect();
    client->send("halt\n");
    client->readUntilClosed();
    EXPECT_TRUE(client->closedByPeer());
    console->stop(); // joins the listener that ended itself
    EXPECT_FALSE(console->isRunning());
}

TEST_F(ConsoleTest, ExitClosesTheConnectionWithoutAPrompt)
{
    auto leaving = connect();
    auto staying = connect();
    leaving->send("exit\n");
    // Nothing at all may come before the close, not even the prompt that follows other commands.
    EXPECT_EQ(leaving->readUntilClosed(), "");
    EXPECT_TRUE(leaving->closedByPeer());

    staying->send("version\n");
    EXPECT_EQ(staying->readUntilEndsWith("> "), "fw-3.14.1\n> ");
}

TEST_F(ConsoleTest, AHalfSentLineHoldsUpNoOtherClient)
{
    auto slow = connect();
    auto other = connect();
    // The console has to keep the unfinished text for each client apart. "he" waits while the
    // other client is answered, and "lp" then completes it to "help".
    slow->send("he");
    slow->drain(3);
    other->send("version\n");
    EXPECT_EQ(other->readUntilEndsWith("> "), "fw-3.14.1\n> ");

    // The slow client's line goes on where it stopped.
    slow->send("lp\n");
    EXPECT_EQ(slow->readUntilEndsWith("\n> ").rfind("\nAvailable commands:\n", 0), 0u);
}

TEST_F(ConsoleTest, LinesCanArriveOneByteAtATime)
{
    auto client = connect();
    const std::string lines = "uploads x\nversion\n";
    for (char c : lines) {
        client->send(std::string(1, c));
        // poll ignores a negative descriptor, so this is just a wait of 2 ms. It makes the bytes
        // likely to arrive in separate reads, and the replies must be the same as for lines sent
        // whole.
        pollfd none{-1, 0, 0};
        ::poll(&none, 1, 2);
    }
    EXPECT_EQ(client->readUntilEndsWith("fw-3.14.1\n> "),
              "upload: invalid args! Type 'help' for options\n> " + kUnknown + "> fw-3.14.1\n> ");
}

// A listening descriptor that reads as ready but gives no client (a pipe
// here; descriptors running out do the same to a socket) must not make the
// listener spin: it tries again after a pause, and keeps its pace of one
// pass per 16 ms meanwhile.
TEST(ConsoleAcceptTest, AFailingAcceptIsRetriedAfterAPause)
{
    LogCapture capture;
    Console* console = new Console();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The byte is never read, so the pipe stays ready for reading while accept on it keeps
    // failing, as a pipe is not a socket.
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(console->listenOnFileDescriptor(pipeEnds[0])); // the console closes it when it stops
    // Thirty waits of 10 ms give the listener about 300 ms in which to spin if it were going to.
    for (int i = 0; i < 30; ++i) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 1, 10);
    }
    console->stop();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ::close(pipeEnds[1]);
    // Allows two passes for each 16 ms and four to spare. For 300 ms that is 4 + 2 * 18 = 40, far
    // below what a loop without a pause would reach. The bound grows with the measured time, so a
    // slow machine does not fail the test.
    const uint64_t allowed = 4 + 2 * static_cast<uint64_t>(elapsed / 16);
    EXPECT_LE(console->getListenerPasses(), allowed) << "in " << elapsed << " ms";
    const std::vector<std::string> lines = LogCapture::lines();
    const auto refusals = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Console: cannot accept a client", 0) == 0;
    });
    EXPECT_EQ(refusals, 1) << "said once, not once per try";
    console->release();
}

TEST_F(ConsoleTest, HalfClosedClientIsDroppedAndClosed)
{
    // A client that stops sending reads as ready forever; the console must
    // notice the end of its stream and close it instead of spinning on it.
    auto client = connect();
    // Ends only the sending direction. The client can still read, so it is able to see the console
    // close the connection.
    client->shutdownWrite();
    EXPECT_EQ(client->readUntilClosed(), "");
    EXPECT_TRUE(client->closedByPeer());
}

TEST_F(ConsoleTest, ClientLeavingMidLineIsDropped)
{
    auto client = connect();
    // Without its line feed the text must be thrown away with the connection. The next client's
    // "version" then has to be read on its own, not joined to the leftover.
    client->send("versio");
    client->shutdownWrite();
    EXPECT_EQ(client->readUntilClosed(), "") << "an unfinished line is not run";
    auto other = connect();
    other->send("version\n");
    EXPECT_EQ(other->readUntilEndsWith("> "), "fw-3.14.1\n> ");
}

TEST_F(ConsoleTest, ListenOnFileDescriptorServesAGivenSocket)
{
    console->stop();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays zero from the initialiser, so bind picks a free one and getsockname has to
    // fetch it afterwards.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The socket has to be listening before it is handed over, since the console is given a
    // descriptor on which it can accept clients.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_TRUE(console->listenOnFileDescriptor(fd)); // the console closes it when it stops
    // The address holds the port in network byte order, so it is converted before connect uses it.
    port = ntohs(address.sin_port);
    auto client = connect();
    client->send("version\n");
    EXPECT_EQ(client->readUntilEndsWith("> "), "fw-3.14.1\n> ");
}

} // namespace
} // namespace fw::test
