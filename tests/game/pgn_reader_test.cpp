// Reading PGN text: movetext forms, variations, annotations, comments,
// tags, errors, and the round trip through the writer.
#include <gtest/gtest.h>

#include "chess/fen_text.h"
#include "game/notation_text.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using testing::Children;
using testing::LoadText;
using testing::MainLine;
using testing::ReadAll;

// Feeds PGN text to the reader and checks the tree, the header and the LoadResult that come out.
// Game puts tags, an empty line and movetext together, and RoundTrip reads such a text, writes it,
// reads it again and returns the written form. Tests with several games in one text pass the same
// PgnLineReader to successive LoadGame calls, since it holds the place reached. Bad input must be
// reported, keep the moves before it and leave the reader able to find the next game.
std::string Game(const std::string& movetext, const std::string& tags = "[Event \"T\"]\n") {
    return tags + "\n" + movetext + "\n";
}

// Reads, writes and reads again; the second reading must give the same text.
std::string RoundTrip(ChessGame& game, const std::string& text) {
    LoadResult r = LoadText(game, text);
    // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(r.ok) << r.error;
    const std::string written = FormatGame(game);
    // A fresh game, so nothing left over from the first reading can hide a loss in the written
    // text.
    ChessGame again;
    r = LoadText(again, written);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(FormatGame(again), written);
    return written;
}

TEST(MoveText, SpellingsOfTheSameMovesReadTheSame) {
    // The list covers missing or repeated move numbers, long forms with and without a hyphen, a
    // letter for pawns and the German S for a knight. A result token at the end is optional.
    for (const char* text : {"1. e4 e5 2. Nf3", "1.e4 e5 2.Nf3", "1. e4 1... e5 2. Nf3 *",
                             "1.e4 1...e5 2.Nf3 1-0", "e4 e5 Nf3", "1.e2-e4 e7e5 2.Ng1f3",
                             "1. e4\te5\n2. Nf3", "1. e4 e5 2. Sf3", "1. Pe4 Pe5 2. Sg1-f3"}) {
        ChessGame game;
        const LoadResult r = LoadText(game, Game(text));
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(MainLine(game), "e4 e5 Nf3") << text;
        // Loaded games are shown from their start.
        EXPECT_EQ(chess::WriteFen(game.position), chess::StartFen) << text;
    }
}

TEST(MoveText, VariationsAndNestedVariations) {
    struct Case {
        const char* text;
        const char* written;
    };
    // The third row shows that brackets need no blanks around them. In the last one the empty "()"
    // leaves no trace. The writer adds the "*" that the inputs lack and drops the "1..." after a
    // variation.
    const Case cases[] = {
        {"1. e4 (1. d4 d5) 1... e5", "1.e4 (1.d4 d5) e5 *"},
        {"1. e4 e5 (1... c5 2. Nf3 (2. c3) d6) 2. Nf3", "1.e4 e5 (1...c5 2.Nf3 (2.c3) d6) 2.Nf3 *"},
        {"1.e4 e5(1...c5 2.Nf3(2.c3)d6)2.Nf3", "1.e4 e5 (1...c5 2.Nf3 (2.c3) d6) 2.Nf3 *"},
        {"1. e4 e5 (1... c5) (1... e6 2. d4 (2. d3)) 2. Nf3 ()",
         "1.e4 e5 (1...c5) (1...e6 2.d4 (2.d3)) 2.Nf3 *"},
    };
    for (const Case& c : cases) {
        ChessGame game;
        const std::string written = RoundTrip(game, Game(c.text));
        // The line ends are part of the search, so the movetext has to fill a whole line with
        // nothing before or after it.
        EXPECT_NE(written.find(std::string("\r\n") + c.written + "\r\n"), std::string::npos)
            << c.text << "\n"
            << written;
    }
    ChessGame game;
    LoadText(game, Game("1. e4 (1. d4 d5) 1... e5"));
    // A variation replaces the move before it, so 1.d4 becomes a sibling of 1.e4 under the root
    // and not its child. The first child continues the main line.
    EXPECT_EQ(Children(game.tree.Root()), (std::vector<std::string>{"e4", "d4"}));
    EXPECT_EQ(Children(*game.tree.Root().firstChild), std::vector<std::string>{"e5"});
    EXPECT_EQ(Children(*game.tree.Root().firstChild->nextSibling), std::vector<std::string>{"d5"});
}

