// The service's answers in full for a small database, and its refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "chess/fen_text.h"
#include "chess/text_encoding.h"
#include "online/check_code.h"
#include "online/online_protocol.h"
#include "online/percent_encoding.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "server_test_support.h"

namespace velmora::server {
namespace {

using testing::Game;
using testing::ServiceOf;

// Runs a Service over small PGN files in a temporary directory and compares its replies with
// expected text, or with those of a second service. The targets come from the online request
// builders, or are put together by hand where a malformed or older form is wanted, and go straight
// to Handle without a socket. The fixture writes its five games before each test; a test then
// builds its Service from that path, so a change to the file must come before ServiceOf.
std::string SearchTarget(const std::string& filterUtf8) {
    return online::SearchRequestTarget(chess::DecodeText(filterUtf8));
}

std::string TreeTarget(const std::string& fen) {
    chess::GuiPosition p;
    // A FEN that cannot be read marks the test as failed but does not stop it; the target is then
    // built from whatever p holds.
    EXPECT_TRUE(chess::ReadFen(p, fen));
    return online::TreeRequestTarget(p.whiteToMove != 0,
                                     *online::PositionTextBytes(p, online::PositionForm::Full));
}

// A well-formed text of a position that is not legal: a white king alone.
std::string OneKingText() {
    chess::GuiPosition p;
    p.Put(chess::MakeSquare(4, 0), chess::WhiteKing);
    return *online::PositionTextBytes(p, online::PositionForm::Full);
}

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dates rise with the index, so an answer with the newest game first is these texts in
        // reverse, from games_[4] down. The texts are kept because the search tests compare whole
        // bodies with them.
        games_ = {Game("Anand", "Kramnik", "2008.10.14", "1/2-1/2", "1. d4 d5 2. c4", 2783, 2772),
                  Game("Kramnik", "Anand", "2008.10.15", "0-1", "1. d4 Nf6 2. c4", 2772, 2783),
                  Game("Anand", "Topalov", "2010.04.24", "1-0", "1. d4 d5 2. Nf3", 2787, 0),
                  Game("Carlsen", "Anand", "2013.11.09", "1-0", "1. e4 c5", 2870, 2775),
                  Game("Anand", "Carlsen", "2013.11.10", "*", "1. d4", 2775, 2870)};
        std::string text;
        for (const std::string& g : games_) text += g;
        test_support::WriteBytes(path_, text);
    }

    test_support::TempDir dir_{"velmora-service"};
    // Initialised through dir_, so it has to stay declared after it.
    std::string path_ = dir_.File("wch.pgn");
    std::vector<std::string> games_;
};

