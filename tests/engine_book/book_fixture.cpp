/*
 * Runs the engine on a temporary directory, captures the lines it reports, and writes book and
 * learning files record by record. Engine state is global, so SetUp and TearDown bracket each test
 * with QuellarInit and QuellarQuit, and Restart repeats that pair in mid-test. Reported lines
 * travel through currentLines: Analyse points it at its own vector, OnLine appends during the
 * search, and the pointer is cleared before the vector is returned. Book keys come from the
 * engine's own hash functions, so the records match its lookups.
 */
#include "book_fixture.h"

#include <fstream>
#include <iterator>

#include "board/keys.h"
#include "board/position.h"
#include "book/learning.h"
#include "interface/interpreter.h"
#include "interface/quellar.h"
#include "interface/speed_calibration.h"

namespace {

// Null outside Analyse; OnLine then drops what it is given.
std::vector<SeenLine>* currentLines = nullptr;

void OnNodes(uint32_t, int32_t, int32_t) {}
void OnDepth(int32_t, int32_t) {}
void OnCurrMove(const char*, int32_t, int32_t) {}
void OnLine(const char* text, int32_t score) {
    if (currentLines) currentLines->push_back({text, score});
}
int32_t Reserved(int32_t v) {
    return v;
}

}  // namespace

void BookEngineTest::SetUp() {
    SetSpeedCalibrationForTesting(20000);
    // Static, so the pointer handed to QuellarInit stays valid after SetUp returns.
    static const EngineCallbacks callbacks{Reserved, OnNodes,  OnDepth, OnCurrMove,
                                           OnLine,   Reserved, Reserved};
    const std::string dir = dir_.string() + "/";
    ASSERT_EQ(QuellarInit(1024, &callbacks, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE), 1024);
}

void BookEngineTest::TearDown() {
    QuellarQuit();
}

int32_t BookEngineTest::Restart() const {
    QuellarQuit();
    // All callbacks are null here, so after a Restart Analyse collects no lines. The engine is
    // left running for TearDown to quit.
    static const EngineCallbacks quiet{};
    const std::string dir = dir_.string() + "/";
    return QuellarInit(1024, &quiet, dir.c_str(), 0, QUELLAR_PEER_CHECK_VALUE);
}

void BookEngineTest::SetPosition(const std::string& fen) {
    // A failed assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(ExecuteCommand(fen == "startpos" ? "position startpos" : "position fen " + fen), 1);
}

PlyRecord* BookEngineTest::BoardRoot() {
    // The context is set up from the current game position, so call SetPosition first.
    PrepareContext(searchContext, gamePosition.board);
    return InitRootPly(searchContext, gamePosition.side, gamePosition.flags);
}

std::vector<SeenLine> BookEngineTest::Analyse(const std::string& fen, const std::string& goWords) {
    std::vector<SeenLine> lines;
    currentLines = &lines;
    if (fen == "startpos") {
        QuellarSetStartPosition();
    } else {
        QuellarSetPosition(fen.c_str());
    }
    QuellarSetParam("Go Parameters", goWords.c_str());
    QuellarAnalyse(0, 1);
    currentLines = nullptr;
    return lines;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream-buffer iterators keep whitespace bytes; a missing file reads as an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

void WriteBook(const std::filesystem::path& path, const std::vector<BookRecord>& records) {
    std::vector<unsigned char> bytes(records.size() * kBookRecordBytes);
    // Records are written in the order given. The lookup searches by key, so a caller with several
    // keys sorts them first.
    for (size_t i = 0; i < records.size(); ++i)
        EncodeBookRecord(records[i], bytes.data() + i * kBookRecordBytes);
    WriteBytes(path, bytes);
}

void WriteLearnFile(const std::filesystem::path& path, const std::vector<LearnRecord>& records) {
    std::vector<unsigned char> bytes(records.size() * kLearnRecordBytes);
    for (size_t i = 0; i < records.size(); ++i)
        EncodeLearnRecord(records[i], bytes.data() + i * kLearnRecordBytes);
    WriteBytes(path, bytes);
}

uint32_t BookKeyOf(const std::string& fen) {
    uint8_t board[kBoardBytes];
    int side = 0;
    uint16_t flags = 0;
    EXPECT_EQ(ParseFen(fen.c_str(), board, side, flags), 1) << fen;
    // Only the board and the side enter the key; the castling and en-passant flags parsed above do
    // not.
    return BookKey(ComputeKeys(board).lock, side);
}

BookRecord RecordFor(const std::string& fen, const std::string& move, int weight) {
    uint8_t board[kBoardBytes];
    int side = 0;
    uint16_t flags = 0;
    EXPECT_EQ(ParseFen(fen.c_str(), board, side, flags), 1) << fen;
    const Move m = ParseMove(move.c_str(), board, side);
    EXPECT_NE(m, kNoMove) << move;
    // The weight must fit a signed byte, -128 to 127; 200 would be stored as -56.
    return {BookKey(ComputeKeys(board).lock, side), static_cast<uint8_t>(MoveFrom(m)),
            static_cast<uint8_t>(MoveTo(m)), static_cast<uint8_t>(MovePromotion(m)),
            static_cast<int8_t>(weight)};
}

Move LegalMoveIn(const std::string& fen, const std::string& move) {
    // Replaces the global game position, which stays changed after the call.
    ExecuteCommand("position fen " + fen);
    return ParseLegalMove(move.c_str());
}

std::string FirstWord(const std::string& text) {
    // Without a space, find gives npos and the whole text is returned.
    return text.substr(0, text.find(' '));
}
