// The book maker: SAN against the engine's moves (checked against
// pgn-extract on real games), the PGN and opening-table readers, weights and
// the moves left out, and the shipped book rebuilt byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "board/position.h"
#include "book/book.h"
#include "book_builder.h"
#include "book_fixture.h"
#include "book_inspect.h"
#include "book_sources.h"
#include "san.h"
#include "source_games.h"
#include "support/command.h"
#include "support/perft_suite.h"
#include "support/temp_dir.h"
#include "tool_board.h"

using namespace velmora::book;

namespace {

// Takes the tool side of the opening book from text to bytes. SAN tokens are matched against the
// legal moves of a ToolBoard, PGN and table text becomes SourceLine values, BookBuilder turns
// those into weighted records, and the listing and the lookup read such records back. Replay and
// WeightsAt both walk a board by MatchSan, so a fault there shows up in the reader and builder
// tests too. The tests on the shipped book load its bytes in a fixture, while the others use small
// inline inputs, the data directory or a scratch directory.
const std::string kData = VELMORA_DATA;

// Six characters hold the longest coordinate text, five characters such as "d7d8q", and the
// closing zero. The text is copied into the returned string, so nothing points at the local buffer
// afterwards.
std::string Coordinate(Move m) {
    char text[6];
    MoveToText(m, text);
    return text;
}

// Binary mode keeps carriage returns and the byte order mark as they are on disk, so the readers
// have to cope with them. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Coordinate moves of a line as far as they can be read.
std::vector<std::string> Replay(const std::vector<std::string>& sans) {
    ToolBoard board;
    std::vector<std::string> out;
    for (const std::string& san : sans) {
        const Move m = MatchSan(san, board.LegalMoves());
        // A token that names no move ends the replay, and Play is not even tried for it. The
        // result is then shorter than the input, so a comparison with the full expected line fails
        // at that game without stopping the test.
        if (m == kNoMove || !board.Play(m)) break;
        out.push_back(Coordinate(m));
    }
    return out;
}

TEST(SanTest, TokensNameTheirMoves) {
    // A few rows rest on one detail each. "b8" alone fits four promotions and so names none. "d5"
    // is refused although e4xd5 is legal, because a pawn capture has to give its file. In the last
    // row the e2 knight is pinned by the e7 rook against the king on e1, so only the b5 knight can
    // reach d4 and no file letter is needed.
    struct Case {
        const char* fen;
        const char* san;
        const char* expected;  // "" when no single legal move is named
    } cases[] = {
        {kStartFen, "e4", "e2e4"},
        {kStartFen, "Nf3", "g1f3"},
        {kStartFen, "Nf3+!?", "g1f3"},
        {kStartFen, "Ng1f3", "g1f3"},
        {kStartFen, "e5", ""},
        {kStartFen, "Ke2", ""},
        {kStartFen, "Qxd7", ""},
        {kStartFen, "", ""},
        {kStartFen, "xyz", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O", ""},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=Q", "b7b8q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8N", "b7b8n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8", ""},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd5", "e4d5"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "d5", ""},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6"},
        // Two knights reach d2: the file or rank must say which.
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
        {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "R1a2", "a1a2"},
        {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "R4a2", "a4a2"},
        // A pinned knight does not count as a rival.
        {"4k3/4r3/8/1N6/8/8/4N3/4K3 w - - 0 1", "Nd4", "b5d4"},
    };
    for (const Case& c : cases) {
        ToolBoard board;
        ASSERT_TRUE(board.SetFen(c.fen)) << c.fen;
        const Move m = MatchSan(c.san, board.LegalMoves());
        // Coordinate is called for a real move only; a token without one is compared as empty
        // text.
        EXPECT_EQ(m == kNoMove ? "" : Coordinate(m), c.expected) << c.fen << " " << c.san;
    }
}

TEST(SanTest, WrittenSanReadsBackForEveryMoveOfThePerftPositions) {
    const auto suite = velmora::test_support::ReadPerftSuite();
    ASSERT_FALSE(suite.empty()) << "perft.epd";
    int positions = 0;
    for (const auto& line : suite) {
        const std::string& fen = line.fen;
        ToolBoard board;
        // Positions the board refuses are skipped, not failed. The count of at least five after
        // the loop keeps the test from passing with next to nothing checked.
        if (!board.SetFen(fen)) continue;
        ++positions;
        const std::vector<Move> legal = board.LegalMoves();
        // SanText needs the whole legal list because the shortest clear text depends on the
        // rivals: with knights on b1 and f3, a move to d2 must name the file. Reading the text
        // back against the same list fails both for a wrong text and for one that fits two moves.
        for (Move m : legal) EXPECT_EQ(MatchSan(SanText(m, legal), legal), m) << fen;
    }
    EXPECT_GE(positions, 5);
}

