// The notation text in display and PGN form, its colours, the annotation
// vocabulary, the header texts and the text codec.
#include <gtest/gtest.h>

#include <algorithm>

#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"
#include "game/comment_edit.h"
#include "game/nag_table.h"
#include "game/notation_text.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using testing::LoadText;
using testing::Play;

// Checks the texts made from a game: the movetext for display and for PGN, its colour runs, short
// line summaries, annotation symbols, header lines and the text codec. Most tests load PGN with
// LoadText or play moves with Play, then compare BuildMoveText with BuildMoveTextPgn. Piece
// letters are set on the game before loading, so the two forms differ visibly. Node offsets and
// colour runs describe the built display text, so they are read after a call to BuildMoveText.
// Code that writes to a node directly must call InvalidateText before the text is asked for again.
std::u16string Wide(const std::string& s) {
    return chess::WidenText(s);
}

// 1.e4 e5 2.Nf3 $1 {strong} (2.f4 exf4) Nc6, with German letters.
void StrongGame(ChessGame& game) {
    // The letters must be in place before the load, because the moves take their local spelling
    // while they are read.
    game.localLetters = chess::GermanPieceLetters();
    // A failed ASSERT leaves just this helper, which is why it returns void; the calling test runs
    // on.
    ASSERT_TRUE(
        LoadText(game, "[Event \"x\"]\n\n1. e4 e5 2. Nf3 $1 {strong} (2. f4 exf4) Nc6 *\n").ok);
}

// The display drops the braces, turns $1 into "!" and repeats "2..." after the variation, while
// PGN goes on with a bare Nc6. Both texts end in a blank.
TEST(NotationText, DisplayAndPgnFormsOfTheSameGame) {
    ChessGame game;
    StrongGame(game);
    EXPECT_EQ(BuildMoveTextPgn(game.tree), "1.e4 e5 2.Nf3 $1 {strong} (2.f4 exf4) Nc6 ");
    EXPECT_EQ(BuildMoveText(game.tree), u"1.e4 e5 2.Sf3! strong [2.f4 exf4] 2...Sc6 ");
}

TEST(NotationText, NumbersBracketsAndAnnotations) {
    struct Case {
        const char* pgn;  // read with the German letters
        const char* fen;  // empty: standard start
        const char* display;
        const char* written;  // PGN form
    };
    // In the nested row the first variation gets square brackets and the one inside it round ones.
    // After the inner bracket closes, the display says "2...d6" where PGN writes "d6". $145 is
    // shown as RR in front of the move number, not behind the move.
    const Case cases[] = {
        {"", "", "", ""},
        {"1... e5 2. Nf3", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "1...e5 2.Sf3 ", "1...e5 2.Nf3 "},
        {"1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Nf3", "",
         "1.e4 e5 [1...c5 2.Sf3 (2.c3 d5) 2...d6] 2.Sf3 ",
         "1.e4 e5 (1...c5 2.Nf3 (2.c3 d5) d6) 2.Nf3 "},
        {"1. e4 $3 $18 {the best} e5", "", "1.e4!!+- the best e5 ", "1.e4 $3 $18 {the best} e5 "},
        {"1. e4 $145 e5", "", "RR1.e4 e5 ", "1.e4 $145 e5 "},
        {"1. e4 $7 $99 e5", "", "1.e4 e5 ", "1.e4 $7 $99 e5 "},  // no symbols for these
        {"{Start} 1. e4", "", "Start 1.e4 ", "{Start} 1.e4 "},
        {"1. e4 ({idea} 1. d4) e5", "", "1.e4 [idea 1.d4] 1...e5 ", "1.e4 ({idea} 1.d4) e5 "},
        {"1. e7e8q", "8/4P3/8/8/8/k7/8/4K3 w - - 0 1", "1.e8D ", "1.e8=Q "},
    };
    for (const Case& c : cases) {
        ChessGame game;
        game.localLetters = chess::GermanPieceLetters();
        std::string text = "[Event \"x\"]\n";
        // The FEN tag stands without a SetUp tag; the position has to be taken from it all the
        // same.
        if (*c.fen) text += std::string("[FEN \"") + c.fen + "\"]\n";
        text += std::string("\n") + c.pgn + " *\n";
        ASSERT_TRUE(LoadText(game, text).ok) << c.pgn;
        EXPECT_EQ(BuildMoveText(game.tree), Wide(c.display)) << c.pgn;
        EXPECT_EQ(BuildMoveTextPgn(game.tree), c.written) << c.pgn;
    }
}

