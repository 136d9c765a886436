// Moves typed on the keyboard while the board has the focus.
#include "board_test_support.h"
#include "dialogs/piece_button.h"
#include "dialogs/promotion_dlg.h"
#include "views/typed_move.h"

namespace velmora::views::testing {
namespace {

// What MatchTypedMove should report for one text. A `complete` text is played at once, a
// `playable` one that is not complete waits for Enter. `promotionOpen` means that the squares are
// settled but the piece is not: "e8" is neither playable nor complete, yet its move already has e7
// and e8.
struct TypedCase {
    const char* fen;
    const char* typed;
    bool playable;
    bool complete;
    bool promotionOpen;
    const char* from;  // of the move meant, when there is one
    const char* to;
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of
// TypedCase. Failures then show the typed text instead of raw bytes.
void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

class TypedMoves : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedMoves, MeanTheMoveWhoseTextTheyAre) {
    const TypedCase& c = GetParam();
    chess::GuiPosition position;
    ASSERT_TRUE(chess::ReadFen(position, c.fen));
    // Matching must leave the position as it was; comparing the FEN before and after also covers
    // side to move, castling rights and counters.
    const std::string before = chess::WriteFen(position);
    const TypedMove typed = MatchTypedMove(position, c.typed);
    EXPECT_EQ(typed.playable, c.playable) << c.typed;
    EXPECT_EQ(typed.complete, c.complete) << c.typed;
    EXPECT_EQ(typed.promotionOpen, c.promotionOpen) << c.typed;
    if (c.from) {
        EXPECT_EQ(typed.move.from, Sq(c.from)) << c.typed;
        EXPECT_EQ(typed.move.to, Sq(c.to)) << c.typed;
    }
    EXPECT_EQ(chess::WriteFen(position), before);
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kCastles = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
constexpr const char* kTwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// The pawn on e7 can step to e8 or take the rook on d8, so both kinds of promotion text have a
// legal move.
constexpr const char* kPromotion = "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedMoves,
    ::testing::Values(TypedCase{kStart, "e4", true, true, false, "e2", "e4"},
                      TypedCase{kStart, "e2e4", true, true, false, "e2", "e4"},
                      TypedCase{kStart, "e2", false, false, false, nullptr,
                                nullptr},  // still typing
                      TypedCase{kStart, "Nf3", true, true, false, "g1", "f3"},
                      TypedCase{kStart, "Sf3", true, true, false, "g1", "f3"},  // German letters
                      TypedCase{kStart, "Ng1-f3", true, false, false, "g1", "f3"},
                      TypedCase{kStart, "e5", false, false, false, nullptr, nullptr},
                      // Short castling is a prefix of long castling: only Enter plays it.
                      TypedCase{kCastles, "O-O", true, false, false, "e1", "g1"},
                      TypedCase{kCastles, "0-0-0", true, true, false, "e1", "c1"},
                      TypedCase{kCastles, "e1g1", true, true, false, "e1", "g1"},
                      // Two knights reach d2: the square alone names neither.
                      TypedCase{kTwoKnights, "Nd2", false, false, false, nullptr, nullptr},
                      TypedCase{kTwoKnights, "Nbd2", true, true, false, "b1", "d2"},
                      TypedCase{kTwoKnights, "Nfd2", true, true, false, "f3", "d2"},
                      // A pawn to its last rank: the piece is still to come.
                      TypedCase{kPromotion, "e8", false, false, true, "e7", "e8"},
                      TypedCase{kPromotion, "e8=N", true, true, false, "e7", "e8"},
                      TypedCase{kPromotion, "exd8Q", true, true, false, "e7", "d8"},
                      TypedCase{kPromotion, "e7e8r", true, true, false, "e7", "e8"}));

class BoardKeyboard : public BoardViewTest {
  protected:
    // Sends one key per character, so the view matches the text anew as it grows and may play
    // before the last character of a longer string.
    void Type(const char* text) { QTest::keyClicks(view.get(), text); }
    void Enter() { QTest::keyClick(view.get(), Qt::Key_Return); }
};

TEST_F(BoardKeyboard, AMoveIsPlayedAsSoonAsItsTextIsComplete) {
    Open();
    Type("Nf");
    EXPECT_TRUE(path.moves.empty());
    // Unfinished text is kept without a beep, waiting for the target's rank.
    EXPECT_EQ(view->TypedText(), "Nf");
    Type("3");
    ASSERT_EQ(path.moves.size(), 1u);
    EXPECT_EQ(path.moves[0].from, Sq("g1"));
    // Playing a move empties the text; otherwise the next move would be appended to "Nf3".
    EXPECT_TRUE(view->TypedText().isEmpty());
}

TEST_F(BoardKeyboard, EnterPlaysAPrefixOfALongerMoveAndRefusesNonsense) {
    SetFen(kCastles);
    Open();
    // Both castlings are legal here and "O-O" begins "O-O-O", so playing at once would make the
    // long one impossible to type.
    Type("O-O");
    EXPECT_TRUE(path.moves.empty());
    Enter();
    ASSERT_EQ(path.moves.size(), 1u);
    EXPECT_EQ(path.moves[0].to, Sq("g1"));

    path.moves.clear();
    // The pawn on a2 reaches a3 or a4 but not a5, and it is still White's turn, as the castling
    // was recorded but not made on `position`. Enter refuses the text with a beep and drops it, so
    // it cannot spoil the next move.
    Type("a5");
    Enter();
    EXPECT_TRUE(path.moves.empty());
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(view->TypedText().isEmpty());
}

TEST_F(BoardKeyboard, EscapeAndBackspaceEditTheText) {
    Open();
    Type("e3");
    ASSERT_EQ(path.moves.size(), 1u);  // e3 is complete at once
    path.moves.clear();
    // Escape drops the whole text, Backspace the last character: "Nc" becomes "N", and "f3" then
    // completes "Nf3". Had the "d" survived Escape, the text would be "dNf3" and match nothing.
    Type("d");
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(view->TypedText().isEmpty());
    Type("Nc");
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(view->TypedText(), "N");
    Type("f3");
    ASSERT_EQ(path.moves.size(), 1u);
    EXPECT_EQ(path.moves[0].to, Sq("f3"));
}

TEST_F(BoardKeyboard, APawnTypedToTheLastRankAsksForThePiece) {
    SetFen(kPromotion);
    Open();
    // Set up before typing, because the dialog has to be answered while the key press that opened
    // it is still being handled.
    WhenModalOpens([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<dialogs::PieceButton*>("B"), Qt::LeftButton);
    });
    Type("e8");
    // "e8" alone is not complete, since a piece letter as in "e8=N" may follow. Enter says that
    // none will, and the choice passes to the dialog.
    Enter();
    ASSERT_EQ(path.moves.size(), 1u);
    EXPECT_EQ(path.moves[0].promotion, chess::WhiteBishop);
}

TEST_F(BoardKeyboard, TypedMovesAreRefusedWhileTheEngineThinks) {
    Open();
    host.thinking = true;
    Type("e4");
    EXPECT_TRUE(path.moves.empty());
    // Two keys but one beep: the refusal is for the move, not for each character.
    EXPECT_EQ(host.beeps, 1);
}

}  // namespace
}  // namespace velmora::views::testing