TEST(SourceReadingTest, PgnMainLinesSkipWhatIsNoMove) {
    const std::string pgn =
        "\xEF\xBB\xBF[Event \"a\"]\r\n[Result \"1-0\"]\r\n\r\n"
        "1. e4 {a comment with 2. d4 in it} e5 2. Nf3 (2. f4 exf4 (2...d5)) 2... Nc6 $1 3.Bb5 "
        "!?\r\n"
        "; a rest-of-line comment 3. c3\r\n"
        "% an escape line\r\n"
        "3... a6 1-0\r\n\r\n"
        "[Event \"b\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *\n\n"
        "[Event \"c\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 {unfinished, the tag gives the "
        "result}\n";
    const std::vector<SourceLine> games = ReadPgnGames(pgn);
    // Three games go in and two come out. Game b starts from a position of its own, so its king
    // move must not be counted as a line from the normal start, and index 1 is game c.
    ASSERT_EQ(games.size(), 2u);
    // The lone "3. c3" stands in a rest-of-line comment and 2. f4 in a variation with another
    // nested inside it, so neither may appear. "3.Bb5" has its number glued on and must still give
    // the bare move.
    EXPECT_EQ(games[0].moves, (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));
    EXPECT_EQ(games[0].result, LineResult::WhiteWins);
    EXPECT_EQ(games[1].moves, (std::vector<std::string>{"d4", "d5", "c4"}));
    EXPECT_EQ(games[1].result, LineResult::BlackWins);
    EXPECT_FALSE(games[0].fromTable);

    const std::vector<SourceLine> table = ReadOpeningTable(
        "eco\tname\tpgn\nC60\tRuy Lopez\t1. e4 e5 2. Nf3 Nc6 3. Bb5\r\nbroken row\n");
    // Of the three lines the heading and the row without tabs give nothing. The good row ends in a
    // carriage return, which must not stick to Bb5, or the replay below would stop after four
    // moves.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].fromTable);
    EXPECT_EQ(Replay(table[0].moves),
              (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}));
}

// pgn-extract, an independent PGN reader, writes each game's moves as UCI
// text; every game of the master files must read to the same moves.
TEST(SourceReadingTest, RealGamesReadLikePgnExtractReadsThem) {
    const char* const peer = "/usr/games/pgn-extract";
    // The comparison needs the external program, so without it the test is skipped, not failed.
    if (!std::filesystem::exists(peer)) GTEST_SKIP() << "pgn-extract is not installed";
    for (const char* name :
         {"Capablanca.pgn", "London1851.pgn", "tatamast22-oneline.pgn", "WorldChamp1886.pgn"}) {
        const std::string path = kData + "/pgn/" + name;
        const std::vector<SourceLine> games = ReadPgnGames(ReadText(path));
        // The very large line width keeps a game on one output line. The loop below depends on
        // that, since it takes one line of output as one game.
        const velmora::test_support::CommandRun run = velmora::test_support::RunCommand(
            std::string(peer) + " -s -Wuci --notags -w100000 '" + path + "' 2>/dev/null");
        ASSERT_EQ(run.status, 0) << name;
        std::vector<std::vector<std::string>> expected;
        for (const std::string& line : velmora::test_support::Lines(run.out)) {
            std::istringstream words(line);
            std::vector<std::string> moves;
            for (std::string w; words >> w;)
                if (w != "1-0" && w != "0-1" && w != "1/2-1/2" && w != "*") {
                    // The peer writes promotions in capitals ("d7d8Q").
                    std::transform(w.begin(), w.end(), w.begin(), ::tolower);
                    moves.push_back(w);
                }
            // Blank lines and lines with nothing but a result add no game, so that the two lists
            // stay in step by index.
            if (!moves.empty()) expected.push_back(moves);
        }
        // This must stop the test on a mismatch, because the loop below indexes both lists with
        // the same number.
        ASSERT_EQ(games.size(), expected.size()) << name;
        for (size_t i = 0; i < games.size(); ++i)
            EXPECT_EQ(Replay(games[i].moves), expected[i]) << name << " game " << i + 1;
    }
}