TEST(NotationText, CommentsAreShownAsUtf8OrWindows1252) {
    ChessGame game;
    Play(game, "e4 e5");
    // The literal is split after \xBC because a hex escape swallows all hex digits that follow,
    // and the "c" of "ckstein" is one.
    game.tree.Root().firstChild->comment =
        "D\xC3\xBC"
        "ckstein \xE2\x82\xAC";  // UTF-8
    // A lone 0xFC is not valid UTF-8, so this comment is read as Windows-1252. The coding is
    // chosen for each comment, not for the whole game.
    game.tree.Root().firstChild->firstChild->comment =
        "D\xFC"
        "ckstein \x80";  // Windows-1252
    EXPECT_EQ(BuildMoveText(game.tree), u"1.e4 D\u00FCckstein \u20AC e5 D\u00FCckstein \u20AC ");
    // The PGN form keeps the bytes.
    EXPECT_EQ(BuildMoveTextPgn(game.tree),
              "1.e4 {D\xC3\xBC"
              "ckstein \xE2\x82\xAC} e5 {D\xFC"
              "ckstein \x80} ");
}

TEST(NotationText, CacheAndOffsets) {
    ChessGame game;
    StrongGame(game);
    // Held by value, so the later comparisons use the text as it was first built.
    const std::u16string first = BuildMoveText(game.tree);
    // Served from the cache until the tree changes.
    game.tree.Root().firstChild->comment = "changed behind the cache's back";
    EXPECT_EQ(BuildMoveText(game.tree), first);
    // Assigning to a node's field does not reach the cache; without this call readers would go on
    // getting the old text.
    game.tree.InvalidateText();
    EXPECT_NE(BuildMoveText(game.tree), first);
    game.tree.Root().firstChild->comment.clear();
    game.tree.InvalidateText();
    const std::u16string& text = BuildMoveText(game.tree);
    // Every node's offset points at its text.
    game.tree.ForEachNode([&](const MoveNode& node) {
        const std::u16string san = Wide(node.sanLocal);
        // The offset may stand at the move number instead of the move, as with the four characters
        // of "2..." before Sc6, so a short gap is allowed. The search starts at the offset, so the
        // subtraction below cannot go negative.
        const std::size_t at = text.find(san, static_cast<std::size_t>(node.textOffset));
        EXPECT_NE(at, std::u16string::npos) << node.sanEnglish;
        EXPECT_LE(at - static_cast<std::size_t>(node.textOffset), 6u) << node.sanEnglish;
    });
    // A stored move empties the cache.
    while (game.StepForward()) {
    }
    // The loop has walked to 2...Nc6, so this becomes White's third move. No InvalidateText is
    // needed, since storing a move does it.
    Play(game, "Bb5");
    EXPECT_NE(BuildMoveText(game.tree).find(u"3.Lb5"), std::u16string::npos);
}

