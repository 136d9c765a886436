// The notation view in the real main frame: its compact one-line texts, the
// word wrap and colours of the move text, taps that jump to a move, the
// wide mode, the scroll range and the context menu.
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "views/clock_double.h"

namespace velmora::views::testing {
namespace {

// Sets up the real frame with the notation view in layout 1 and gives the tests the means to load
// a game, read the laid-out lines and tap on pieces of text. Line numbers and offsets are valid
// for the latest layout only, so the helpers call UpdateLayout before they look anything up
// instead of waiting for a paint.
class NotationView : public ClockFrameFixture {
  protected:
    NotationView() { SetLayout(1); }
    CNotationView* Notation() const { return frame->MainView()->Notation(); }
    void SetLayout(int mode) {
        frame->MainView()->ApplyLayout(mode);
        Settle();
    }
    // Steps forward to the end, so the last move of the main line is the current one after
    // loading, which many tests rely on. A failed assertion returns from this helper alone; the
    // calling test goes on.
    void Load(const std::string& pgn) {
        ASSERT_TRUE(game::testing::LoadText(game, pgn).ok) << pgn;
        while (game.StepForward()) {
        }
        frame->MainView()->RefreshViews(true);
        Notation()->UpdateLayout();
    }
    QString Line(int line) const {
        const NotationLayout& layout = Notation()->Lines();
        const std::int32_t start = layout.LineStarts()[static_cast<std::size_t>(line)];
        // LineStarts and LineEnd are offsets into the shown text, with the end exclusive. The line
        // index must be below the line count.
        return Notation()->ShownText().mid(start, layout.LineEnd(line) - start);
    }
    // The offset in the shown text where `piece` begins.
    std::int32_t OffsetOf(const QString& piece) const {
        const auto at = Notation()->ShownText().indexOf(piece);
        EXPECT_GE(at, 0) << piece.toStdString();
        return static_cast<std::int32_t>(at);
    }
    void ClickText(const QString& piece) {
        Notation()->UpdateLayout();
        // One character past the start, so that the tap lands inside the text and not on the edge
        // to its neighbour.
        const QPoint at = Notation()->PointOfOffset(OffsetOf(piece) + 1);
        ASSERT_FALSE(at.isNull()) << piece.toStdString();
        QTest::mouseClick(Notation()->viewport(), Qt::LeftButton, {}, at);
        Settle();
    }
    // The colour a line (-1: any line) draws the text `piece` in.
    QColor ColourOf(int line, const QString& piece) {
        Notation()->UpdateLayout();
        const int count = Notation()->Lines().LineCount();
        for (int l = line < 0 ? 0 : line; l < (line < 0 ? count : line + 1); ++l)
            for (const CNotationView::Segment& segment : Notation()->LineSegments(l))
                if (segment.text.contains(piece)) return segment.colour;
        ADD_FAILURE() << "no segment holds " << piece.toStdString();
        return {};
    }
    // Gives the view room for exactly `lines` lines of text, as wide as the
    // main area (wide mode) or half as wide.
    void RoomForLines(int lines, bool wide) {
        CNotationView* view = Notation();
        QFont font = view->font();
        font.setPixelSize(40);  // taller than a quarter of the main area: not compact
        view->setFont(font);
        // The part of the widget's height that the viewport does not get. It is added to the
        // height of the lines below, so that the lines themselves have the full room asked for.
        const int frameHeight = view->height() - view->viewport()->height();
        const QSize main = frame->MainView()->size();
        view->setGeometry(0, 0, wide ? main.width() : main.width() / 2,
                          lines * view->LineHeight() + frameHeight);
        Settle();
        ASSERT_EQ(view->VisibleLines(), lines);
        ASSERT_EQ(view->Mode(), wide ? CNotationView::Wide : CNotationView::Normal);
        view->UpdateLayout();
    }
    // The command id is stored in the action's data. An id that is not in the menu gives null,
    // which the callers do not check.
    QAction* MenuItem(int id) const {
        for (QAction* action : Notation()->ContextMenu()->actions())
            if (action->data().toInt() == id) return action;
        return nullptr;
    }
    void RightClick(QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                Notation()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(Notation()->viewport(), &event);
        Settle();
    }
};

// Twenty lines: 1.e4 and, each on a line of its own, the other nineteen
// first moves as top-level variations.
const char kTwentyLines[] =
    "1.e4 (1.d4) (1.c4) (1.Nf3) (1.Nc3) (1.g3) (1.b3) (1.f4) (1.b4) (1.a3) (1.a4) (1.h3) "
    "(1.h4) (1.e3) (1.d3) (1.c3) (1.f3) (1.g4) (1.Na3) (1.Nh3) *";

TEST_F(NotationView, CompactModeShowsTheLevelThenTheLastMoveThenTheAnalysis) {
    SetLayout(0);
    // A strip under the board no taller than a quarter of the main area.
    const QSize main = frame->MainView()->size();
    // The height is exactly a quarter of the main area, the largest that still counts as compact.
    Notation()->setGeometry(0, main.width(), main.width() * 5 / 8, main.height() / 4);
    ASSERT_EQ(Notation()->Mode(), CNotationView::Compact);
    EXPECT_EQ(Notation()->CompactText(), QStringLiteral("3 seconds per move"));
    game::testing::Play(game, "e4");
    EXPECT_EQ(Notation()->CompactText(), QStringLiteral("Last move: 1.e4"));
    game::testing::Play(game, "e5");
    EXPECT_EQ(Notation()->CompactText(), QStringLiteral("Last move: 1...e5"));

    game.playMode = game::Analyse;
    // Once the mode is analysis the last move is no longer shown, so before the first line arrives
    // the text is empty.
    EXPECT_EQ(Notation()->CompactText(), QString()) << "no line yet";
    engine.snapshot.lines = {{"+0.31", "2.Nf3 Nc6 ", 9, 31}};
    // The text is put together from the score and the moves, with one blank before the score and
    // two after it.
    EXPECT_EQ(Notation()->CompactText(), QStringLiteral(" +0.31  2.Nf3 Nc6 "));
    EXPECT_EQ(Notation()->LargestScrollPosition(), 0);
}

TEST_F(NotationView, ALongMainLineWrapsAtBlanksAndContinuedLinesStartWithOne) {
    Load(
        "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3 O-O 9.h3 Nb8 "
        "10.d4 Nbd7 11.c4 c6 12.cxb5 axb5 13.Nc3 Bb7 14.Bg5 b4 15.Nb1 h6 16.Bh4 c5 17.dxe5 "
        "Nxe4 18.Bxe7 Qxe7 19.exd6 Qf6 20.Nbd2 Nxd6 *");
    const NotationLayout& layout = Notation()->Lines();
    ASSERT_GT(layout.LineCount(), 2);
    const int room = Notation()->viewport()->width() - 4;
    for (int line = 0; line < layout.LineCount(); ++line) {
        const QString text = Line(line);
        // The blanks at the ends are trimmed before measuring, as they need no room on the screen.
        EXPECT_LT(layout.Width(text.trimmed()) + 2, room) << text.toStdString();
        if (line == 0) continue;
        // The blank at which a line is broken goes to the start of the next line and is not
        // dropped. That is why joining the lines below gives back the shown text exactly.
        EXPECT_EQ(text.left(1), QStringLiteral(" ")) << text.toStdString();
        EXPECT_NE(text.mid(1, 1), QStringLiteral(" ")) << text.toStdString();
    }
    // Nothing is lost or doubled by the wrap.
    QString joined;
    for (int line = 0; line < layout.LineCount(); ++line) joined += Line(line);
    EXPECT_EQ(joined, Notation()->ShownText());
}

TEST_F(NotationView, TopLevelVariationsStandOnTheirOwnLinesNestedOnesStayInline) {
    const QSize main = frame->MainView()->size();
    // Nearly the full width, so that no line has to wrap and the three lines come from the
    // variation alone.
    Notation()->setGeometry(0, 0, main.width() - 40, main.height() / 2);
    Load("1.e4 e5 2.Nf3 (2.f4 exf4 (2...d5 3.exd5) 3.Nf3) 2...Nc6 3.Bb5 *");
    ASSERT_EQ(Notation()->Lines().LineCount(), 3);
    EXPECT_EQ(Line(0), QStringLiteral("1.e4 e5 2.Nf3"));
    // The top-level variation has square brackets and the nested one keeps its round ones. The
    // leading blank is the one at which the line was broken.
    EXPECT_EQ(Line(1), QStringLiteral(" [2.f4 exf4 (2...d5 3.exd5) 3.Nf3] "));
    EXPECT_EQ(Line(2), QStringLiteral("2...Nc6 3.Bb5 "));

    // The current move (the last one) is red, the rest black or grey.
    EXPECT_EQ(ColourOf(0, QStringLiteral("e4")), QColor(0, 0, 0));
    // The grey gets lighter with the depth: 96 for the variation, 128 for the one nested in it.
    EXPECT_EQ(ColourOf(1, QStringLiteral("2.f4")), QColor(96, 96, 96));
    EXPECT_EQ(ColourOf(1, QStringLiteral("2...d5")), QColor(128, 128, 128));
    EXPECT_EQ(ColourOf(2, QStringLiteral("Nc6")), QColor(0, 0, 0));
    EXPECT_EQ(ColourOf(2, QStringLiteral("3.Bb5")), CNotationView::kCurrentMove);
}

TEST_F(NotationView, TheTextIsLaidOutAgainOnlyWhenItOrTheCurrentMoveChanged) {
    Load("1.e4 e5 2.Nf3 Nc6 *");
    // In Qt repaint() paints before it returns, unlike update(), so the counter read next already
    // includes this paint.
    const auto repaint = [this] {
        Notation()->viewport()->repaint();
        return Notation()->LayoutRuns();
    };
    const int runs = repaint();
    EXPECT_EQ(repaint(), runs) << "a repaint alone";
    game.StepBack(false);
    EXPECT_EQ(repaint(), runs + 1) << "another current move";
    EXPECT_EQ(repaint(), runs + 1);
    game.header.result = game::ResultDraw;
    EXPECT_EQ(repaint(), runs + 2) << "a result line";
    game.Current()->comment = "quiet";
    // The comment was written straight into the node, so the tree has to be told that its text is
    // out of date.
    game.tree.InvalidateText();
    EXPECT_EQ(repaint(), runs + 3) << "another text";
    frame->MainView()->RefreshViews(false);
    // An explicit refresh lays out again although neither the text nor the current move differs
    // from the last paint.
    EXPECT_EQ(repaint(), runs + 4) << "a refresh of the views";
}

TEST_F(NotationView, ATapOnAMoveOrItsCommentReplaysItThroughTheMovePath) {
    Load("1.e4 {best by test} e5 2.Nf3 Nc6 *");
    ASSERT_EQ(CurrentSan(), "Nc6");
    engine.calls.clear();
    // The comment belongs to the move it follows, so a tap inside it goes to 1.e4.
    ClickText(QStringLiteral("by test"));
    EXPECT_EQ(CurrentSan(), "e4");
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.front(), "Stop");
    EXPECT_EQ(platform.waits, std::vector<int>{100}) << "a moment on the position before";
    ClickText(QStringLiteral("2.Nf3"));
    EXPECT_EQ(CurrentSan(), "Nf3");
    EXPECT_EQ(MainLine(), "e4 e5 Nf3 Nc6") << "replaying keeps the game";
    EXPECT_EQ(ColourOf(-1, QStringLiteral("2.Nf3")), CNotationView::kCurrentMove);
}

TEST_F(NotationView, WideModeTakesTheMainAreaItsHeaderAsksForDetailsTheCurrentMoveLeavesIt) {
    Load("[White \"Anna\"]\n[Black \"Boris\"]\n\n1.d4 d5 2.c4 *");
    const QRect normal = Notation()->geometry();
    QTest::mouseClick(Notation()->viewport(), Qt::LeftButton, {},
                      Notation()->EnlargeButton().center());
    Settle();
    ASSERT_EQ(Notation()->Mode(), CNotationView::Wide);
    EXPECT_EQ(Notation()->geometry(), frame->MainView()->rect());

    QTest::mouseClick(Notation()->viewport(), Qt::LeftButton, {},
                      QPoint(Notation()->viewport()->width() / 2, 5));
    Settle();
    EXPECT_EQ(dialogs.Count("GameDetails"), 1);

    engine.calls.clear();
    // 2.c4 is already the current move after loading, so there is nothing to replay and the tap
    // just ends the wide mode.
    ClickText(QStringLiteral("2.c4"));
    EXPECT_EQ(Notation()->Mode(), CNotationView::Normal);
    EXPECT_EQ(Notation()->geometry(), normal);
    EXPECT_EQ(CurrentSan(), "c4");
    EXPECT_TRUE(engine.calls.empty()) << "nothing replayed, the engine untouched";
    EXPECT_TRUE(platform.sounds.empty());
}

// One case of the scroll range for twenty lines of text with room for eight; `largest` is the
// expected last position.
struct ScrollCase {
    const char* name;
    bool wide;
    bool result;
    int largest;
};

// GoogleTest finds this function through the namespace of its argument and prints the case's name
// with it instead of the raw bytes.
void PrintTo(const ScrollCase& c, std::ostream* out) {
    *out << c.name;
}

class NotationScroll : public NotationView, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(NotationScroll, TwentyLinesWithEightVisible) {
    const ScrollCase& c = GetParam();
    Load(kTwentyLines);
    if (c.result) game.header.result = game::ResultWhiteWins;
    if (c.wide) {
        // The wide mode is entered by the button first, because RoomForLines sets the size and
        // checks the mode but does not switch it.
        QTest::mouseClick(Notation()->viewport(), Qt::LeftButton, {},
                          Notation()->EnlargeButton().center());
        Settle();
    }
    RoomForLines(8, c.wide);
    // The count stays at twenty even with a result: the result line is not part of the text lines
    // and shows up just in the scroll range.
    ASSERT_EQ(Notation()->Lines().LineCount(), 20);
    EXPECT_EQ(Notation()->LargestScrollPosition(), c.largest);
    EXPECT_EQ(Notation()->verticalScrollBar()->maximum(), c.largest);
}

// Without a result the range is 20 - 8 = 12. The result line makes it 13, and the wide mode takes
// another three lines, which gives 16.
INSTANTIATE_TEST_SUITE_P(Cases, NotationScroll,
                         ::testing::Values(ScrollCase{"Normal", false, false, 12},
                                           ScrollCase{"NormalWithResult", false, true, 13},
                                           ScrollCase{"WideWithResult", true, true, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotationView, TheCurrentMovesLineScrollsToTheTopAsFarAsTheTextAllows) {
    Load(kTwentyLines);
    RoomForLines(8, false);
    EXPECT_EQ(Notation()->ScrollPosition(), 0) << "1.e4 is on the first line";
    // The n-th first move (0 is 1.e4) from the start.
    const auto playFirstMove = [this](int n) {
        while (game.StepBack(false)) {
        }
        game::MoveNode* child = game.Current()->firstChild;
        // Walks the siblings without a check, so n must stay below the twenty first moves.
        for (int i = 0; i < n; ++i) child = child->nextSibling;
        game.StepForward(child);
        Notation()->UpdateLayout();
    };
    playFirstMove(2);
    EXPECT_EQ(CurrentSan(), "c4");
    EXPECT_EQ(Notation()->ScrollPosition(), 2);
    playFirstMove(15);
    EXPECT_EQ(Notation()->ScrollPosition(), 12) << "clamped to the largest position";
}

TEST_F(NotationView, WheelAndPageKeysScrollHomeAndEndGoToTheStartAndEnd) {
    Load(kTwentyLines);
    RoomForLines(8, false);
    QWheelEvent wheel(QPointF(20, 20), Notation()->viewport()->mapToGlobal(QPointF(20, 20)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(Notation()->viewport(), &wheel);
    const int afterWheel = Notation()->ScrollPosition();
    // Just the direction is checked, as the number of lines per wheel notch is not set here.
    EXPECT_GT(afterWheel, 0);
    Key(Qt::Key_PageDown);
    // A page is the eight visible lines, limited to 12. From position 3 it would go to 11, and
    // Page Up then returns to 3; from 5 it would stop at 12 and return to 4.
    EXPECT_EQ(Notation()->ScrollPosition(), std::min(12, afterWheel + 8));
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Notation()->ScrollPosition(), std::min(12, afterWheel + 8) - 8);
    EXPECT_EQ(CurrentSan(), "e4") << "scrolling moves nothing";
    Key(Qt::Key_Home);
    EXPECT_TRUE(game.Current()->IsRoot());
    Key(Qt::Key_End);
    EXPECT_EQ(CurrentSan(), "e4");

    // Home from inside a nested variation goes all the way to the start.
    Load("1.e4 e5 2.Nf3 (2.f4 exf4 (2...d5 3.exd5)) 2...Nc6 *");
    ClickText(QStringLiteral("3.exd5"));
    ASSERT_EQ(CurrentSan(), "exd5");
    Key(Qt::Key_Home);
    EXPECT_TRUE(game.Current()->IsRoot());
}

TEST_F(NotationView, TheContextMenusStatesAtTheStartAndInsideAVariation) {
    RightClick(QPoint(20, 20));
    ASSERT_TRUE(Notation()->ContextMenu()->isVisible());
    // At the start there is no current move, so there is nothing to comment, delete or promote.
    EXPECT_FALSE(MenuItem(ID_NOTATION_ENTER_COMMENT)->isEnabled());
    EXPECT_FALSE(MenuItem(ID_NOTATION_DELETE_LINE)->isEnabled());
    EXPECT_FALSE(MenuItem(ID_NOTATION_PROMOTE_LINE)->isEnabled());
    EXPECT_FALSE(MenuItem(ID_NOTATION_DELETE_REMAINING)->isEnabled());
    EXPECT_FALSE(MenuItem(ID_NOTATION_HUMAN_HUMAN)->isChecked());
    // Closed here, so that the visibility checked after the long press cannot be left over from
    // the right click.
    Notation()->ContextMenu()->hide();

    Load("1.e4 e5 2.Nf3 (2.f4 exf4 3.Nf3) 2...Nc6 *");
    ClickText(QStringLiteral("exf4"));
    ASSERT_EQ(CurrentSan(), "exf4");
    game.playMode = game::HumanHuman;
    // A long press opens the menu too.
    const QPoint at(20, 20);
    QTest::mousePress(Notation()->viewport(), Qt::LeftButton, {}, at);
    // The extra 200 ms leave room for a late timer. The release that follows must not count as a
    // tap, or it could jump to a move under the pointer.
    QTest::qWait(CNotationView::kLongPressMs + 200);
    QTest::mouseRelease(Notation()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Notation()->ContextMenu()->isVisible());
    EXPECT_EQ(CurrentSan(), "exf4") << "a long press is no tap";
    EXPECT_TRUE(MenuItem(ID_NOTATION_ENTER_COMMENT)->isEnabled());
    EXPECT_TRUE(MenuItem(ID_NOTATION_DELETE_LINE)->isEnabled());
    EXPECT_TRUE(MenuItem(ID_NOTATION_PROMOTE_LINE)->isEnabled());
    EXPECT_TRUE(MenuItem(ID_NOTATION_DELETE_REMAINING)->isEnabled());
    EXPECT_TRUE(MenuItem(ID_NOTATION_HUMAN_HUMAN)->isChecked());

    MenuItem(ID_NOTATION_PROMOTE_LINE)->trigger();
    Settle();
    // The whole variation 2.f4 exf4 3.Nf3 moves up into the main line, although the command was
    // given on exf4 in the middle of it.
    EXPECT_EQ(MainLine(), "e4 e5 f4 exf4 Nf3");
    EXPECT_EQ(Line(1), QStringLiteral(" [2.Nf3 Nc6] ")) << "the old main line is the variation";
}

}  // namespace
}  // namespace velmora::views::testing