TEST(MoveText, AnnotationFormsGoToTheirFields) {
    struct Case {
        const char* text;
        int nagMove, nagPosition, nagPrefix;
    };
    // The three fields are independent, so "$3 $18 $140" fills all of them. 255 is the largest
    // number kept; $256 and $0 leave the fields at zero without making the load fail.
    const Case cases[] = {
        {"e4!", 1, 0, 0},
        {"e4 $1", 1, 0, 0},
        {"e4 !", 1, 0, 0},
        {"e4!?", 5, 0, 0},
        {"e4 ?!", 6, 0, 0},
        {"e4 $14", 0, 14, 0},
        {"e4 $145", 0, 0, 145},
        {"e4 +-", 0, 18, 0},
        {"e4 RR", 0, 0, 145},
        {"e4 N", 0, 146, 0},
        {"e4 $200", 0, 200, 0},
        {"e4 $255", 0, 255, 0},
        {"e4 $256", 0, 0, 0},
        {"e4 $0", 0, 0, 0},
        {"e4 $3 $18 $140", 3, 18, 140},
        {"e4+!", 1, 0, 0},
        {"e4$1", 1, 0, 0},
        {"e4 (+)", 0, 138, 0},
        // Other spellings found in files: ASCII and Unicode glyphs.
        {"e4 +/=", 0, 14, 0},
        {"e4 =/+", 0, 15, 0},
        {"e4 \xC2\xB1", 0, 16, 0},
        {"e4 \xE2\x88\x9E", 0, 13, 0},
    };
    for (const Case& c : cases) {
        ChessGame game;
        // The e5 behind the annotation shows that the reader takes up the moves again after it.
        const LoadResult r = LoadText(game, Game(std::string("1. ") + c.text + " e5"));
        // Fatal, because the next line dereferences the first move.
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        const MoveNode& e4 = *game.tree.Root().firstChild;
        EXPECT_EQ(e4.nagMove, c.nagMove) << c.text;
        EXPECT_EQ(e4.nagPosition, c.nagPosition) << c.text;
        EXPECT_EQ(e4.nagPrefix, c.nagPrefix) << c.text;
        EXPECT_EQ(MainLine(game), "e4 e5") << c.text;
        // Written as "$n" and read back the same.
        ChessGame again;
        ASSERT_TRUE(LoadText(again, FormatGame(game)).ok);
        const MoveNode& back = *again.tree.Root().firstChild;
        EXPECT_EQ(back.nagMove, c.nagMove) << c.text;
        EXPECT_EQ(back.nagPosition, c.nagPosition) << c.text;
        EXPECT_EQ(back.nagPrefix, c.nagPrefix) << c.text;
    }
}

TEST(Comments, RootJoinedMultiLineAndSemicolonComments) {
    ChessGame game;
    // Line breaks and runs of blanks inside a comment become one blank, and neighbouring comments
    // are joined with one: the two after e4 end as "spread over two lines and more".
    const std::string written = RoundTrip(
        game, Game("{Before the first move} 1. e4 {spread over\ntwo   lines} {and more} e5 ; to "
                   "the end of the line\n2. Nf3 ( {why not} 2. f4 ) *"));
    const MoveNode& root = game.tree.Root();
    EXPECT_EQ(root.comment, "Before the first move");
    const MoveNode& e4 = *root.firstChild;
    EXPECT_EQ(e4.comment, "spread over two lines and more");
    EXPECT_EQ(e4.firstChild->comment, "to the end of the line");
    // From e4 the path goes to e5, then to Nf3, then to its sibling f4, the move in brackets.
    const MoveNode& f4 = *e4.firstChild->firstChild->nextSibling;
    EXPECT_EQ(f4.sanEnglish, "f4");
    EXPECT_EQ(f4.preComment, "why not");  // stays before the variation's first move
    EXPECT_TRUE(f4.comment.empty());
    EXPECT_NE(written.find("({why not} 2.f4)"), std::string::npos) << written;
    // The comment opening the variation must not slip back to Nf3, the last move read before the
    // bracket.
    EXPECT_TRUE(e4.firstChild->firstChild->comment.empty());
    EXPECT_NE(written.find("{Before the first move} 1.e4"), std::string::npos) << written;
}