TEST(ColourRuns, DepthsCommentsAndHighlight) {
    ChessGame game;
    ASSERT_TRUE(
        LoadText(game, "[Event \"x\"]\n\n1. e4 {c} e5 (1... c5 2. Nf3 (2. c3) d6) 2. Nf3 *\n").ok);
    const std::u16string& text = BuildMoveText(game.tree);
    // Fatal on purpose: the positions checked below are counted in exactly this text.
    ASSERT_EQ(text, u"1.e4 c e5 [1...c5 2.Nf3 (2.c3) 2...d6] 2.Nf3 ");
    const ColourRuns& runs = game.tree.Runs();
    auto at = [&](const char16_t* piece) {
        return runs.ColourAt(static_cast<std::int32_t>(text.find(piece)));
    };
    EXPECT_EQ(at(u"1.e4"), MainLineColour);
    EXPECT_EQ(at(u"c e5"), CommentColour);
    EXPECT_EQ(at(u"e5"), MainLineColour);
    EXPECT_EQ(at(u"[1...c5"), VariationColour);
    EXPECT_EQ(at(u"1...c5"), VariationColour);
    EXPECT_EQ(at(u"(2.c3"), DeepVariationColour);
    EXPECT_EQ(at(u"2...d6"), VariationColour);
    // A bracket has the colour of the variation it encloses, at its opening and at its close.
    EXPECT_EQ(at(u"] 2.Nf3"), VariationColour);
    // "2.Nf3" also occurs inside the variation, so the main line's move has to be searched from
    // the end.
    EXPECT_EQ(runs.ColourAt(static_cast<std::int32_t>(text.rfind(u"2.Nf3"))), MainLineColour);
    // No two neighbouring runs share a colour.
    for (std::size_t i = 1; i < runs.Runs().size(); ++i)
        EXPECT_FALSE(runs.Runs()[i].colour == runs.Runs()[i - 1].colour);

    // A copy takes the highlight, leaving the runs stored in the tree as they were.
    ColourRuns highlighted = runs;
    const RgbColour red{255, 0, 0};
    // Both ends are included. Position 10 is the "[" and 15 the "c" of "1...c5", so red ends there
    // and the variation colour is back at 16.
    highlighted.SetHighlight(10, 15, red);
    EXPECT_EQ(highlighted.ColourAt(12), red);
    RgbColour next;
    EXPECT_EQ(highlighted.NextColourChange(0, next), 5);  // the comment starts
    EXPECT_EQ(next, CommentColour);
    EXPECT_EQ(highlighted.NextColourChange(9, next), 10);
    EXPECT_EQ(next, red);
    EXPECT_EQ(highlighted.NextColourChange(12, next), 16);
    EXPECT_EQ(next, VariationColour);
    // Past the last change the answer is -1, so callers must test for it before using the colour.
    EXPECT_EQ(highlighted.NextColourChange(static_cast<std::int32_t>(text.size()), next), -1);
}

TEST(LineSummary, MainContinuationAndAlternatives) {
    ChessGame game;
    game.localLetters = chess::GermanPieceLetters();
    ASSERT_TRUE(LoadText(game,
                         "[Event \"x\"]\n\n1. e4 e5 2. Nf3 (2. Bc4! Nc6 3. Qh5 g6 4. Qf3 Nf6 "
                         "5. Ne2 Bg7 6. d3) Nc6 3. Bb5 *\n")
                    .ok);
    while (game.StepForward()) {
        if (game.Current()->moveNumber == 1 && game.Current()->sanEnglish == "e5") break;
    }
    const MoveNode& e5 = *game.Current();
    // The main continuation stops after two half-moves and gets the label. The alternative below
    // runs to seven of its nine half-moves, has no label and keeps its "!".
    EXPECT_EQ(LineSummary(*e5.firstChild, u" (main line)"), u"2.Sf3 Sc6 (main line)");
    EXPECT_EQ(LineSummary(*e5.firstChild->nextSibling, u" (main line)"),
              u"2.Lc4! Sc6 3.Dh5 g6 4.Df3 Sf6 5.Se2");
    ChessGame black;
    Play(black, "e4 e5");
    // Stepping back to e4 makes Black's reply the start of the summary, which must then open with
    // "1...".
    black.StepBack(false);
    EXPECT_EQ(LineSummary(*black.Current()->firstChild, u""), u"1...e5");
}

