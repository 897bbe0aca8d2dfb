/*
 * Checks how HttpAnswer turns raw header lines and body pieces into a status code, a header text
 * and a body, and how copyErrorText fits a message into a fixed buffer. Lines are fed in one at a
 * time, as a transfer would deliver them, and the text is asked for at the end. No network is
 * involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/HttpAnswer.h"
#include "network/HttpClient.h"
#include "network/HttpErrorText.h"

namespace fw::network {
namespace {

std::string collect(const std::vector<std::string>& lines, long code)
{
    HttpAnswer answer;
    for (const std::string& line : lines) {
        answer.addHeaderLine(line.data(), line.size());
    }
    return answer.headerText(code);
}

TEST(HttpAnswer, FieldsFromRawHeaderLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* text;
    };
    const Case cases[] = {
        {"status line only", {"HTTP/1.1 200 OK\r\n", "\r\n"}, "HTTP/1.1 200 OK"},
        {"folded value continues the field",
         {"HTTP/1.1 200 OK\r\n", "X-Long: one\r\n", "\t two\r\n", "\r\n"},
         "HTTP/1.1 200 OK\nX-Long: one two"},
        {"names compared without case, first spelling kept",
         {"HTTP/1.1 200 OK\r\n", "Set-Cookie: a=1\r\n", "SET-COOKIE: b=2\r\n"},
         "HTTP/1.1 200 OK\nSet-Cookie: a=1, b=2"},
        {"a new status line starts over",
         {"HTTP/1.1 301 Moved\r\n", "Location: /x\r\n", "\r\n", "HTTP/2 200 \r\n", "X-Final: yes\r\n"},
         "HTTP/1.1 200 OK\nX-Final: yes"},
        {"lines without a name are skipped",
         {"HTTP/1.1 200 OK\r\n", "garbage\r\n", ": no name\r\n", "Empty:\r\n"},
         "HTTP/1.1 200 OK\nEmpty: "},
    };
    for (const Case& c : cases) {
        // The status line is made from the code passed in, not from the line received: "HTTP/2
        // 200" still comes out as "HTTP/1.1 200 OK".
        EXPECT_EQ(collect(c.lines, 200), c.text) << c.name;
    }
}

TEST(HttpAnswer, AStatusLineDropsTheEarlierAnswersFieldsAndBody)
{
    HttpAnswer answer;
    auto line = [&](const std::string& text) { return answer.addHeaderLine(text.data(), text.size()); };
    auto body = [&](const std::string& text) { answer.addBody(text.data(), text.size()); };

    // A true result marks a status line, the start of a new answer; a field line gives false.
    EXPECT_TRUE(line("HTTP/1.1 302 Found\r\n"));
    EXPECT_FALSE(line("Location: /next\r\n"));
    body("first answer's body");
    EXPECT_TRUE(line("HTTP/1.0 404 Gone Fishing\r\n"));
    EXPECT_FALSE(line("X-Final: yes\r\n"));
    // Two pieces, as a body may arrive in parts; they must be joined, with nothing of the first
    // answer in front.
    body("sec");
    body("ond");

    EXPECT_EQ(answer.getStatusCode(), 404);
    EXPECT_EQ(std::string(answer.getBody().begin(), answer.getBody().end()), "second");
    // Both the version 1.0 and the server's own reason are replaced by the fixed form.
    EXPECT_EQ(answer.headerText(404), "HTTP/1.1 404 Not Found\nX-Final: yes");
}

TEST(HttpErrorText, CutsToTheBufferWithoutSplittingACharacter)
{
    // kErrorBufferSize - 2 letters and a two-byte character make kErrorBufferSize bytes, one more
    // than fits beside the final zero. A plain cut would keep half of the character, so both its
    // bytes have to go.
    const std::string accented = std::string(HttpClient::kErrorBufferSize - 2, 'a') + "\xC3\xA9";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"fits", "Connection refused", "Connection refused"},
        {"exactly one byte too long", std::string(HttpClient::kErrorBufferSize, 'x'),
         std::string(HttpClient::kErrorBufferSize - 1, 'x')},
        {"a two-byte character across the end", accented, std::string(HttpClient::kErrorBufferSize - 2, 'a')},
    };
    for (const Case& c : cases) {
        char buffer[HttpClient::kErrorBufferSize];
        copyErrorText(buffer, sizeof buffer, c.text.c_str());
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    }
    // Starts with old content, so the empty result proves that a null text still writes the
    // terminator.
    char buffer[4] = "old";
    copyErrorText(buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "");
}

} // namespace
} // namespace fw::network