TEST(Comments, BracesAndLineBreaksInACommentCannotBreakTheGame) {
    struct Case {
        const char* comment;
        const char* readBack;
    };
    // A closing brace would end the comment early, so it is written as ")". An opening brace may
    // stay, because brace comments do not nest. Line breaks turn into blanks.
    const Case cases[] = {
        {"a } b", "a ) b"},
        {"} at the start", ") at the start"},
        {"line one\r\nline two\nthree", "line one line two three"},
        {"{ nested { open", "{ nested { open"},
        {"[%clk 0:01:00] %not an escape", "[%clk 0:01:00] %not an escape"},
    };
    for (const Case& c : cases) {
        ChessGame game;
        testing::Play(game, "e4 e5 Nf3");
        // Set directly in the tree, the comment reaches the writer with characters the reader
        // would not have let through. The second copy, on the next move, shows that the first one
        // was closed in the right place.
        game.tree.Root().firstChild->comment = c.comment;
        game.tree.Root().firstChild->firstChild->comment = c.comment;
        const std::string written = FormatGame(game);
        ChessGame back;
        const LoadResult r = LoadText(back, written);
        ASSERT_TRUE(r.ok) << c.comment << ": " << r.error;
        EXPECT_EQ(MainLine(back), "e4 e5 Nf3") << written;
        EXPECT_EQ(back.tree.Root().firstChild->comment, c.readBack) << written;
        EXPECT_EQ(back.tree.Root().firstChild->firstChild->comment, c.readBack) << written;
    }
}

TEST(Tags, QuotesAndBackslashesRoundTrip) {
    struct Case {
        const char* tagLine;  // as another program wrote it
        const char* value;    // as read
        const char* written;  // as written back
    };
    // When reading, a backslash escapes a quote or another backslash and otherwise stands for
    // itself. When writing, it is doubled just where it would be misread, before a quote or at the
    // end of the value: a\b stays single, while a final backslash is doubled so that it does not
    // escape the closing quote.
    const Case cases[] = {
        {R"([White "Bob \"The Rook\" Smith"])", R"(Bob "The Rook" Smith)",
         R"([White "Bob \"The Rook\" Smith"])"},
        {R"([White "Analysis\ Analyse"])", R"(Analysis\ Analyse)",
         R"([White "Analysis\ Analyse"])"},
        {R"([White "a\\b"])", R"(a\b)", R"([White "a\b"])"},
        {R"([White "ends in \\"])", R"(ends in \)", R"([White "ends in \\"])"},
        {R"([White "\\\""])", R"(\")", R"([White "\\\""])"},
    };
    for (const Case& c : cases) {
        ChessGame game;
        const std::string written = RoundTrip(game, Game("1. e4 *", std::string(c.tagLine) + "\n"));
        EXPECT_EQ(game.header.white, c.value) << c.tagLine;
        EXPECT_NE(written.find(std::string(c.written) + "\r\n"), std::string::npos) << written;
    }
}

TEST(Tags, KnownTagsOtherTagsAndTheirOrder) {
    ChessGame game;
    // Tag names match in any letter case, and "elow" counts as White's rating. A "?" is read as
    // empty or zero and becomes "?" again on writing.
    const std::string written =
        RoundTrip(game, Game("1. e4 *",
                             "[Annotator \"X\"]\n[event \"Open\"]\n[Date \"????.??.??\"]\n"
                             "[Round \"?\"]\n[elow \"2400\"]\n[BlackElo \"?\"]\n[SetUp \"1\"]\n"
                             "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\"]\n"
                             "[Result \"*\"]\n[Empty \"\"]\n"));
    EXPECT_EQ(game.header.event, "Open");
    EXPECT_EQ(game.header.date, "");
    EXPECT_EQ(game.header.round, "");
    EXPECT_EQ(game.header.whiteElo, 2400);
    EXPECT_EQ(game.header.blackElo, 0);
    ASSERT_NE(game.header.otherTags.Find("Annotator"), nullptr);
    ASSERT_NE(game.header.otherTags.Find("Empty"), nullptr);
    // FEN, SetUp and Result are handled as known tags, so just Annotator and Empty remain here; a
    // tag with an empty value is kept.
    EXPECT_EQ(game.header.otherTags.Size(), 2u);
    // The known tags come in a fixed order whatever the input order was, with the other tags after
    // them. The FEN, given with four fields, gains "0 1".
    const std::string expected =
        "\r\n[Event \"Open\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
        "[White \"?\"]\r\n[Black \"?\"]\r\n[WhiteElo \"2400\"]\r\n[BlackElo \"?\"]\r\n"
        "[Result \"*\"]\r\n[SetUp \"1\"]\r\n"
        "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\r\n"
        "[Annotator \"X\"]\r\n[Empty \"\"]\r\n\r\n1.e4 *\r\n";
    EXPECT_EQ(written, expected);
}

