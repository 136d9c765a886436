/*
 * Feeds text command lines to the interpreter and checks the global state they leave: the
 * position, the search limits, the list of search moves, the stop flag and the search state. A
 * "go" line passes through SplitWords, ParseGoWords and ApplyGoLevel, and the tests call these
 * steps themselves where they want the level without a search. The side to move in gamePosition
 * chooses the clock, so a position command has to come before a "go" that depends on it. For
 * "ponderhit" the driver fields are set by hand to imitate a running search.
 */
#include "interface/interpreter.h"

#include "board/position.h"
#include "engine_fixture.h"
#include "interface/engine_state.h"
#include "interface/go_command.h"
#include "interface/text_sink.h"
#include "search/limits.h"
#include "search/search_entry.h"

namespace {

using InterpreterTest = EngineTest;

// Shared by the tests that observe the text sink; each clears it before its first command. The
// lines are copied, since a string_view does not own its text.
std::vector<std::string> sinkLines;
void CollectSink(std::string_view line) {
    sinkLines.emplace_back(line);
}

struct LevelSnapshot {
    int32_t mode, maxDepth, target, max, managed;
    bool operator==(const LevelSnapshot&) const = default;
};
LevelSnapshot Level() {
    return {searchLimits.mode, searchLimits.maxDepth, searchLimits.targetTime, searchLimits.maxTime,
            searchLimits.timeManaged};
}

// Parses and applies the level of a "go" line without running a search.
void ApplyGo(const std::string& line) {
    ApplyGoLevel(ParseGoWords(SplitWords(line), gamePosition.side));
}

TEST(SplitWords, OnlyBlanksSeparate) {
    auto words = SplitWords("  go\tdepth  5 ");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], "go\tdepth");
    EXPECT_EQ(words[1], "5");
    EXPECT_TRUE(SplitWords("    ").empty());
}

TEST_F(InterpreterTest, CommandResults) {
    EXPECT_EQ(Command(""), 0);
    EXPECT_EQ(Command("   "), 0);
    // An unknown first word returns 0 like an empty line. Known commands return 1, and "quit" does
    // so without ending the process.
    EXPECT_EQ(Command("bestmove e2e4"), 0);
    EXPECT_EQ(Command("isready"), 1);
    EXPECT_EQ(Command("uci"), 1);
    EXPECT_EQ(Command("quit"), 1);
    EXPECT_TRUE(callbackLog.order.empty()) << "the interpreter answers nothing";
}

TEST_F(InterpreterTest, GoChoosesTheLevelByTheFirstRuleThatApplies) {
    const char* kWhiteToMove = "position startpos";
    const char* kBlackToMove = "position startpos moves e2e4";
    // The cases show the order of precedence: infinite wins over movetime, movetime over depth,
    // and depth over the clocks. A clock gives GameInTime, or MovesInTime when movestogo is
    // present. The last three fields hold the time and increment expected for the side to move,
    // and stay 0 for levels without a clock.
    struct Case {
        const char* position;
        const char* go;
        LevelSnapshot expected;
        int32_t clockTime = 0, clockIncrement = 0, movesToGo = 0;
    } cases[] = {
        {kWhiteToMove,
         "go infinite movetime 500",
         {FixedDepth, 99, kUnlimitedTime, kUnlimitedTime, 0}},
        {kWhiteToMove, "go depth 7 movetime 1500", {MoveTime, 99, 1500, 1500, 0}},
        {kWhiteToMove,
         "go depth 7 wtime 1000 btime 1000",
         {FixedDepth, 7, kUnlimitedTime, kUnlimitedTime, 0}},
        {kWhiteToMove, "go nodes 5000", {FixedDepth, 99, kUnlimitedTime, kUnlimitedTime, 0}},
        {kWhiteToMove, "go mate 3", {FixedDepth, 99, kUnlimitedTime, kUnlimitedTime, 0}},
        {kBlackToMove, "go wtime 60000 btime 30000", {GameInTime, 99, 0, 0, 1}, 30000, 0},
        {kWhiteToMove,
         "go wtime 60000 btime 30000 winc 500 binc 700",
         {GameInTime, 99, 0, 0, 1},
         60000,
         500},
        {kBlackToMove,
         "go wtime 60000 btime 30000 winc 500 binc 700",
         {GameInTime, 99, 0, 0, 1},
         30000,
         700},
        {kWhiteToMove,
         "go movestogo 40 wtime 7200000 btime 10",
         {MovesInTime, 99, 0, 0, 1},
         7200000,
         0,
         40},
        // Numbers saturate instead of wrapping.
        {kWhiteToMove,
         "go movetime 99999999999",
         {MoveTime, 99, kUnlimitedTime, kUnlimitedTime, 0}},
    };
    for (const Case& c : cases) {
        Command(c.position);
        ApplyGo(c.go);
        EXPECT_EQ(Level(), c.expected) << c.go;
        // The two clock modes keep their values in separate fields, and the limits persist from
        // case to case, so only the group belonging to the mode is compared.
        if (c.expected.mode == GameInTime) {
            EXPECT_EQ(searchLimits.gameTime, c.clockTime) << c.go;
            EXPECT_EQ(searchLimits.gameIncrement, c.clockIncrement) << c.go;
        }
        if (c.expected.mode == MovesInTime) {
            EXPECT_EQ(searchLimits.movesTime, c.clockTime) << c.go;
            EXPECT_EQ(searchLimits.movesIncrement, c.clockIncrement) << c.go;
            EXPECT_EQ(searchLimits.movesToGo, c.movesToGo) << c.go;
        }
    }
}