TEST_F(ServiceTest, TreeAnswerHoldsNineTokensAMoveMostPlayedFirst) {
    const Service service = ServiceOf({path_});
    const Reply start =
        service.Handle(TreeTarget("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_EQ(start.status, 200);
    // d4: three games with a result (Anand's last game has none): a White
    // win, a draw, a Black win. White's ratings average (2783+2772+2787)/3 =
    // 2780.7, Black's (2772+2783)/2 = 2777.5. Two games carry both ratings:
    // White lost one more than it won, (2772+2783-400)/2 = 2577.5; Black won
    // one more, (2783+2772+400)/2 = 2977.5. e4: one White win, 2775+400 and
    // 2870-400.
    EXPECT_EQ(start.body,
              "d4 d2d4 2578 2978 1 1 1 2781 2778\r\n"
              "e4 e2e4 3175 2470 1 0 0 2870 2775\r\n"
              "</body>\r\n");
    // After 1.d4: d5 in games 1 (draw, rated) and 3 (White win, Black
    // unrated); Nf6 in game 2 (Black win).
    const Reply afterD4 =
        service.Handle(TreeTarget("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1"));
    // Game 3 counts as a White win and enters White's average, (2783+2787)/2 = 2785, but without a
    // Black rating it stays out of the performance figures. Those rest on the draw alone, so each
    // side gets the other's rating. For Nf6 the single Black win gives 2783-400 = 2383 and
    // 2772+400 = 3172.
    EXPECT_EQ(afterD4.body,
              "d5 d7d5 2772 2783 1 1 0 2785 2772\r\n"
              "Nf6 g8f6 2383 3172 0 0 1 2772 2783\r\n"
              "</body>\r\n");
    // A position no game reaches: no move, the end marker alone.
    EXPECT_EQ(service.Handle(TreeTarget("4k3/8/8/8/8/8/8/4K3 w - - 0 1")).body, "</body>\r\n");
}

TEST_F(ServiceTest, SearchAnswersNewestFirstThenTheMarker) {
    ServiceOptions options;
    options.maxResults = 2;
    const Service service = ServiceOf({path_}, options);
    // Every one of the five games has Anand on one side, so only the limit of two shortens the
    // answer. The lower-case filter also shows that names match whatever their case, and the
    // marker still follows a shortened list.
    const Reply reply = service.Handle(SearchTarget("(|(white=anand*)(black=anand*))"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, games_[4] + games_[3] + "LDAP: end searching\r\n");
    const Reply none = service.Handle(SearchTarget("(white=Nobody*)"));
    EXPECT_EQ(none.body, "LDAP: end searching\r\n");
}

TEST_F(ServiceTest, SearchStopsAddingGamesAtTheAnswerCap) {
    ServiceOptions options;
    // Room for two games of the first one's length and ten bytes more. The next match is left out
    // whole, not cut, and the marker still ends the answer.
    options.maxAnswerBytes = games_[0].size() * 2 + 10;
    const Service service = ServiceOf({path_}, options);
    const Reply reply = service.Handle(SearchTarget(""));
    EXPECT_EQ(reply.body, games_[4] + games_[3] + "LDAP: end searching\r\n");
}

TEST_F(ServiceTest, ProtocolErrorsAre400WithoutTheMarker) {
    const Service service = ServiceOf({path_});
    const std::string good = SearchTarget("(white=Anand*)");
    std::string wrongCode = good;
    // The prefix's length is the index of the first character after it, where the check code
    // begins. Flipping its lowest bit always gives a different character and leaves the rest of
    // the request as it was.
    wrongCode[std::string("/scripts/server.dll?ldapsearchpocket?").size()] ^= 1;
    const std::string start = online::PercentEncode(*online::PositionTextBytes(
        [] {
            chess::GuiPosition p;
            p.SetStartPosition();
            return p;
        }(),
        online::PositionForm::Full));
    // The search targets made by SearchTarget carry a matching check code, so there the filter
    // itself is refused. The hand-written ones break the frame around it, such as a cut escape or
    // no closing "@@@". The tree cases vary one thing around a good position: a leading 2, two
    // characters fewer, one encoded byte more.
    const std::pair<std::string, int> cases[] = {
        {wrongCode, 400},
        {SearchTarget("(white=Anand*"), 400},
        {SearchTarget("(colour=white)"), 400},
        {SearchTarget("(elow>=strong)"), 400},
        {SearchTarget("(white=" + std::string(5000, 'a') + ")"), 400},
        {"/scripts/server.dll?ldapsearchpocket?abc%2" + std::string("@@@"), 400},
        {"/scripts/server.dll?ldapsearchpocket?abc(white=a*)", 400},
        {"/scripts/server.dll?ldapsearchpocket?ab", 400},
        {"/scripts/server.dll?somethingelse?abc@@@", 400},
        {"/scripts/server.dll", 400},
        {"/scripts/server.dll?ldapsearchpocket?" + std::string(9000, 'a') + "@@@", 400},
        {"/velmora/chessext.dll?readtree?2" + start, 400},
        {"/velmora/chessext.dll?readtree?0", 400},
        {"/velmora/chessext.dll?readtree?0" + start.substr(0, start.size() - 2), 400},
        {"/velmora/chessext.dll?readtree?0" + start + "%3F", 400},
        {"/velmora/chessext.dll?readtree?0" + std::string(60, '~'), 400},
        {"/velmora/chessext.dll?readtree?0%ZZ", 400},
        {online::TreeRequestTarget(true, OneKingText()), 400},  // no black king
        {"/index.html", 404},
        {"/", 404},
    };
    for (const auto& [target, status] : cases) {
        const Reply reply = service.Handle(target);
        EXPECT_EQ(reply.status, status) << target.substr(0, 120);
        // Either marker in a refusal would make it look like a complete answer with nothing found.
        EXPECT_EQ(reply.body.find("LDAP: end searching"), std::string::npos);
        EXPECT_EQ(reply.body.find("</body>"), std::string::npos);
        // Some targets are thousands of characters long, so this bound also keeps a refusal from
        // repeating them.
        EXPECT_LT(reply.body.size(), 200u);
    }
    // The untouched request succeeds, so the 400 for wrongCode comes from its one changed
    // character.
    EXPECT_EQ(service.Handle(good).status, 200);
}

TEST_F(ServiceTest, EightBitFilterTextIsReadAsWindows1252) {
    // Replaces the fixture's five games before the service is built, with the name stored as
    // UTF-8.
    test_support::WriteBytes(path_, Game("M\xC3\xBCller", "X", "2000.01.01", "1-0", "1. e4"));
    const Service service = ServiceOf({path_});
    // An older client sends the name's low bytes: "M\xFCller".
    const std::u16string text = u"(white=M\u00FCller*)";
    std::string latin1;
    // Each character here is below 0x100, so the cast keeps its value: U+00FC becomes the byte FC,
    // which is not valid UTF-8 in this place. The check code below is still computed from the
    // UTF-16 text.
    for (const char16_t c : text) latin1 += static_cast<char>(c);
    const std::string target = "/scripts/server.dll?ldapsearchpocket?" +
                               online::RequestCheckCode(text) + online::PercentEncode(latin1) +
                               "@@@";
    const Reply reply = service.Handle(target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("M\xC3\xBCller"), std::string::npos);
}

// Much-played positions get their tree counted when the index is built; the
// answers are those of counting the games at each request.
TEST(HotPositions, AnswerAsCountingAtEachRequestDoes) {
    test_support::TempDir dir("velmora-hot");
    const std::string pgn = dir.File("games.pgn");
    std::filesystem::copy_file(std::string(VELMORA_DATA) + "/pgn/Capablanca.pgn", pgn);
    std::filesystem::create_directory(dir / "hot");
    std::filesystem::create_directory(dir / "cold");
    IndexBuildOptions everyPosition, none;
    // With a threshold of one game each position that occurs qualifies; 1u << 30, over a billion
    // games, is out of this file's reach. The two stores get separate folders so that neither
    // build meets the other's files.
    everyPosition.hotPositionGames = 1;
    none.hotPositionGames = 1u << 30;
    std::vector<std::unique_ptr<GameStore>> hotStores, coldStores;
    hotStores.push_back(testing::StoreOf(pgn, (dir / "hot").string(), everyPosition));
    coldStores.push_back(testing::StoreOf(pgn, (dir / "cold").string(), none));
    const Service hot(std::move(hotStores)), cold(std::move(coldStores));
    std::size_t compared = 0;
    testing::ForEachGame(pgn, [&](game::ChessGame& g, int n) {
        if (n % 25 != 1) return;
        for (int ply = 0; ply < 16; ++ply) {
            const std::string target = online::TreeRequestTarget(
                g.position.whiteToMove != 0,
                *online::PositionTextBytes(g.position, online::PositionForm::Full));
            const Reply a = hot.Handle(target), b = cold.Handle(target);
            // ASSERT returns from the lambda only: a failure ends this game's comparison, not the
            // walk over the file.
            ASSERT_EQ(a.status, 200);
            ASSERT_EQ(a.body, b.body) << "game " << n << ", ply " << ply;
            ++compared;
            if (!g.StepForward()) break;
        }
    });
    // Guards against a loop that compared nothing. At 16 positions a game at most, more than 200
    // needs at least 13 sampled games.
    EXPECT_GT(compared, 200u);
}

}  // namespace
}  // namespace velmora::server