TEST(Tags, EloValuesOutsideTheRatingRangeReadAsZero) {
    // 32767 is the highest rating accepted, and one more gives zero instead of wrapping round.
    // Leading digits are enough, so "2400 (FIDE)" is 2400.
    const std::pair<const char*, int> cases[] = {
        {"2400", 2400}, {"1", 1},  {"32767", 32767}, {"32768", 0},          {"99999999999", 0},
        {"0", 0},       {"-5", 0}, {"", 0},          {"2400 (FIDE)", 2400}, {"?", 0},
    };
    for (const auto& [text, elo] : cases) {
        ChessGame game;
        const std::string tag = std::string("[WhiteElo \"") + text + "\"]\n";
        const std::string written = RoundTrip(game, Game("*", tag));
        EXPECT_EQ(game.header.whiteElo, elo) << text;
        // A rating that is no number is written back as it stood.
        if (elo == 0) {
            // The line feed is cut from the tag before the search, because the writer ends its
            // lines with CR LF.
            EXPECT_NE(written.find(tag.substr(0, tag.size() - 1)), std::string::npos) << written;
        }
    }
}

TEST(Tags, BytesPassUnchangedAndLongValuesStayWhole) {
    const std::string utf8 = "R\xC3\xA9ti, Rich\xC3\xA1rd \xC5\x81ukasz";
    // These bytes are not valid UTF-8. Below they share one comment with UTF-8 text, so the reader
    // and writer must pass bytes through without converting them.
    const std::string latin1 =
        "D\xFC"
        "ckstein, J\xF6rg \xDF";
    // Long enough to expose a fixed-size buffer, in a known tag as well as in an unknown one.
    const std::string longValue(5000, 'x');
    ChessGame game;
    const std::string text =
        Game("1. e4 {" + utf8 + " " + latin1 + "} *",
             "[White \"" + utf8 + "\"]\n[Black \"" + latin1 + "\"]\n[Event \"" + longValue +
                 "\"]\n[Annotator \"" + longValue + "\"]\n");
    const std::string written = RoundTrip(game, text);
    EXPECT_EQ(game.header.white, utf8);
    EXPECT_EQ(game.header.black, latin1);
    EXPECT_EQ(game.header.event, longValue);
    EXPECT_EQ(*game.header.otherTags.Find("Annotator"), longValue);
    EXPECT_EQ(game.tree.Root().firstChild->comment, utf8 + " " + latin1);
    EXPECT_NE(written.find("[White \"" + utf8 + "\"]"), std::string::npos);
    EXPECT_NE(written.find("[Black \"" + latin1 + "\"]"), std::string::npos);
}