TEST_F(InterpreterTest, GoWithoutALevelKeepsThePreviousOne) {
    ApplyGo("go depth 5");
    const LevelSnapshot depthFive = Level();
    // An unknown word, a keyword without its number and a clock for the other side each leave no
    // usable level, so depth 5 stays in force.
    for (const char* go : {"go", "go ponderx depth 9", "go depth", "go btime 100"}) {
        // "go btime" with White to move gives no time for the side to move.
        ApplyGo(go);
        EXPECT_EQ(Level(), depthFive) << go;
    }
    // A word that is not a keyword ends the parsing before later keywords.
    ApplyGo("go movetime 300 junk depth 4");
    EXPECT_EQ(Level().mode, MoveTime);
}

TEST_F(InterpreterTest, SearchmovesAreBoundedAndClearedAtEveryGo) {
    Command("position startpos");
    // zz, e2e9 and e2e4k are dropped without ending the list, so e2e4 and d2d4 remain.
    auto request = ParseGoWords(SplitWords("go depth 1 searchmoves e2e4 zz d2d4 e2e9 e2e4k"), 0);
    EXPECT_EQ(request.searchMoves.size(), 2u);
    // The first ten characters, "go depth 1", are later replaced by "go perft 1". Repeated moves
    // are not merged, so 300 copies of g1f3 fill the list up to its limit.
    std::string many = "go depth 1 searchmoves";
    for (int i = 0; i < 300; ++i) many += " g1f3";
    EXPECT_EQ(ParseGoWords(SplitWords(many), 0).searchMoves.size(),
              static_cast<size_t>(kMaxSearchMoves));
    // A "go" keeps only its own list; perft runs no search but still parses.
    Command(many.replace(0, 10, "go perft 1"));
    EXPECT_EQ(searchMoves.size(), static_cast<size_t>(kMaxSearchMoves));
    Command("go perft 1");
    EXPECT_TRUE(searchMoves.empty());
}

TEST_F(InterpreterTest, PositionPlaysParsableLegalMovesAndSkipsTheRest) {
    Command("position startpos moves e2e4 xx e7e5");
    // Black's piece codes are White's plus 8: pawns are 2 and 10, kings 1 and 9.
    EXPECT_EQ(gamePosition.board[29], 2);   // e4: white pawn
    EXPECT_EQ(gamePosition.board[37], 10);  // e5: black pawn
    EXPECT_EQ(gamePosition.side, 0);
    // e2e5 parses but is not legal; it is skipped like an unreadable word.
    Command("position startpos moves e2e5 d2d4");
    EXPECT_EQ(gamePosition.board[37], 0);
    EXPECT_EQ(gamePosition.board[28], 2);  // d4
    EXPECT_EQ(gamePosition.side, 1);
    // "moves" must follow "startpos" directly.
    Command("position startpos e2e4 moves e2e4");
    EXPECT_EQ(gamePosition.board[29], 0);
    EXPECT_EQ(gamePosition.side, 0);
}

TEST_F(InterpreterTest, ARefusedFenKeepsThePreviousPosition) {
    // Leaves a mark to look for: a knight, code 3, on f3 = 2 * 8 + 6 = 22, with Black to move. The
    // refused FENs say White to move, so a partly loaded one would also show in the side.
    Command("position startpos moves g1f3");
    const std::vector<const char*> refused = {
        "position fen 8/8/8/8/8/8/8/K7 w - - 0 1",     // no black king
        "position fen kk6/8/8/8/8/8/8/K7 w - - 0 1",   // two black kings
        "position fen k7/8/8/8/8/8/8/K6P w - - 0 1",   // pawn on the first rank
        "position fen k7/8/8/8/8/8/8/K7/8 w - - 0 1",  // nine ranks
        "position fen k8/8/8/8/8/8/8/K7 w - - 0 1",    // rank runs past h
        "position fen k6R/8/8/8/8/8/8/K7 w - - 0 1",   // side not to move in check
        "position fen",
    };
    for (const char* line : refused) {
        Command(line);
        EXPECT_EQ(gamePosition.board[22], 3) << line;  // the knight on f3 is still there
        EXPECT_EQ(gamePosition.side, 1) << line;
    }
    Command("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1 moves e8d7");
    EXPECT_EQ(gamePosition.board[52], 9);  // d7: black king
}