TEST(Annotations, SymbolsFieldsAndTheCommentDialogLists) {
    // An unknown or empty symbol gives 0, the value that stands for no annotation.
    const std::pair<const char*, int> symbols[] = {
        {"!", 1},    {"??", 4},  {"!?", 5},    {"=", 11},    {"+-", 18},   {"-+", 19}, {"=oo", 44},
        {"RR", 145}, {"N", 146}, {"<->", 132}, {"(+)", 138}, {"/\\", 140}, {"x", 0},   {"", 0},
    };
    for (const auto& [symbol, nag] : symbols) EXPECT_EQ(SymbolToNag(symbol), nag) << symbol;
    for (int nag = 0; nag <= 255; ++nag) {
        // The reader tests find $1 in nagMove, $14 in nagPosition and $145 in nagPrefix, matching
        // fields 1, 2 and 3 here. Note that 146 belongs to field 2, although 145 is a prefix.
        const int expected = (nag >= 1 && nag <= 6) || nag == 8 || nag == 22 ? 1
                             : nag >= 140 && nag <= 145                      ? 3
                                                                             : 2;
        EXPECT_EQ(NagField(nag), expected) << nag;
        if (nag > 146) {
            EXPECT_TRUE(NagSymbol(nag).empty());
        }
    }
    EXPECT_EQ(NagSymbol(32), "\xB0");
    EXPECT_EQ(NagSymbol(8), "\t");

    // The dialog selects "!" (index 2) for NAG 1, not "!!" (index 1).
    EXPECT_EQ(AnnotationIndexInGroup(0, 1), 2);
    EXPECT_EQ(AnnotationIndexInGroup(0, 3), 1);
    EXPECT_EQ(AnnotationIndexInGroup(1, 146), 15);
    EXPECT_EQ(AnnotationIndexInGroup(2, 140), 5);
    // A number the lists do not hold selects nothing, so the dialog keeps it.
    EXPECT_EQ(AnnotationIndexInGroup(1, 7), -1);
    // The lookup by number falls back to the "none" entry, while the index above says -1. Only the
    // index tells an unlisted number from no annotation.
    EXPECT_EQ(AnnotationForNag(7).messageKey, "CommentNone");
    EXPECT_EQ(AnnotationForNag(144).messageKey, "CommentEquivalentIs");
    // The list is divided into groups by these sizes, so a new entry needs its group's size raised
    // too.
    int total = 0;
    for (int size : AnnotationGroupSizes) total += size;
    EXPECT_EQ(total, static_cast<int>(AnnotationList().size()));
}

TEST(Annotations, TheCommentDialogKeepsWhatItDoesNotList) {
    ChessGame game;
    Play(game, "e4");
    MoveNode& e4 = *game.Current();
    e4.nagMove = 1;
    e4.nagPosition = 7;  // not in the dialog's list
    e4.nagPrefix = 145;
    CommentEdit edit = BeginCommentEdit(e4);
    EXPECT_EQ(edit.selected[0], 2);  // "!", not "!!"
    EXPECT_EQ(edit.selected[1], -1);
    EXPECT_EQ(edit.selected[2], 1);
    // Building the text here fills the cache, so the inequality further down also proves that
    // applying the edit invalidates it.
    const std::u16string before = BuildMoveText(game.tree);
    edit.selected[0] = 1;  // "!!"
    edit.comment = "better";
    ApplyCommentEdit(game.tree, e4, edit);
    EXPECT_EQ(e4.nagMove, 3);
    EXPECT_EQ(e4.nagPosition, 7);
    EXPECT_EQ(e4.nagPrefix, 145);
    EXPECT_EQ(e4.comment, "better");
    EXPECT_NE(BuildMoveText(game.tree), before);
    // Index 0 clears the field, whereas -1 above left the stored 7 alone. The two must stay
    // distinct.
    edit.selected[1] = 0;  // the user picks "none"
    ApplyCommentEdit(game.tree, e4, edit);
    EXPECT_EQ(e4.nagPosition, 0);
}