TEST(Header, OnlyUnknownTagsStillFormAHeader) {
    ChessGame game;
    const LoadResult r = LoadText(
        game, "[ECO \"B20\"]\n[Opening \"Sicilian\"]\n[Variation \"Open\"]\n\n1. e4 c5 *\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(MainLine(game), "e4 c5");
    EXPECT_EQ(game.header.otherTags.Size(), 3u);
    EXPECT_EQ(*game.header.otherTags.Find("Opening"), "Sicilian");
    // A length above zero shows that the tags were taken as a header, though none of them has a
    // field of its own.
    EXPECT_GT(r.headerLength, 0u);
}

TEST(Header, CommentBeforeTheFirstGameIsSkipped) {
    const std::string text =
        "{ Collection of\n two games }\n\n[Event \"A\"]\n\n1. e4 *\n\n{between}\n[Event \"B\"]\n\n"
        "1. d4 *\n";
    PgnLineReader in(text);
    // One object takes both games, so a load must replace the earlier header and moves.
    ChessGame game;
    LoadResult r = LoadGame(game, in);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(game.header.event, "A");
    // With tags following it, the comment belongs to the collection and must not end up on the
    // root.
    EXPECT_TRUE(game.tree.Root().comment.empty());
    EXPECT_EQ(MainLine(game), "e4");
    r = LoadGame(game, in);
    ASSERT_TRUE(r.found && r.ok) << r.error;
    EXPECT_EQ(game.header.event, "B");
    EXPECT_EQ(MainLine(game), "d4");
    // At the end of the text found is false, which is how a loop over games knows when to stop.
    EXPECT_FALSE(LoadGame(game, in).found);

    // A game without tags keeps its first comment as the root comment.
    ChessGame tagless;
    ASSERT_TRUE(LoadText(tagless, "{opening idea} 1. e4 e5 *\n").ok);
    EXPECT_EQ(tagless.tree.Root().comment, "opening idea");
    EXPECT_EQ(MainLine(tagless), "e4 e5");
}

TEST(Header, MissingResultTagTakesTheResultToken) {
    struct Case {
        const char* tags;
        const char* movetext;
        GameResult result;
    };
    // A result inside a variation says nothing about the game, so the fifth row stays unknown. In
    // the last row the Result tag wins over the token that contradicts it.
    const Case cases[] = {
        {"[Event \"x\"]\n", "1. e4 e5 1-0", ResultWhiteWins},
        {"[Event \"x\"]\n", "1. e4 e5 1/2-1/2", ResultDraw},
        {"[Event \"x\"]\n", "1. e4 e5 0-1", ResultBlackWins},
        {"[Event \"x\"]\n", "1. e4 e5 \xC2\xBD-\xC2\xBD", ResultDraw},
        {"[Event \"x\"]\n", "1. e4 (1. d4 1-0) e5 *", ResultUnknown},
        {"[Result \"0-1\"]\n", "1. e4 e5 1-0", ResultBlackWins},
    };
    for (const Case& c : cases) {
        ChessGame game;
        ASSERT_TRUE(LoadText(game, Game(c.movetext, c.tags)).ok) << c.movetext;
        EXPECT_EQ(game.header.result, c.result) << c.tags << c.movetext;
    }
}

TEST(Reading, LineEndsDoNotMatterAndOffsetsAreExact) {
    const std::string lf =
        "[Event \"A\"]\n[Site \"S\"]\n\n1. e4 e5 *\n\n[Event \"B\"]\n\n1. d4 *\n";
    std::string crlfText;
    for (char c : lf) crlfText += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string& crlf = crlfText;
    for (const std::string* text : {&lf, &crlf}) {
        PgnLineReader in(*text);
        ChessGame game;
        LoadResult r = LoadGame(game, in);
        EXPECT_EQ(r.gameOffset, 0u);
        // The header length includes the empty line after the tags, so it leads to the first byte
        // of the movetext. It can be compared with a position in the text here because this game
        // starts at offset 0.
        EXPECT_EQ(r.headerLength, text->find("1. e4"));
        EXPECT_EQ(game.header.site, "S");
        EXPECT_EQ(MainLine(game), "e4 e5");
        r = LoadGame(game, in);
        // The offset counts from the start of the whole text and points at the first tag, past the
        // empty line between the games.
        EXPECT_EQ(r.gameOffset, text->find("[Event \"B\"]"));
        EXPECT_EQ(MainLine(game), "d4");
    }
    // Files joined with cat keep a byte-order mark at the start of a line.
    const std::string bom = "\xEF\xBB\xBF";
    std::vector<std::string> errors;
    EXPECT_EQ(ReadAll(bom + "[Event \"A\"]\n\n1. e4 *\n" + bom + "[Event \"B\"]\n\n1. d4 *\n",
                      nullptr, &errors),
              2);
    EXPECT_TRUE(errors.empty());
    // A byte-order mark and CR-only line ends.
    ChessGame game;
    // Here a lone CR ends a line, so two in a row make the empty line after the header.
    ASSERT_TRUE(LoadText(game, "\xEF\xBB\xBF[Event \"M\"]\r\r1. c4 c5 *\r").ok);
    EXPECT_EQ(game.header.event, "M");
    EXPECT_EQ(MainLine(game), "c4 c5");
}

TEST(Reading, OneLineMovetextOfThousandsOfCharacters) {
    std::string movetext;
    // The knights are back home after four half-moves, so the cycle can be repeated as often as
    // needed with legal moves.
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int ply = 0; ply < 600; ++ply) {
        if (ply % 2 == 0) movetext += std::to_string(ply / 2 + 1) + ". ";
        movetext += cycle[ply % 4];
        movetext += " {a comment to make the line long, ply " + std::to_string(ply) + "} ";
    }
    movetext += "*";
    // Guards the test itself: a shorter text would no longer exercise long lines.
    ASSERT_GT(movetext.size(), 20000u);
    ChessGame game;
    const std::string written = RoundTrip(game, Game(movetext));
    int plies = 0;
    for (const MoveNode* n = game.tree.Root().firstChild; n; n = n->firstChild) ++plies;
    EXPECT_EQ(plies, 600);
    const MoveNode* last = game.tree.Root().firstChild;
    while (last->firstChild) last = last->firstChild;
    // Half-moves count from 0, so the last of the 600 carries number 599; reaching it with its
    // comment intact shows nothing was cut off.
    EXPECT_EQ(last->comment, "a comment to make the line long, ply 599");
}