TEST(BookBuilderTest, WeightsScaleToElevenWithinTheCandidateArea) {
    // The expected weights follow count * 11 / highest count, rounded. For 100, 50, 10, 2, 1 that
    // is 11, 5.5 up to 6, 1.1 down to 1, and 0.22, which is raised to 1 because 2 is just a
    // fiftieth of 100. The count 1 lies below that line and gets 0. For 3 and 1 the second weight
    // is 11 / 3 = 3.67, so 4.
    struct Case {
        std::vector<int64_t> counts;
        std::vector<int> weights;
    } cases[] = {
        {{1}, {11}},       {{100, 50, 10, 2, 1}, {11, 6, 1, 1, 0}},  // 1 is below a fiftieth of 100
        {{3, 1}, {11, 4}}, {{5, 5, 5, 5}, {9, 9, 9, 9}},  // 4 * 81 = 324; 10s would count 400
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleWeights(c.counts), c.weights);
    // Many equal moves: the squares (mode 3) stay within the area.
    const std::vector<int> many = ScaleWeights(std::vector<int64_t>(40, 7));
    int squares = 0;
    // In the sharpest weighted mode a move takes up its weight squared in candidate places, so the
    // sum of the squares is what has to fit the area.
    for (int w : many) squares += w * w;
    EXPECT_LE(squares, kMaxBookCandidates);
    // Weight 4 would need 40 * 16 = 640 places, so 3 is the highest equal weight that fits.
    EXPECT_EQ(many[0], 3);  // 40 * 9 = 360
}

// The weights of a position's records by coordinate move.
std::map<std::string, int> WeightsAt(const std::vector<BookRecord>& records,
                                     const std::vector<std::string>& sans) {
    ToolBoard board;
    // The move is played unchecked, so callers must pass a line that is legal from the start
    // position. An empty list leaves the board at the start and asks for the first moves.
    for (const std::string& s : sans) board.Play(MatchSan(s, board.LegalMoves()));
    std::map<std::string, int> out;
    for (const BookRecord& r : records) {
        // Records of other positions are passed over, so an empty map means that the book holds
        // nothing for this position.
        if (r.key != board.BookKeyOfPosition()) continue;
        // The map key leaves out the promotion piece, which is enough for the opening moves asked
        // about here; two promotions between the same squares would share one entry.
        out[std::string(kSquareNames[r.from]) + kSquareNames[r.to]] = r.weight;
    }
    return out;
}

TEST(BookBuilderTest, LosingOnlyMovesAreLeftOutAndDuplicateGamesCountOnce) {
    const std::string pgn =
        "[Round \"1\"]\n\n1. e4 e5 2. Qh5 Nc6 0-1\n\n"
        "[Round \"2\"]\n\n1. e4 e5 2. Qh5 Nc6 0-1\n\n"
        "[Round \"3\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
        "[Round \"3\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"  // the same game again
        "[Round \"4\"]\n\n1. e4 e5 2. Bc4 Bc5 1/2-1/2\n\n";
    BookBuilder builder;
    for (const SourceLine& g : ReadPgnGames(pgn)) builder.Add(g);
    const std::vector<BookRecord> records = builder.Build();
    // Rounds 1 and 2 have the same moves but different tags and count as two games. The two Round
    // 3 games agree in tags and moves, so the second is dropped. If it counted, Nf3 would have
    // twice the count of Bc4 and the two could not share weight 11 below.
    EXPECT_EQ(builder.Report().duplicateGames, 1);
    // Qh5 was played twice and lost both times; Nf3 and Bc4 once each.
    EXPECT_EQ(WeightsAt(records, {"e4", "e5"}),
              (std::map<std::string, int>{{"f1c4", 11}, {"g1f3", 11}}));
    // The result is judged from the side that moves: the games that rule out Qh5 for White are
    // wins for Black, so the reply Nc6 stays.
    EXPECT_EQ(WeightsAt(records, {"e4", "e5", "Qh5"}), (std::map<std::string, int>{{"b8c6", 11}}));
    // e4 lost twice but won and drew too.
    EXPECT_EQ(WeightsAt(records, {}), (std::map<std::string, int>{{"e2e4", 11}}));
    // Black's Nc6 after Nf3 only lost as well.
    EXPECT_TRUE(WeightsAt(records, {"e4", "e5", "Nf3"}).empty());
    // The two are White's Qh5 and Black's Nc6 after Nf3. Black's 1... e5 is not among them, as it
    // also won and drew.
    EXPECT_EQ(builder.Report().losingOnlyMoves, 2);
}

