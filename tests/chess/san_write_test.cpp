// SAN writing: disambiguation as the notation defines it (pseudo-legal
// twins count), captures, promotions, castling, local letters, check marks.
#include "chess_test_support.h"

namespace velmora::chess::testing {
namespace {

// One row of the table: a position, a move given as two squares, and the text expected with each
// letter table. A promotion of 0 means the move does not promote.
struct SanCase {
    const char* fen;
    const char* from;
    const char* to;
    PieceCode promotion;
    const char* english;
    const char* german;
};

// TryMove checks the move and fills it in without playing it, so WriteSan still sees the position
// before the move, where the twins and the captured piece stand. The check is an EXPECT because
// ASSERT macros cannot be used in a function that returns a value.
std::string San(const SanCase& c, const PieceLetters& letters) {
    GuiPosition position = FromFen(c.fen);
    GuiMove move;
    EXPECT_TRUE(position.TryMove(Sq(c.from), Sq(c.to), c.promotion, move)) << c.from << c.to;
    return WriteSan(position, move, letters);
}

TEST(WriteSan, Table) {
    // WriteSan adds no check mark, so a8=Q and Qxd8 stand without "+" although both attack the
    // king on e8. Castling is entered as the king's two-square step, e1 to g1. The German table
    // also drops the "=" before the promotion piece.
    const SanCase cases[] = {
        // Both knights reach d2: the file tells them apart.
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, "Nbd2", "Sbd2"},
        // Rooks on one file: the rank does.
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, "R1a3", "T1a3"},
        // The b1 knight is pinned but still counts as a twin.
        {"4k3/8/8/8/8/5N2/8/qN2K3 w - - 0 1", "f3", "d2", 0, "Nfd2", "Sfd2"},
        // Three queens: file and rank both needed.
        {"K3k3/8/8/8/7Q/8/8/Q3r2Q w - - 0 1", "h4", "e1", 0, "Qh4xe1", "Dh4xe1"},
        // A twin that cannot reach the target adds nothing.
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1", "d1", 0, "Rd1", "Td1"},
        {"r3k2r/8/8/8/8/8/8/4K3 b - - 0 1", "h8", "f8", 0, "Rf8", "Tf8"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1", "f3", 0, "Nf3", "Sf3"},
        {"4k3/8/8/8/8/8/8/1B2K3 w - - 0 1", "b1", "e4", 0, "Be4", "Le4"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, "exd5", "exd5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, "exd6", "exd6"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", Queen, "a8=Q", "a8D"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "b8", Knight, "axb8=N", "axb8S"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2", "a1", Rook, "a1=R", "a1T"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", 0, "O-O", "O-O"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8", "c8", 0, "O-O-O", "O-O-O"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "f1", 0, "Kf1", "Kf1"},
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d8", 0, "Qxd8", "Dxd8"},
    };
    for (const SanCase& c : cases) {
        EXPECT_EQ(San(c, EnglishPieceLetters()), c.english) << c.fen;
        EXPECT_EQ(San(c, GermanPieceLetters()), c.german) << c.fen;
    }
}

TEST(WriteSan, LocalTablesUseTheLanguageLetters) {
    // French letters: R(oi) D(ame) T(our) F(ou) C(avalier).
    const PieceLetters french = MakeLocalPieceLetters('R', 'D', 'T', 'F', 'C');
    // The expected texts stay empty because San does not read them; the result is compared with a
    // literal below.
    const SanCase knight{"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1", "f3", 0, "", ""};
    EXPECT_EQ(San(knight, french), "Cf3");
    const SanCase promotion{"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", Bishop, "", ""};
    EXPECT_EQ(San(promotion, french), "a8F");
}

TEST(CheckMarks, FoolsMateIsWrittenWithHash) {
    GuiPosition position;
    position.Reset();
    Play(position, {"f3", "e5", "g4"});
    GuiMove queen;
    ASSERT_TRUE(ReadMoveText(position, "Qh4", queen));
    // The order matters: the SAN needs the position before the move, the mark the position after
    // it. "Qh4" is read without its mark, so the "#" can only come from CheckMark.
    const std::string san = WriteSan(position, queen, EnglishPieceLetters());
    position.MakeMove(queen);
    EXPECT_EQ(san + std::string(CheckMark(position)), "Qh4#");
    EXPECT_TRUE(position.IsMate());
}

TEST(CheckMarks, PlusForCheckNothingOtherwise) {
    GuiPosition position;
    position.Reset();
    Play(position, {"e4", "e5", "Qh5", "Nc6"});
    EXPECT_EQ(CheckMark(position), "");
    Play(position, {"Qxf7+"});
    EXPECT_EQ(CheckMark(position), "+") << "the king can take the queen";
    // Asking for the mark must leave the position unchanged, so the FEN is compared before and
    // after a further call.
    const std::string before = WriteFen(position);
    (void)CheckMark(position);
    EXPECT_EQ(WriteFen(position), before);
}

TEST(CoordinateText, PromotionLetterIsUpperCaseForBothColours) {
    GuiPosition white = FromFen("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    GuiMove move;
    ASSERT_TRUE(white.TryMove(Sq("e7"), Sq("e8"), Queen, move));
    EXPECT_EQ(CoordinateText(move), "e7e8Q");
    GuiPosition black = FromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    ASSERT_TRUE(black.TryMove(Sq("a2"), Sq("a1"), Knight, move));
    EXPECT_EQ(CoordinateText(move), "a2a1N");
    // Black moves again from the same position because TryMove played nothing. The reused move
    // still holds the knight promotion, which must be overwritten or the text would end in "N".
    ASSERT_TRUE(black.TryMove(Sq("e8"), Sq("d7"), 0, move));
    EXPECT_EQ(CoordinateText(move), "e8d7");
}

}  // namespace
}  // namespace velmora::chess::testing