// Reading must stay linear in the number of variations of one move: a
// quadratic reader takes minutes here (bench-pgn times it).
TEST(Reading, ThirtyTwoThousandVariationsOfOneMove) {
    constexpr int kVariations = 32000;
    for (const bool nested : {false, true}) {
        std::string movetext = "1. e4 ";
        // The flat form closes each bracket at once. The nested form keeps 32000 open together and
        // closes them all in the append below.
        for (int i = 0; i < kVariations; ++i) movetext += nested ? "(1. d4 " : "(1. d4) ";
        if (nested) movetext.append(kVariations, ')');
        movetext += " e5 *";
        ChessGame game;
        RoundTrip(game, Game(movetext));
        // Each 1.d4 replaces a first move, even when nested, so all 32000 are children of the root
        // beside e4, giving 32001. Equal moves are not merged.
        EXPECT_EQ(GameTree::ChildCount(game.tree.Root()), kVariations + 1u) << nested;
        EXPECT_EQ(MainLine(game), "e4 e5") << nested;
    }
}

TEST(Errors, TextAfterTheResultIsPartOfTheGameAndReported) {
    std::vector<std::string> errors;
    // The stray move belongs to the first game, so the count is two and not three, and the second
    // game reads without an error.
    EXPECT_EQ(
        ReadAll(Game("1. e4 e5 * 2. Nf3") + Game("1. d4 *", "[Event \"B\"]\n"), nullptr, &errors),
        2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("text after the result"), std::string::npos) << errors[0];
    // Comments after the result are no problem.
    errors.clear();
    EXPECT_EQ(ReadAll(Game("1. e4 e5 * {fine} ; also fine"), nullptr, &errors), 1);
    EXPECT_TRUE(errors.empty());
}

