// The request into a file: the answer rules on their own, then against local
// servers that answer, fail, break off, send too much or never answer. No
// failure may touch the file a previous request left.
#include "online/download.h"

#include <gtest/gtest.h>

#include <chrono>

#include "online/answer_rules.h"
#include "online_test_support.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace velmora::online {
namespace {

using test_support::HttpTestServer;
using test_support::RawTestServer;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// Nineteen bytes long. Several answers below spell it in other letter case, because the search for
// it ignores case.
constexpr std::string_view Marker = "LDAP: end searching";

TEST(AnswerRules, HtmlFirstLineIsDroppedInAnyCase) {
    // The line goes only if the text begins with the tag and at least one byte follows the line
    // feed. In "<html>\n[Event" the line feed is at index 6 and the text from index 7 is kept.
    // When a condition fails, the text stays whole.
    const std::pair<std::string, std::string> cases[] = {
        {"<HTML><body>\nrest", "rest"},
        {"<html>\n[Event", "[Event"},  // the line feed at index 6
        {"<HtMl> a\r\nb", "b"},
        {"<HTML>x\n", "<HTML>x\n"},  // the line feed is the last byte: kept whole
        {"<HTML>", "<HTML>"},        // not longer than 6 bytes
        {"<HTML>no line feed", "<HTML>no line feed"},
        {" <HTML>\nx", " <HTML>\nx"},  // does not begin with the tag
        {"<HTM\nL>x", "<HTM\nL>x"},
    };
    for (const auto& [chunk, kept] : cases) {
        // The function edits its argument in place, so each case works on a copy.
        std::string text = chunk;
        DropHtmlFirstLine(text);
        EXPECT_EQ(text, kept) << chunk;
    }
}

TEST(AnswerRules, MarkerOnlyInTheLastHundredBytesAndTheLastOneWins) {
    // Does what a caller has to do: keep the last 100 bytes, or all of a shorter answer, and pass
    // the full length along. From that length the function turns a place in the tail into an
    // offset in the whole answer. Without the minimum, the subtraction would wrap round for short
    // answers.
    const auto find = [](const std::string& answer) {
        const std::string tail =
            answer.substr(answer.size() - std::min<std::size_t>(100, answer.size()));
        return FindEndMarker(tail, answer.size(), Marker);
    };
    const std::string m(Marker);
    // The offset is also the number of bytes before the marker: "games\r\n" has 7.
    EXPECT_EQ(find("games\r\n" + m), std::optional<std::uint64_t>(7));
    EXPECT_EQ(find("games\r\n" + m + "\r\n</html>"), std::optional<std::uint64_t>(7));
    // Offset 0 is a hit, an answer with nothing before the marker, and differs from the empty
    // optional that means no marker.
    EXPECT_EQ(find("ldap: END searching"), std::optional<std::uint64_t>(0));
    // The second marker begins after 19 bytes and the x, at offset 20.
    EXPECT_EQ(find(m + "x" + m + "y"), std::optional<std::uint64_t>(m.size() + 1));
    // The marker starts exactly 100 bytes before the end: found; 101: not.
    EXPECT_EQ(find("ab" + m + std::string(100 - m.size(), '.')), std::optional<std::uint64_t>(2));
    // The tail now starts at the marker's second letter, so no complete marker is left in it.
    EXPECT_EQ(find("ab" + m + std::string(101 - m.size(), '.')), std::nullopt);
    EXPECT_EQ(find("LDAP: end searchin"), std::nullopt);
    EXPECT_EQ(find(""), std::nullopt);
}

class DownloadTest : public ::testing::Test {
  protected:
    // Every test starts with a file from an earlier request in place, so both a replacement and an
    // unwanted change can be seen.
    void SetUp() override { WriteBytes(target_, previous_); }
    std::string Url(const std::string& host, const std::string& path = "/scripts/x") const {
        return "http://" + host + path;
    }
    // The file a previous search left is still there, byte for byte, and no
    // temporary file stayed behind.
    void ExpectTargetUnchanged() const {
        EXPECT_EQ(ReadBytes(target_), previous_);
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            (void)entry;
            ++files;
        }
        // The one file is the target itself; a leftover temporary file would make it two.
        EXPECT_EQ(files, 1u);
    }

    // Has to be declared before target_, whose initialiser asks it for a path.
    TempDir dir_{"velmora-online"};
    std::string target_ = dir_.File("online.pgn");
    std::string previous_ = "[Event \"the last search\"]\r\n\r\n1. e4 *\r\n";
    testing::RecordingFrame ui_;
};