TEST(BookBuilderTest, TableLinesCountWithoutResultAndGamesOnlyToTheirPlyLimit) {
    // The limit of four plies is meant for games only. The table line below is five plies long and
    // the game as well, so the fifth ply shows the difference: 3. e4 of the table is kept and 3.
    // Bb5 of the game is not.
    BookBuilder builder(BuildOptions{4});
    for (const SourceLine& l :
         ReadOpeningTable("eco\tname\tpgn\nD06\tQueen's Gambit\t1. d4 d5 2. c4 dxc4 3. e4\n"))
        builder.Add(l);
    for (const SourceLine& g : ReadPgnGames("[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n"))
        builder.Add(g);
    const std::vector<BookRecord> records = builder.Build();
    EXPECT_EQ(WeightsAt(records, {"d4", "d5", "c4", "dxc4"}),
              (std::map<std::string, int>{{"e2e4", 11}}));
    EXPECT_EQ(WeightsAt(records, {"e4", "e5", "Nf3"}), (std::map<std::string, int>{{"b8c6", 11}}));
    EXPECT_TRUE(WeightsAt(records, {"e4", "e5", "Nf3", "Nc6"}).empty());  // ply 5
    // Both first moves come from one line each and so share the top weight. The e4 game has a 0-1
    // tag but ends in "*", and the expected entry holds that this does not make e4 a losing-only
    // move.
    EXPECT_EQ(WeightsAt(records, {}), (std::map<std::string, int>{{"d2d4", 11}, {"e2e4", 11}}));
}

// The source list arrives as one string with "|" between the paths, so "a.pgn|b.tsv" gives two
// entries and a path must not contain that character.
std::vector<std::filesystem::path> ShippedSources() {
    std::vector<std::filesystem::path> out;
    std::istringstream list(VELMORA_BOOK_SOURCES);
    for (std::string s; std::getline(list, s, '|');) out.emplace_back(s);
    return out;
}

// Loads the shipped book afresh for each test. A fatal failure in SetUp keeps the test body from
// running, so the tests may rely on shipped_ holding bytes.
class ShippedBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shipped_ = ReadBytes(std::string(VELMORA_ASSETS) + "/book.pbk");
        ASSERT_FALSE(shipped_.empty()) << "assets/book.pbk is missing";
    }
    std::vector<unsigned char> shipped_;
};

TEST_F(ShippedBookTest, RebuildingFromTheSourcesGivesTheSameBytes) {
    std::vector<unsigned char> rebuilt;
    std::string error;
    // A checkout without the source files cannot rebuild the book, so a failed build skips the
    // test here. The second build below is asserted, since the same sources have just been read.
    if (!BuildBookBytes(ShippedSources(), BuildOptions{}, rebuilt, nullptr, error))
        GTEST_SKIP() << "book sources missing: " << error;
    // Comparing inside EXPECT_TRUE makes a mismatch print the rebuild command and not the bytes.
    EXPECT_TRUE(rebuilt == shipped_)
        << "assets/book.pbk is stale: cmake --build <build> --target velmora-book-rebuild";
    // The order of the sources does not matter.
    std::vector<std::filesystem::path> reversed = ShippedSources();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<unsigned char> again;
    ASSERT_TRUE(BuildBookBytes(reversed, BuildOptions{}, again, nullptr, error)) << error;
    EXPECT_TRUE(again == rebuilt);
}

TEST_F(ShippedBookTest, EveryPositionKeepsWithinTheLookupInEveryMode) {
    const BookSummary s = SummarizeBook(shipped_);
    EXPECT_TRUE(s.sorted);
    EXPECT_EQ(s.trailingBytes, 0);
    EXPECT_GE(s.minWeight, 1);
    EXPECT_LE(s.maxWeight, kMaxBookWeight);
    // The modes weight a position's moves differently and so fill the candidate area to different
    // degrees; a position that fits in one mode may overrun it in another, hence a check per mode.
    for (int mode = kBookWide; mode <= kBookBest; ++mode)
        EXPECT_LE(s.mostCandidates[mode], kMaxBookCandidates) << "mode " << mode;
    // A lower bound that catches a book which is well formed but nearly empty, as the checks above
    // would pass on that.
    EXPECT_GT(s.positions, 10000);
}