TEST(Writing, MovetextLinesAreCutAtBlanksAfterSixtyCharacters) {
    ChessGame game;
    const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8"};
    // After eight half-moves all knights are home again, so 400 legal moves can be played from the
    // same list.
    for (int ply = 0; ply < 400; ++ply) testing::Play(game, cycle[ply % 8], false);
    // The comment offers places where a cut at a blank would put "[" or "%" at the start of a
    // line.
    game.tree.Root().firstChild->firstChild->comment =
        "clock [%clk 0:01:00] and %percent after a blank";
    const std::string written = FormatGame(game);
    // The output opens with a single empty line, so the first double line end is the one that
    // closes the tags.
    const std::size_t body = written.find("\r\n\r\n") + 4;
    std::vector<std::string> lines;
    for (std::size_t at = body; at < written.size();) {
        const std::size_t end = written.find("\r\n", at);
        lines.push_back(written.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GT(lines.size(), 20u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        // A line starting with "[" could be taken for a tag, and in PGN a "%" in the first column
        // makes the line an escape to be ignored. The writer must cut at another blank there.
        EXPECT_NE(line.front(), '[') << line;
        EXPECT_NE(line.front(), '%') << line;
        // The last line holds whatever is left, so the length limits do not apply to it.
        if (i + 1 < lines.size()) {
            EXPECT_GE(line.size(), 60u) << line;
            // The room above 60 is needed because a line runs on to the next blank where it may be
            // cut.
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
    ChessGame back;
    ASSERT_TRUE(LoadText(back, written).ok);
    EXPECT_EQ(BuildMoveTextPgn(back.tree), BuildMoveTextPgn(game.tree));
}

TEST(Errors, ReadingStopsAtAMoveItCannotReadAndKeepsTheGameBefore) {
    struct Case {
        const char* fen;  // empty: standard start
        const char* movetext;
        const char* mainLine;  // what stays
        const char* errorPart;
    };
    // The third column holds the moves before the trouble, so a variation left open still keeps
    // 1.e4. In the last row Black has no king, so the position itself is refused and no move is
    // read.
    const Case cases[] = {
        {"", "1. e4 e5 2. Ke3 Nc6 *", "e4 e5", "\"Ke3\" (move 2, White)"},
        {"", "1. e4 e5 2. Xe4 *", "e4 e5", "\"Xe4\""},
        {"", "1. e4 e5 ) 2. Nf3 *", "e4 e5", "without a variation"},
        {"", "( 1. d4 ) 1. e4 *", "", "before the first move"},
        {"", "1. e4 (1. d4 d5", "e4", "variation not closed"},
        {"", "1. e4 {never closed", "e4", "comment not closed"},
        // The pinned knight may not move.
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "1. Nc3 *", "", "\"Nc3\""},
        // A pawn reaching the last rank needs a piece, and only there.
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "1. e8 *", "", "\"e8\""},
        {"8/8/4P3/8/8/8/k7/4K3 w - - 0 1", "1. e7=Q *", "", "\"e7=Q\""},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "1. e4 *", "", "unreadable FEN"},
    };
    for (const Case& c : cases) {
        ChessGame game;
        // Records the messages the game sends out, so the test can require exactly one for each
        // failed load.
        testing::RecordingServices services;
        services.Attach(game);
        std::string tags = "[Event \"x\"]\n";
        if (*c.fen) tags += std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n";
        // A good game follows each broken one. After the unclosed comment this matters most, since
        // the reader must find the next tag line although no brace ended the comment.
        const std::string text = Game(c.movetext, tags) + "\n[Event \"next\"]\n\n1. d4 *\n";
        PgnLineReader in(text);
        const LoadResult r = LoadGame(game, in);
        EXPECT_FALSE(r.ok) << c.movetext;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        // A match at position 0 means that the error text begins with the line it refers to.
        EXPECT_EQ(r.error.rfind("line ", 0), 0u) << r.error;
        EXPECT_EQ(MainLine(game), c.mainLine) << c.movetext;
        EXPECT_EQ(services.messages, std::vector<std::string>{"ErrorInPGN"});
        // The next game is read as usual.
        ChessGame next;
        // The same line reader goes on, so this load starts wherever the failed one stopped.
        const LoadResult second = LoadGame(next, in);
        EXPECT_TRUE(second.found && second.ok) << c.movetext << ": " << second.error;
        EXPECT_EQ(next.header.event, "next") << c.movetext;
    }
}

TEST(Reading, PromotionsChecksAndNullMoves) {
    const std::string setUp = "[SetUp \"1\"]\n[FEN \"8/4P3/8/8/k7/8/8/6K1 w - - 0 1\"]\n";
    ChessGame game;
    // The null move "--" counts as White's third move: it passes the turn and the numbering goes
    // on with Kb2.
    const std::string written = RoundTrip(game, Game("1. e8Q+ Kb3 2. Qe1 Kc2 3. -- Kb2 *", setUp));
    EXPECT_EQ(MainLine(game), "e8=Q+ Kb3 Qe1 Kc2 -- Kb2");
    EXPECT_NE(written.find("1.e8=Q+ Kb3 2.Qe1 Kc2 3.-- Kb2 *"), std::string::npos) << written;
    // The check sign is worked out from the position, not copied. A missing sign and a wrong "#"
    // both end as "e8=Q+", since the queen attacks the king on a4 along the diagonal.
    for (const char* spelling : {"1. e8=Q+ Kb3", "1. e8Q Kb3", "1. e8=q Kb3", "1. e7e8q Kb3",
                                 "1. e8=Q+! Kb3", "1. e8Q#?"}) {
        ChessGame g;
        const LoadResult r = LoadText(g, Game(spelling, setUp));
        EXPECT_TRUE(r.ok) << spelling << ": " << r.error;
        // The load check above is not fatal, so a missing first move has to be caught here before
        // it is dereferenced.
        EXPECT_EQ(g.tree.Root().firstChild ? g.tree.Root().firstChild->sanEnglish : "", "e8=Q+")
            << spelling;
    }
}

TEST(Reading, SetUpGamesWriteTheirFenWithMoveCounters) {
    ChessGame game;
    // Numbering starts from the FEN's move counter, so the first move is written as 40.e4, and the
    // half-move count of 3 is kept.
    const std::string written = RoundTrip(
        game,
        Game("40. e4 Kd7 41. e5 *", "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 3 40\"]\n"));
    EXPECT_NE(written.find("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 3 40\"]"), std::string::npos);
    EXPECT_NE(written.find("40.e4 Kd7 41.e5 *"), std::string::npos) << written;

    ChessGame black;
    // A FEN with four fields and no SetUp tag is enough. The writer completes it with "0 1" and
    // adds SetUp, and with Black to move the text opens with "1...".
    const std::string fourFields =
        RoundTrip(black, Game("1... Kd7 2. e4 *", "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - -\"]\n"));
    EXPECT_NE(fourFields.find("[SetUp \"1\"]\r\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]"),
              std::string::npos)
        << fourFields;
    EXPECT_NE(fourFields.find("1...Kd7 2.e4 *"), std::string::npos) << fourFields;
}

TEST(Reading, StopAtTheLastOccurrenceOfARememberedPosition) {
    ChessGame game;
    LoadOptions options;
    chess::GuiPosition start;
    start.SetStartPosition();
    // The start position occurs before the first move and again after 2...Ng8. The later one
    // counts, so the game stands at Ng8 and not at its beginning.
    options.stopAtKey = start.PositionKey();
    ASSERT_TRUE(LoadText(game, Game("1. Nf3 Nf6 2. Ng1 Ng8 3. e4 e5 *"), options).ok);
    EXPECT_EQ(game.Current()->sanEnglish, "Ng8");
    EXPECT_EQ(game.Current()->moveNumber, 2);

    options = {};
    // Without this option a loaded game stands at its start; with it the current move is the last
    // of the main line, not the one in the variation.
    options.stayAtEnd = true;
    ASSERT_TRUE(LoadText(game, Game("1. e4 (1. d4) e5 *"), options).ok);
    EXPECT_EQ(game.Current()->sanEnglish, "e5");
}

TEST(Reading, ManyGamesOnlyTagsNoMovetext) {
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += "[Event \"E" + std::to_string(i) + "\"]\n[Result \"*\"]\n\n*\n\n";
    std::vector<std::string> errors;
    std::string rewritten;
    EXPECT_EQ(ReadAll(text, &rewritten, &errors), 5);
    EXPECT_TRUE(errors.empty());
    // The written form must still hold five separate games although none has a move.
    EXPECT_EQ(ReadAll(rewritten), 5);
    // Games of tags alone, without even a result token between them.
    EXPECT_EQ(
        ReadAll("[Event \"A\"]\n[Result \"*\"]\n\n[Event \"B\"]\n\n[Event \"C\"]\n\n1. e4 *\n",
                nullptr, &errors),
        3);
    EXPECT_TRUE(errors.empty());
    // Old programs ended their files with Ctrl-Z.
    EXPECT_EQ(ReadAll(text + "\x1A", nullptr, &errors), 5);
    EXPECT_TRUE(errors.empty());
    // Empty text and blank lines give no game at all, not one without moves.
    EXPECT_EQ(ReadAll(""), 0);
    EXPECT_EQ(ReadAll("\n\n  \n"), 0);
}

TEST(Reading, OnlyARealTagLineStartsTheNextGame) {
    // A line that starts with "[" but is no tag, outside any comment, stays
    // part of its game (and is reported there) instead of cutting it short.
    std::vector<std::string> errors;
    // Two games are expected, not three: the bracket line breaks off no new game, but it does
    // leave an error for the first one.
    EXPECT_EQ(ReadAll("[Event \"A\"]\n\n1. e4 e5\n[not a tag line\n2. Nf3 *\n\n"
                      "[Event \"B\"]\n\n1. d4 *\n",
                      nullptr, &errors),
              2);
    EXPECT_FALSE(errors.empty());
    // Inside a comment such lines were never a new game.
    errors.clear();
    // The "[%clk" line starts in the first column, yet the open comment keeps it from being taken
    // for a tag, so this stays one game without errors.
    EXPECT_EQ(ReadAll("[Event \"A\"]\n\n1. e4 {wrapped\n[%clk 0:03:00]} e5 *\n", nullptr, &errors),
              1);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace velmora::game