TEST_F(InterpreterTest, AGameOfAnyLengthIsPlayed) {
    std::string line = "position startpos moves";
    // Four knight moves return to the starting position, so each round is legal, and the
    // repetition does not end the game. 400 * 4 + 1 = 1601 moves leave Black to move.
    for (int i = 0; i < 400; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    line += " e2e4";
    Command(line);
    EXPECT_EQ(gamePosition.board[29], 2);
    EXPECT_EQ(gamePosition.side, 1);
    EXPECT_EQ(gamePosition.current, 1601u);
}

TEST_F(InterpreterTest, ExtraPerftCountsEveryRootMove) {
    Command("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Command("go perft 2");
    // Each root move gets one line with its count behind a colon, and the total arrives once
    // through the node callback. The 48 counts must add up to that total.
    EXPECT_EQ(callbackLog.lines.size(), 48u);
    ASSERT_EQ(callbackLog.nodes.size(), 1u);
    EXPECT_EQ(callbackLog.nodes[0], 2039u);
    uint64_t sum = 0;
    for (const auto& l : callbackLog.lines) sum += std::stoull(l.text.substr(l.text.find(':') + 1));
    EXPECT_EQ(sum, 2039u);
}

TEST_F(InterpreterTest, StopPonderhitAndQuitTouchOnlyTheSearchWords) {
    stopRequested = false;
    Command("quit");
    EXPECT_FALSE(stopRequested.load()) << "quit with no search running";
    searchState = SearchState::Searching;
    Command("quit");
    EXPECT_TRUE(stopRequested.load());
    stopRequested = false;
    Command("ponderhit");
    EXPECT_EQ(searchState.load(), SearchState::Searching);

    // ponderhit with time left: a normal search from now on.
    searchState = SearchState::Pondering;
    // Starting the clock now keeps the elapsed time near zero, far below the target of 100000 ms.
    driverShared.searchStartMs = EngineClockMs();
    driverShared.onlyMove = false;
    driverShared.scoreStable = true;
    driverShared.firstMoveSearch = true;
    SetLevel(GameInTime, 0);
    searchLimits.targetTime = 100000;
    Command("ponderhit");
    EXPECT_EQ(searchState.load(), SearchState::Searching);
    EXPECT_FALSE(stopRequested.load());

    // ponderhit after the target time has passed: stop at once, but only when
    // the score is stable and the first move is being searched.
    struct Case {
        bool onlyMove, stable, firstMove, stop;
        int32_t target;
    } cases[] = {
        {false, true, true, true, 0},       {false, false, true, false, 0},
        {false, true, false, false, 0},     {true, false, false, true, 100000},
        {false, true, true, false, 100000},
    };
    // A target of 0 counts as already passed. With onlyMove set the search stops even though
    // 100000 ms remain and the score is not stable.
    for (const Case& c : cases) {
        searchState = SearchState::Pondering;
        stopRequested = false;
        driverShared.onlyMove = c.onlyMove;
        driverShared.scoreStable = c.stable;
        driverShared.firstMoveSearch = c.firstMove;
        searchLimits.targetTime = c.target;
        searchLimits.extraTime = 0;
        Command("ponderhit");
        EXPECT_EQ(stopRequested.load(), c.stop)
            << c.onlyMove << c.stable << c.firstMove << " target " << c.target;
    }
    // Both words are global; left in Pondering, they would show the next test a search that is not
    // running.
    searchState = SearchState::Idle;
    stopRequested = false;
}

TEST_F(InterpreterTest, LevelSetterRefusesUnknownModes) {
    SetTextSinkObserverForTesting(CollectSink);
    sinkLines.clear();
    SetLevel(FixedDepth, 6);
    // The modes 4 and -1 each write one line to the sink and leave the mode and depth set before.
    SetLevel(4, 100);
    SetLevel(-1, 100);
    SetTextSinkObserverForTesting(nullptr);
    EXPECT_EQ(searchLimits.mode, FixedDepth);
    EXPECT_EQ(searchLimits.maxDepth, 6);
    EXPECT_EQ(sinkLines, (std::vector<std::string>{"illegal level!", "illegal level!"}));
}

TEST_F(InterpreterTest, DebugGreetsAtTheNextInitialisation) {
    SetTextSinkObserverForTesting(CollectSink);
    sinkLines.clear();
    EngineCallbacks callbacks = RecordingCallbacks();
    Command("debug on");
    // Neither "on" nor "off", so the flag keeps its value.
    Command("debug maybe");
    EXPECT_TRUE(debugFlag);
    QuellarInit(kHashKB, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE);
    Command("debug off");
    // The flag is off by now, so this initialisation adds no greeting and the two together produce
    // exactly one line.
    QuellarInit(kHashKB, &callbacks, "", 0, QUELLAR_PEER_CHECK_VALUE);
    SetTextSinkObserverForTesting(nullptr);
    EXPECT_EQ(sinkLines, (std::vector<std::string>{"Hello from Quellar 7"}));
}

}  // namespace