TEST_F(ShippedBookTest, TheMainLinesOfTheCommonOpeningsGoTwelvePliesDeep) {
    // For each common opening its deepest line in the table is a book line
    // move by move, at least twelve plies long.
    const velmora::test_support::TempDir scratch("velmora-book-maker");
    const std::filesystem::path book = scratch / "shipped-book.pbk";
    // The lookup takes a path and reads the file itself, so the loaded bytes are written to a
    // scratch copy.
    WriteBytes(book, shipped_);
    std::map<std::string, SourceLine> deepest;
    for (const char* file : {"a", "b", "c", "d", "e"}) {
        std::istringstream rows(ReadText(kData + "/openings/" + file + ".tsv"));
        std::string row;
        std::getline(rows, row);
        while (std::getline(rows, row)) {
            const size_t tab = row.find('\t');
            // The opening name runs from the first tab to the next colon or tab, so "C60, tab, Ruy
            // Lopez: some variation" is filed under "Ruy Lopez" and variations compete with their
            // parent for the deepest line.
            const std::string name =
                row.substr(tab + 1, row.find_first_of(":\t", tab + 1) - tab - 1);
            // The reader drops the first line as a heading, so one is put in front of the row.
            // Reading row by row ties the line to its name.
            const std::vector<SourceLine> l = ReadOpeningTable("heading\n" + row);
            if (l.empty()) continue;
            auto it = deepest.find(name);
            // Only a longer line replaces the kept one, so of several equally long lines the first
            // in file order stays.
            if (it == deepest.end() || l[0].moves.size() > it->second.moves.size())
                deepest[name] = l[0];
        }
    }
    const char* const common[] = {
        "Sicilian Defense",       "Ruy Lopez",
        "French Defense",         "Queen's Gambit Declined",
        "Italian Game",           "English Opening",
        "King's Indian Defense",  "Caro-Kann Defense",
        "Nimzo-Indian Defense",   "Semi-Slav Defense",
        "Dutch Defense",          "Benoni Defense",
        "Grünfeld Defense",       "Queen's Gambit Accepted",
        "Alekhine Defense",       "Scotch Game",
        "Queen's Indian Defense", "Slav Defense",
        "Petrov's Defense",       "Four Knights Game",
        "Scandinavian Defense",   "Philidor Defense",
        "Réti Opening",           "Vienna Game",
        "Catalan Opening",        "Pirc Defense",
        "King's Gambit Accepted", "Bogo-Indian Defense",
        "Modern Defense",         "Tarrasch Defense",
    };
    for (const char* name : common) {
        // This has to come before the subscript below, which would insert an empty line for an
        // unknown name.
        ASSERT_TRUE(deepest.count(name)) << name;
        const std::vector<std::string>& line = deepest[name].moves;
        EXPECT_GE(line.size(), 12u) << name;
        ToolBoard board;
        for (const std::string& san : line) {
            const Move m = MatchSan(san, board.LegalMoves());
            ASSERT_NE(m, kNoMove) << name << " " << san;
            BookCandidates c;
            // The key is taken before the move is played, because a book move is stored under the
            // position it is played from.
            CollectBookCandidates(book, board.BookKeyOfPosition(), kBookWide, c);
            bool listed = false;
            for (int i = 0; i < c.count; ++i)
                listed =
                    listed || (c.entries[i].from == MoveFrom(m) && c.entries[i].to == MoveTo(m) &&
                               c.entries[i].promotion == MovePromotion(m));
            EXPECT_TRUE(listed) << name << ": " << san << " is not a book move at " << board.Fen();
            ASSERT_TRUE(board.Play(m));
        }
    }
}

TEST(BookListingTest, ShowsMovesWeightsAndShares) {
    const velmora::test_support::TempDir scratch("velmora-book-maker");
    const std::filesystem::path book = scratch / "listing-book.pbk";
    std::vector<BookRecord> records = {RecordFor(kStartFen, "e2e4", 3),
                                       RecordFor(kStartFen, "d2d4", 1),
                                       RecordFor(kStartFen, "e1g1", 2)};
    // The three records belong to the same position and share a key, so ordering them by weight
    // does not break the key order of the file.
    std::sort(records.begin(), records.end(),
              [](const BookRecord& a, const BookRecord& b) { return a.weight > b.weight; });
    WriteBook(book, records);
    ToolBoard board;
    const std::string text = ListPosition(book.string(), board);
    // The weights are 3, 2 and 1, and the shares of e2e4 per mode are 1/3, 3/6 = 50%, 9/14 = 64.3%
    // with squared weights, and the whole for the best move alone. The illegal e1g1 is listed
    // without shares, yet its weight 2 still counts in these sums.
    EXPECT_NE(text.find("e2e4   e4       3       33.3%   50.0%   64.3%   100.0%"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("e1g1   (illegal) 2"), std::string::npos) << text;
    // For weight 1 the same sums give 1/3, 1/6 = 16.7% and 1/14 = 7.1%, and nothing in the mode
    // that takes only the best move.
    EXPECT_NE(text.find("d2d4   d4       1       33.3%   16.7%   7.1%    -"), std::string::npos)
        << text;
    ASSERT_TRUE(board.SetFen("8/8/8/8/8/8/8/K6k w - - 0 1"));
    EXPECT_NE(ListPosition(book.string(), board).find("not in the book"), std::string::npos);
}

}  // namespace