TEST(HeaderTexts, DatesElosTitlesAndResults) {
    const std::pair<const char*, const char*> dates[] = {
        {"2002.??.??", "2002"},
        {"19??.??.??", "19"},
        {"????.??.??", ""},
        {"2002.7.15", "2002.7.15"},
        {"2002.07.??", "2002.07"},
        {"", ""},
        {"?", ""},
    };
    for (const auto& [date, known] : dates) EXPECT_EQ(KnownDatePart(date), known) << date;

    GameHeader h;
    h.ClearForReading();
    h.event = "Open";
    h.round = "3";
    h.date = "2002.??.??";
    EXPECT_EQ(h.EventLine(true), "Open(3), 2002");
    h.event.clear();
    h.site = "Wijk";
    // With no event the site takes its place, and false leaves the date out.
    EXPECT_EQ(h.EventLine(false), "Wijk(3)");
    h.white = "Carlsen";
    EXPECT_EQ(h.PlayersTitle(false, "Velmora", "Player"), "Carlsen - Velmora");
    h.white.clear();
    EXPECT_EQ(h.PlayersTitle(false, "Velmora", "Player"), "Player - Velmora");
    EXPECT_EQ(h.PlayersTitle(true, "Velmora", "Player"), "Velmora - Player");

    EXPECT_EQ(EloText(0), "");
    EXPECT_EQ(EloText(2700), "2700");
    for (const char* r : {"1-0", "1/2-1/2", "0-1", "*"})
        EXPECT_EQ(ResultText(ResultFromText(r)), r);
    EXPECT_EQ(ResultFromText("1/2"), ResultDraw);
    EXPECT_EQ(ResultText(ResultDraw, true), "1/2");
    EXPECT_EQ(ResultFromText("?"), ResultUnknown);

    h.otherTags.Set("B", "1");
    h.otherTags.Set("A", "2");
    h.otherTags.Set("B", "3");  // replaces, keeps its place
    // This only sets the walk to the start; the first NextOtherTag call still delivers B.
    ASSERT_TRUE(h.FirstOtherTag());
    std::string name, value;
    ASSERT_TRUE(h.NextOtherTag(name, value));
    EXPECT_EQ(name + value, "B3");
    ASSERT_TRUE(h.NextOtherTag(name, value));
    EXPECT_EQ(name + value, "A2");
    EXPECT_FALSE(h.NextOtherTag(name, value));

    GameHeader today;
    today.Clear();
    EXPECT_EQ(today.date, TodayDateText());
    EXPECT_EQ(std::count(today.date.begin(), today.date.end(), '.'), 2);
}

TEST(TextCodec, Utf8WhenValidElseWindows1252) {
    EXPECT_EQ(chess::DecodeText("R\xC3\xA9ti \xF0\x9F\x98\x80"), u"R\u00E9ti \U0001F600");
    // One invalid sequence switches the whole text to Windows-1252, where 0x93 and 0x94 are the
    // curly quotes.
    EXPECT_EQ(chess::DecodeText("R\xE9ti \x93q\x94"), u"R\u00E9ti \u201Cq\u201D");
    // Overlong and surrogate forms are not UTF-8.
    EXPECT_FALSE(chess::IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(chess::IsValidUtf8("\xED\xA0\x80"));
    // These are the first two of the three bytes of the euro sign; a sequence cut short is invalid
    // as well.
    EXPECT_FALSE(chess::IsValidUtf8("\xE2\x82"));
    EXPECT_TRUE(chess::IsValidUtf8("plain"));
    // The Polish letter has no place in Windows-1252 and the emoji takes a surrogate pair in
    // UTF-16, so both depend on proper UTF-8.
    const std::u16string typed = u"D\u00FCckstein \u0141ukasz \U0001F600";
    EXPECT_EQ(chess::DecodeText(chess::EncodeUtf8(typed)), typed);
}

}  // namespace
}  // namespace velmora::game