TEST_F(DownloadTest, CompleteAnswerIsCutAtTheMarkerAndReplacesTheFile) {
    // Declared before the server because the handler refers to it when a request arrives.
    const std::string games = "[White \"A\"]\r\n[Black \"B\"]\r\n\r\n1. d4 d5 1/2-1/2\r\n\r\n";
    HttpTestServer server([&](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><head></head>\n" + games + "ldap: END SEARCHING\r\n</html>\r\n",
                             "text/plain");
    });
    const DownloadResult r = DownloadToFile(Url(server.Host()), target_, Marker, &ui_);
    EXPECT_TRUE(r.ok) << r.detail;
    EXPECT_TRUE(r.replaced);
    // The size counts the saved bytes alone, without the dropped HTML line, the marker or what
    // follows it.
    EXPECT_EQ(r.size, games.size());
    EXPECT_EQ(ReadBytes(target_), games);
    EXPECT_EQ(ui_.calls.front(), "RequestStarted");
    EXPECT_EQ(ui_.calls.back(), "RequestEnded");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DownloadTest, LargeAnswerKeepsEverythingAfterTheFirstChunk) {
    // The seven bytes of this first line are what substr(7) takes off at the end. The rest is
    // longer than two further chunks, so a line dropped or bytes lost in a later chunk would show
    // in the comparison.
    std::string body = "<HTML>\n";
    while (body.size() < 3 * FirstChunkBytes) body += "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\r\n";
    HttpTestServer server([&](const httplib::Request&, httplib::Response& response) {
        // A chunked answer announces no length, so the receiver learns the size only as the data
        // arrives.
        response.set_chunked_content_provider(
            "text/plain", [&](std::size_t, httplib::DataSink& sink) {
                const std::string all = body + std::string(Marker);
                for (std::size_t at = 0; at < all.size(); at += 1000)
                    sink.write(all.data() + at, std::min<std::size_t>(1000, all.size() - at));
                sink.done();
                return true;
            });
    });
    const DownloadResult r = DownloadToFile(Url(server.Host()), target_, Marker, &ui_);
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(ReadBytes(target_), body.substr(7));
}

TEST_F(DownloadTest, KeepsTheFileForAnAnswerWithoutGames) {
    HttpTestServer server([&](const httplib::Request&, httplib::Response& response) {
        response.set_content("0123456789" + std::string(Marker), "text/plain");
    });
    // The last argument is 10 and exactly 10 bytes stand before the marker. That is still too few
    // to replace the file: the request succeeds and reports its size, but the old games stay.
    const DownloadResult r = DownloadToFile(Url(server.Host()), target_, Marker, &ui_, {}, 10);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.replaced);
    EXPECT_EQ(r.size, 10u);
    ExpectTargetUnchanged();
}

struct FailureCase {
    const char* name;
    // Fills in the response on the server's side; the lambdas refer to locals of the test, which
    // outlive every server started there.
    std::function<void(httplib::Response&)> answer;
    DownloadError error;
};

TEST_F(DownloadTest, FailedAnswersLeaveTheFileAsItWas) {
    const std::string m(Marker);
    // A bad status wins even over an answer with a valid marker. The 200 spaces push the marker
    // out of the searched 100 bytes. Both large answers exceed the default limit of 64 MiB, once
    // by the announced length and once by the bytes sent.
    const FailureCase cases[] = {
        {"status 500 with a marker",
         [&](httplib::Response& r) {
             r.status = 500;
             r.set_content("[Event \"x\"]\r\n" + m, "text/plain");
         },
         DownloadError::HttpStatus},
        {"status 404 without a body", [](httplib::Response& r) { r.status = 404; },
         DownloadError::HttpStatus},
        {"marker too far from the end",
         [&](httplib::Response& r) {
             r.set_content("games " + m + std::string(200, ' '), "text/plain");
         },
         DownloadError::NoEndMarker},
        {"no marker", [](httplib::Response& r) { r.set_content("[Event \"x\"]", "text/plain"); },
         DownloadError::NoEndMarker},
        {"empty answer", [](httplib::Response& r) { r.set_content("", "text/plain"); },
         DownloadError::NoEndMarker},
        {"100 MiB announced",
         [](httplib::Response& r) {
             // Giving the length here makes the server announce it in Content-Length before any
             // data.
             r.set_content_provider(
                 100u << 20, "text/plain",
                 [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                     static const std::string block(1 << 16, 'x');
                     // At most 64 KiB per call, and no more than the length still asked for.
                     sink.write(block.data(), std::min(length, block.size()));
                     (void)offset;
                     return true;
                 });
         },
         DownloadError::TooLarge},
        {"100 MiB without a length",
         [](httplib::Response& r) {
             r.set_chunked_content_provider("text/plain",
                                            [](std::size_t offset, httplib::DataSink& sink) {
                                                static const std::string block(1 << 16, 'x');
                                                // Reached after 1600 blocks of 65536 bytes, which
                                                // make 100 MiB; the provider has to end the answer
                                                // itself because no length was given.
                                                if (offset >= (100u << 20)) {
                                                    sink.done();
                                                    return true;
                                                }
                                                // Returns false once the client has gone, which
                                                // stops the provider.
                                                return sink.write(block.data(), block.size());
                                            });
         },
         DownloadError::TooLarge},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, stopped at the end of the round; the target and ui_ are
        // shared by all of them.
        HttpTestServer server([&](const httplib::Request&, httplib::Response& r) { c.answer(r); });
        const DownloadResult r = DownloadToFile(Url(server.Host()), target_, Marker, &ui_);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error) << r.detail;
        ExpectTargetUnchanged();
    }
    EXPECT_TRUE(ui_.messages.empty());  // the connection was made each time
}

