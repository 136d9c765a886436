// Reading moves from text: every accepted spelling, the refusals, promotions,
// German letters, legality of pinned pieces and the engine's coordinate form.
#include "chess_test_support.h"

namespace velmora::chess::testing {
namespace {

// One row of the spelling table: a position, the text read in it and the move it must produce. The
// text may use English or German piece letters, while the coordinate form has one fixed spelling,
// so unlike spellings become comparable.
struct ReadCase {
    const char* fen;
    const char* text;
    const char* coordinate;  // CoordinateText of the move read
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << "'" << c.text << "' in " << c.fen;
}

class ReadAccepted : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAccepted, GivesTheExpectedMove) {
    const ReadCase& c = GetParam();
    GuiPosition position = FromFen(c.fen);
    // The snapshot is FEN text, which also covers side, castling rights and both counters, so a
    // trial move left standing by the reader would show up below.
    const std::string before = WriteFen(position);
    GuiMove move;
    ASSERT_TRUE(ReadMoveText(position, c.text, move)) << c.text;
    EXPECT_EQ(CoordinateText(move), c.coordinate) << c.text;
    EXPECT_EQ(WriteFen(position), before) << "reading must not change the position";
}

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* AfterE4D5 = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* CastleBoth = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The e7 pawn can step to e8 or take the rook on d8, so one position serves both kinds of
// promotion; with the king on h8, a queen or rook on either square also gives check.
constexpr const char* Promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* BlackPromote = "4k3/8/8/8/8/8/3p4/2R4K b - - 0 1";

// Castling is expected as the king's own move, e1g1 or e1c1, and a promotion as a trailing English
// capital, so "e8=T" ends as e7e8R. In the Rae1 row the rooks on a1 and f1 both reach e1 and the
// file letter decides. "Dxd7+" is accepted although d7 is empty, so a capture mark is not held
// against the board.
INSTANTIATE_TEST_SUITE_P(
    Spellings, ReadAccepted,
    ::testing::Values(ReadCase{Start, "e4", "e2e4"}, ReadCase{Start, "e2e4", "e2e4"},
                      ReadCase{Start, "e2-e4", "e2e4"}, ReadCase{Start, "Pe4", "e2e4"},
                      ReadCase{Start, " e4 ", "e2e4"}, ReadCase{Start, "Nf3", "g1f3"},
                      ReadCase{Start, "Sf3", "g1f3"}, ReadCase{Start, "Ng1f3", "g1f3"},
                      ReadCase{Start, "Ng1-f3", "g1f3"}, ReadCase{Start, "Nf3!?", "g1f3"},
                      ReadCase{Start, "Nc3?!", "b1c3"}, ReadCase{Start, "g1f3", "g1f3"},
                      ReadCase{AfterE4D5, "exd5", "e4d5"}, ReadCase{AfterE4D5, "ed5", "e4d5"},
                      ReadCase{AfterE4D5, "e4xd5", "e4d5"}, ReadCase{AfterE4D5, "Bb5+", "f1b5"},
                      ReadCase{AfterE4D5, "Lb5+", "f1b5"},
                      ReadCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6"},
                      ReadCase{CastleBoth, "O-O", "e1g1"}, ReadCase{CastleBoth, "0-0", "e1g1"},
                      ReadCase{CastleBoth, "o-o", "e1g1"}, ReadCase{CastleBoth, "oo", "e1g1"},
                      ReadCase{CastleBoth, "OO", "e1g1"}, ReadCase{CastleBoth, "00", "e1g1"},
                      ReadCase{CastleBoth, "O-O+", "e1g1"}, ReadCase{CastleBoth, "O-O-O", "e1c1"},
                      ReadCase{CastleBoth, "0-0-0", "e1c1"}, ReadCase{CastleBoth, "000", "e1c1"},
                      ReadCase{CastleBoth, "ooo", "e1c1"}, ReadCase{CastleBoth, "e1g1", "e1g1"},
                      ReadCase{CastleBoth, "Kg1", "e1g1"},
                      ReadCase{"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "Rae1", "a1e1"},
                      ReadCase{Promote, "e8=Q", "e7e8Q"}, ReadCase{Promote, "e8Q", "e7e8Q"},
                      ReadCase{Promote, "e8=q", "e7e8Q"}, ReadCase{Promote, "e7e8q", "e7e8Q"},
                      ReadCase{Promote, "e7e8=N", "e7e8N"}, ReadCase{Promote, "e8D", "e7e8Q"},
                      ReadCase{Promote, "e8=T", "e7e8R"}, ReadCase{Promote, "e8Q+", "e7e8Q"},
                      ReadCase{Promote, "e8=Q+", "e7e8Q"}, ReadCase{Promote, "e8N!?", "e7e8N"},
                      ReadCase{Promote, "exd8=Q+", "e7d8Q"}, ReadCase{Promote, "exd8Q#", "e7d8Q"},
                      ReadCase{Promote, "ed8R", "e7d8R"}, ReadCase{Promote, "e7xd8=B", "e7d8B"},
                      ReadCase{BlackPromote, "d1=Q+", "d2d1Q"},
                      ReadCase{BlackPromote, "dxc1=N", "d2c1N"},
                      ReadCase{BlackPromote, "d2d1n", "d2d1N"},
                      ReadCase{BlackPromote, "dxc1S", "d2c1N"},
                      ReadCase{"4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", "Dxd7+", "d2d7"},
                      ReadCase{"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "Dxd8+", "d1d8"},
                      ReadCase{"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "Qd1xd8+", "d1d8"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ReadRefused, TextThatIsNoLegalMove) {
    // The rows fall mainly into three groups: text that cannot be parsed, such as "e9";
    // well-formed moves no piece can make, such as "Qd4" from behind the own pawns; and a
    // promotion letter that does not fit, either absent on the last rank or present elsewhere,
    // such as "e4Q".
    const std::pair<const char*, const char*> cases[] = {
        {CastleBoth, "OO+"},  // no castling spelling and O is no piece letter
        {Promote, "e8=K"},    // no promotion to a king
        {Promote, "e8=P"},
        {Promote, "e8="},
        {Start, "Xe4"},
        {Start, "z9z9"},
        {Start, "i2i4"},
        {Start, "e9"},
        {Start, "Ne9"},
        {Start, "e5"},    // too far for a pawn
        {Start, "e7e5"},  // the other side's pawn
        {Start, "Nf6"},   // no knight reaches it
        {Start, "Qd4"},
        {Start, "O-O"},  // path blocked
        {Start, ""},
        {Start, "N"},
        {Start, "+"},
        {Start, "Nbg1f3"},  // six characters after the piece
        {Start, "Bg1f3"},   // named from-square holds a knight
        {Promote, "e8"},    // last rank needs a promotion piece
        {Promote, "e7e8"},
        {Promote, "exd8"},
        {Promote, "exd8+"},
        {Start, "e4Q"},  // promotion off the last rank
        {Start, "e2e4q"},
        {Start, "e4=Q"},
        {Promote, "Kd2=Q"},                          // a promotion given to a piece move
        {"4k3/8/8/8/8/8/8/5K1R w K - 0 1", "O-O"},   // king not on e1: no castling
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "O-O"},  // no right
    };
    for (const auto& [fen, text] : cases) {
        GuiPosition position = FromFen(fen);
        const std::string before = WriteFen(position);
        GuiMove move;
        EXPECT_FALSE(ReadMoveText(position, text, move)) << "'" << text << "' in " << fen;
        EXPECT_EQ(WriteFen(position), before) << text;
    }
}

// The e2 knight is pinned by the rook on e7: whatever spelling names it,
// its moves are refused, and an undisambiguated SAN picks the free knight.
TEST(ReadLegality, PinnedPiecesAreRefusedInEveryForm) {
    GuiPosition position = FromFen("4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1");
    GuiMove move;
    // The b1 knight cannot reach d4, so "Nd4" has the pinned knight as its sole candidate and must
    // fail outright. In "Nec3" the file letter rules out b1, so falling back on the free knight
    // would be wrong too.
    for (const char* text : {"Nec3", "Ne2c3", "Ne2-c3", "e2c3", "e2-c3", "Nd4", "Ned4"})
        EXPECT_FALSE(ReadMoveText(position, text, move)) << text;
    // Both knights reach c3 by geometry. Legality has to be applied before the text is judged
    // ambiguous, which leaves b1c3 as the one match.
    ASSERT_TRUE(ReadMoveText(position, "Nc3", move));
    EXPECT_EQ(CoordinateText(move), "b1c3");
    GuiMove coordinate;
    EXPECT_EQ(ReadCoordinateMove(position, "e2c3", EnglishPieceLetters(), coordinate), "");
}

TEST(ReadLegality, PinnedTwinLeavesTheOtherKnight) {
    // b1 knight pinned along the first rank by the queen on a1.
    GuiPosition position = FromFen("4k3/8/8/8/8/5N2/8/qN2K3 w - - 0 1");
    GuiMove move;
    // Knights on f3 and b1 both reach d2. Moving the b1 knight would open the line from a1 through
    // c1 and d1 to the king on e1, so f3 remains without a disambiguating letter in the text.
    ASSERT_TRUE(ReadMoveText(position, "Nd2", move));
    EXPECT_EQ(CoordinateText(move), "f3d2");
}

TEST(ReadLegality, MovesThatIgnoreCheckAreRefused) {
    GuiPosition position = FromFen("4k3/8/8/8/8/8/4r3/R3K3 w Q - 0 1");  // rook e2 gives check
    GuiMove move;
    // These fail for different reasons: Ra2 neither blocks nor captures the adjacent rook, Ra8+
    // gives check but leaves White's own king in check, O-O-O would castle out of check, and Kf2
    // and Kd2 stay on the second rank that the rook covers.
    for (const char* text : {"Ra2", "Ra8+", "O-O-O", "Kf2", "Kd2", "a1a2"})
        EXPECT_FALSE(ReadMoveText(position, text, move)) << text;
    ASSERT_TRUE(ReadMoveText(position, "Kxe2", move));
    EXPECT_EQ(move.captured, BlackRook);
}

TEST(ReadCoordinateMove, SanOfLegalMovesAndEmptyOtherwise) {
    GuiPosition position;
    position.Reset();
    GuiMove move;
    EXPECT_EQ(ReadCoordinateMove(position, "g1f3", EnglishPieceLetters(), move), "Nf3");
    EXPECT_EQ(move.piece, WhiteKnight);
    EXPECT_EQ(ReadCoordinateMove(position, "g1f3", GermanPieceLetters(), move), "Sf3");
    // The e2 pawn cannot reach e5, so the SAN result is empty, yet the record still holds both
    // squares. A caller must therefore test the returned string and not the record to learn
    // whether the move is legal.
    EXPECT_EQ(ReadCoordinateMove(position, "e2e5", EnglishPieceLetters(), move), "");
    EXPECT_EQ(CoordinateText(move), "e2e5") << "the record is filled as far as it was read";
    EXPECT_EQ(ReadCoordinateMove(position, "e2", EnglishPieceLetters(), move), "");
    EXPECT_EQ(ReadCoordinateMove(position, "j2j4", EnglishPieceLetters(), move), "");

    GuiPosition promote = FromFen(Promote);
    // A queen on d8 checks the king on h8, yet the expected text has no plus sign: the SAN given
    // back here carries no check mark. The German form below also drops the equals sign before the
    // piece letter, giving exd8S.
    EXPECT_EQ(ReadCoordinateMove(promote, "e7d8q", EnglishPieceLetters(), move), "exd8=Q");
    EXPECT_EQ(move.promotion, WhiteQueen);
    EXPECT_EQ(ReadCoordinateMove(promote, "e7d8n", GermanPieceLetters(), move), "exd8S");
    // The promotion letter is required exactly when a pawn reaches the last rank: e7e8 fails
    // without it and e2e4q fails with it.
    EXPECT_EQ(ReadCoordinateMove(promote, "e7e8", EnglishPieceLetters(), move), "");
    GuiPosition start;
    start.Reset();
    EXPECT_EQ(ReadCoordinateMove(start, "e2e4q", EnglishPieceLetters(), move), "");
}

// The same game in SAN, in German SAN, in coordinates and in long algebraic
// reaches the same position.
TEST(ReadSpellings, ThreeSpellingsOfOneGameAgree) {
    const std::vector<std::vector<std::string_view>> spellings = {
        {"e4",   "e5",   "Nf3", "Nc6", "Bb5",  "a6",   "Bxc6", "dxc6", "O-O", "f6",  "d4",
         "exd4", "Nxd4", "c5",  "Nb3", "Qxd1", "Rxd1", "Bg4",  "f3",   "Be6", "Nc3", "Ne7"},
        {"e4",   "e5",   "Sf3", "Sc6", "Lb5",  "a6",   "Lxc6", "dxc6", "0-0", "f6",  "d4",
         "exd4", "Sxd4", "c5",  "Sb3", "Dxd1", "Txd1", "Lg4",  "f3",   "Le6", "Sc3", "Se7"},
        {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5c6", "d7c6", "e1g1", "f7f6", "d2d4",
         "e5d4", "f3d4", "c6c5", "d4b3", "d8d1", "f1d1", "c8g4", "f2f3", "g4e6", "b1c3", "g8e7"},
        {"e2-e4",  "e7-e5",  "Ng1-f3", "Nb8-c6", "Bf1-b5", "a7-a6", "Bb5xc6", "d7xc6",
         "O-O",    "f7-f6",  "d2-d4",  "e5xd4",  "Nf3xd4", "c6-c5", "Nd4-b3", "Qd8xd1",
         "Rf1xd1", "Bc8-g4", "f2-f3",  "Bg4-e6", "Nb1-c3", "Ng8-e7"},
    };
    std::vector<std::string> results;
    for (const auto& moves : spellings) {
        GuiPosition position;
        position.Reset();
        for (std::string_view text : moves) {
            GuiMove move;
            ASSERT_TRUE(ReadMoveText(position, text, move)) << text;
            position.MakeMove(move);
        }
        results.push_back(WriteFen(position));
    }
    // Castling cost White both rights while Black keeps kq. The clock stands at 3 because f3 was
    // the last pawn move, followed by Be6, Nc3 and Ne7, and after 22 half-moves the next one is
    // White's twelfth.
    EXPECT_EQ(results[0], "r3kb1r/1pp1n1pp/p3bp2/2p5/4P3/1NN2P2/PPP3PP/R1BR2K1 w kq - 3 12");
    for (const std::string& fen : results) EXPECT_EQ(fen, results[0]);
}

// Every legal move of the reference positions, written as SAN (English and
// German) and as coordinates, reads back as the same move.
TEST(ReadSpellings, WrittenMovesReadBack) {
    // The fifth position forces full disambiguation: knights on b3, b5, f3 and f5 all reach d4,
    // and the b5 knight shares its file with b3 and its rank with f5, so neither file nor rank
    // alone names it.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/8/8/1N3N2/8/1N3N2/8/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/Q6Q/8/Q3K2Q w - - 0 1",
    };
    for (const char* fen : fens) {
        GuiPosition position = FromFen(fen);
        for (const GuiMove& move : LegalMoves(position)) {
            // The reader is fed text that the writers themselves produced, so castling, promotions
            // and captures in these positions are covered without being listed by hand.
            for (const std::string& text :
                 {WriteSan(position, move, EnglishPieceLetters()),
                  WriteSan(position, move, GermanPieceLetters()), CoordinateText(move)}) {
                GuiMove read;
                ASSERT_TRUE(ReadMoveText(position, text, read)) << text << " in " << fen;
                EXPECT_TRUE(SameMove(read, move)) << text << " read as " << CoordinateText(read);
            }
        }
    }
}

}  // namespace
}  // namespace velmora::chess::testing