TEST_F(DownloadTest, ConnectionThatBreaksOffIsAFailure) {
    // The header promises 100000 bytes and far fewer follow. The marker is among them, so this
    // shows that finding it does not make a cut-off transfer count as complete.
    RawTestServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n[Event \"x\"]\r\n" +
                         std::string(Marker));
    const DownloadResult r = DownloadToFile(Url(server.Host()), target_, Marker, &ui_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, DownloadError::Broken) << r.detail;
    ExpectTargetUnchanged();
}

TEST_F(DownloadTest, ServiceThatNeverAnswersEndsAtTheTransferTimeOut) {
    RawTestServer silent("");
    DownloadLimits limits;
    // Shortened from the default of 60 seconds to keep the test quick.
    limits.transferTimeout = std::chrono::milliseconds(1500);
    const auto start = std::chrono::steady_clock::now();
    const DownloadResult r = DownloadToFile(Url(silent.Host()), target_, Marker, &ui_, limits);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, DownloadError::TimedOut) << r.detail;
    EXPECT_LT(seconds, 30.0);        // a hang, not a speed: the time-out is 1.5 s
    EXPECT_GT(ui_.runningCalls, 3);  // the window was kept painted meanwhile
    ExpectTargetUnchanged();
}

TEST_F(DownloadTest, CancelEndsTheRequestLikeAFailedTransfer) {
    RawTestServer silent("");
    // The request must stop at the third call and make no fourth. The limits are the defaults, so
    // the cancel ends it long before the time-out.
    ui_.cancelAfterCalls = 3;
    const DownloadResult r = DownloadToFile(Url(silent.Host()), target_, Marker, &ui_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, DownloadError::Cancelled);
    EXPECT_EQ(ui_.runningCalls, 3);
    ExpectTargetUnchanged();
}

TEST_F(DownloadTest, NoConnectionShowsCannotOpenUrl) {
    std::string refused;
    {
        // The inner block destroys the server before its address is used, so nothing listens on
        // the port any more and the connection is refused.
        RawTestServer closed("x");  // a port that was just free
        refused = closed.Host();
    }
    // Three ways to fail before any answer: a refused connection, a host name that cannot exist,
    // and a scheme other than HTTP. All give the same error and exactly one message.
    for (const std::string& url :
         {Url(refused), std::string("http://no such host/x"), std::string("file:///etc/passwd")}) {
        // ui_ lives through all rounds; without this the second round would see two messages.
        ui_.messages.clear();
        const DownloadResult r = DownloadToFile(url, target_, Marker, &ui_);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.error, DownloadError::CannotOpenUrl) << url << ": " << r.detail;
        EXPECT_EQ(ui_.messages, std::vector<app::MessageKey>{app::MessageKey::CannotOpenUrl});
        ExpectTargetUnchanged();
    }
}

TEST(DownloadLimitsDefaults, AreTheDocumentedOnes) {
    const DownloadLimits limits;
    // The size cases above run with this default and send 100 MiB; a limit raised beyond that
    // would make them fail.
    EXPECT_EQ(limits.maxBytes, 64ull << 20);
    EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(10));
    EXPECT_EQ(limits.transferTimeout, std::chrono::seconds(60));
}

}  // namespace
}  // namespace velmora::online
