// Position learning: the record layout, the settings signature, which records
// are planted and where, the shortening rule and the append.
#include "book/learning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/position.h"
#include "book_fixture.h"
#include "interface/engine_params.h"
#include "interface/quellar.h"
#include "interface/search_report.h"
#include "search/hash_tables.h"

namespace {

// White has played e2e4 and Black is to move. e7e5 is looked up here because it is no legal move
// in the start position, and the root-record test later sets this position up to find the planted
// reply.
const char* const kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

class LearningTest : public BookEngineTest {
  protected:
    // The hash table is emptied so that an entry left by an earlier test cannot pass for a planted
    // record. The start position goes in last, so BoardRoot() describes it, with White to move,
    // unless a test sets up another one.
    void SetUp() override {
        BookEngineTest::SetUp();
        ClearMainTable();
        e4_ = LegalMoveIn(kStartFen, "e2e4");
        e5_ = LegalMoveIn(kAfterE4, "e7e5");
        ASSERT_NE(e4_, kNoMove);
        ASSERT_NE(e5_, kNoMove);
        SetPosition("startpos");
    }
    // A record as a store under the current settings writes it.
    LearnRecord Sound(uint32_t key, uint32_t lock, int pieces = 32) const {
        // The key and lock may be arbitrary numbers, since soundness is judged on the other
        // fields. The value-initialisation leaves the fields not set below, such as secondMove, at
        // 0, which a sound record needs.
        LearnRecord r{};
        r.lock = lock;
        r.key = key;
        r.move = e4_;
        r.score = 40;
        r.depth = 6;
        r.flags = 0;
        // Taken at the moment of the call. A test that changes a listed option afterwards must
        // write the signature again, or the record counts as one from other settings and is not
        // planted.
        r.settingsSignature = LearningSettingsSignature();
        r.side = kWhite;
        r.pieceCount = static_cast<uint8_t>(pieces);
        r.reply = e5_;
        return r;
    }
    static bool Planted(const LearnRecord& r) {
        TTEntry e;
        // A hit alone is not enough: the entry must also carry the record's move. The mask keeps
        // the side index at 0 or 1 even for a damaged record.
        return ProbeMain(r.side & 1, r.key, r.lock, e) && e.move == r.move;
    }
    void LookUp() { LookUpLearnedRecords(searchContext, BoardRoot()); }
    // The start position with pawns and then pieces taken off until n remain.
    static std::string FenWithPieces(int n) {
        uint8_t board[kBoardBytes];
        int side = 0;
        uint16_t flags = 0;
        SetStartPosition(board, side, flags);
        // Squares count from 1 for a1 to 64 for h8. The pawns go first, then knights, bishops,
        // rooks and queens. The kings on 5 and 61 are not in the list, so n can go down to 2. For
        // n = 20 twelve squares are cleared: the eight White pawns and a7 to d7.
        const Square order[] = {9,  10, 11, 12, 13, 14, 15, 16, 49, 50, 51, 52, 53, 54, 55,
                                56, 2,  7,  58, 63, 3,  6,  59, 62, 1,  8,  57, 64, 4,  60};
        int count = 32;
        for (Square s : order)
            if (count > n) board[s] = 0, --count;
        char fen[128];
        PositionToFen(board, side, 0, fen, sizeof fen);
        return fen;
    }
    Move e4_ = kNoMove, e5_ = kNoMove;
};

TEST_F(LearningTest, TheFileLayoutIsLittleEndianAtTheFieldOffsets) {
    // The 32-bit words hold a different value in each byte, so a swapped byte order or a shifted
    // field shows up at once. The negative values check the signed fields: -2 in 16 bits must give
    // 0xfe 0xff, and -3 in 8 bits 0xfd.
    LearnRecord r{0x04030201u, 0x08070605u, 0,           static_cast<int16_t>(-2),
                  -3,          128,         0x14131211u, 0x18171615u,
                  1,           30,          0,           0x201f1e1du};
    unsigned char bytes[kLearnRecordBytes];
    EncodeLearnRecord(r, bytes);
    const unsigned char expected[kLearnRecordBytes] = {
        1,    2,    3,    4,    5,    6,    7,    8,    0, 0,  0, 0, 0xfe, 0xff, 0xfd, 128,
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 1, 30, 0, 0, 0x1d, 0x1e, 0x1f, 0x20};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    const LearnRecord back = DecodeLearnRecord(bytes);
    // memcmp covers the whole struct, so padding bytes, if there were some, would be compared as
    // well as the fields.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(LearningTest, TheSignatureFollowsExactlyTheListedSettings) {
    const uint32_t base = LearningSettingsSignature();
    EngineParams& p = engineParams;
    int32_t EngineParams::*listed[] = {
        &EngineParams::weightPawn,
        &EngineParams::weightKnight,
        &EngineParams::weightBishop,
        &EngineParams::weightRook,
        &EngineParams::weightQueen,
        &EngineParams::weightPawnEndgame,
        &EngineParams::weightKnightEndgame,
        &EngineParams::weightBishopEndgame,
        &EngineParams::weightRookEndgame,
        &EngineParams::weightQueenEndgame,
        &EngineParams::weightKingSafety,
        &EngineParams::weightPawnStructure,
        &EngineParams::weightPawnStructureEndgame,
        &EngineParams::weightPassedPawns,
        &EngineParams::weightPassedPawnsEndgame,
        &EngineParams::weightCenterControl,
        &EngineParams::weightBishopPair,
        &EngineParams::weightBishopPairEndgame,
        &EngineParams::weightKnowledge,
        &EngineParams::drawScore,
        &EngineParams::selectivity,
        &EngineParams::forwardPruning,
    };
    for (size_t i = 0; i < std::size(listed); ++i) {
        auto field = listed[i];
        const int32_t saved = p.*field;
        // +1 can vanish: when the state lands on a square-0 word the step
        // adds 1 itself, which joins the two paths. +7 never does here.
        p.*field = saved + 7;
        EXPECT_NE(LearningSettingsSignature(), base) << "listed value " << i;
        // The old value goes back before the next field is tried, so each comparison differs from
        // base in one setting alone.
        p.*field = saved;
    }
    for (auto field : {&EngineParams::style, &EngineParams::combinations}) {
        // Style and combinations are tested bit by bit: the XOR flips bit 0 and then bit 1 on its
        // own, whatever the default value is.
        for (int bit : {1, 2}) {
            const int32_t saved = p.*field;
            p.*field = saved ^ bit;
            EXPECT_NE(LearningSettingsSignature(), base) << "bit " << bit;
            p.*field = saved;
        }
    }
    for (auto flag : {&EngineParams::keepHashTables, &EngineParams::preferOpenPositions,
                      &EngineParams::test1, &EngineParams::test2, &EngineParams::test3}) {
        p.*flag = !(p.*flag);
        EXPECT_NE(LearningSettingsSignature(), base);
        p.*flag = !(p.*flag);
    }
    // Options outside the list leave old records usable.
    p.multiPv = 4;
    p.bookMode = 3;
    p.ponder = !p.ponder;
    p.positionLearning = !p.positionLearning;
    p.saveEnergy = !p.saveEnergy;
    EXPECT_EQ(LearningSettingsSignature(), base);
    // Going back to the defaults must give base again, which also shows that the test began with
    // default values for the listed settings.
    SetDefaultEngineParams();
    EXPECT_EQ(LearningSettingsSignature(), base);
}

TEST_F(LearningTest, OnlySoundRecordsPass) {
    const LearnRecord good = Sound(77, 88);
    // The undamaged record has to pass first; otherwise the refusals below would prove nothing
    // about the damaged field.
    ASSERT_TRUE(LearnRecordIsSound(good));
    const Move whiteKnight = LegalMoveIn(kStartFen, "g1f3");
    // Field by field damage; each must be refused.
    struct Case {
        const char* name;
        // The damages show the layout of a move word: from square in bits 0 to 6, to square from
        // bit 7, promotion piece from bit 14, moving piece in four bits from bit 22. The second
        // argument is White's g1f3, for the cases that need a well-formed move of another kind.
        // Where the side is changed to Black the reply is cleared too, so that the refusal comes
        // from the move and not from a reply by the same side.
        void (*damage)(LearnRecord&, Move);
    } cases[] = {
        {"side 2", [](LearnRecord& r, Move) { r.side = 2; }},
        {"side 255", [](LearnRecord& r, Move) { r.side = 255; }},
        {"from square 0", [](LearnRecord& r, Move) { r.move &= ~127u; }},
        {"to square 65", [](LearnRecord& r, Move) { r.move = (r.move & ~(127u << 7)) | 65u << 7; }},
        {"from square 100", [](LearnRecord& r, Move) { r.move = (r.move & ~127u) | 100u; }},
        {"a Black move for White", [](LearnRecord& r, Move) { r.side = kBlack, r.reply = 0; }},
        {"no moving piece", [](LearnRecord& r, Move) { r.move &= ~(15u << 22); }},
        {"a knight promoting", [](LearnRecord& r, Move n) { r.move = n | kWhiteQueen << 14; }},
        {"a pawn promoting on the fourth rank",
         [](LearnRecord& r, Move) { r.move |= kWhiteQueen << 14; }},
        {"a pawn reaching the last rank unpromoted",
         [](LearnRecord& r, Move) { r.move = MakeMoveWord(52, 60, kWhitePawn); }},
        {"a promotion to a Black queen",
         [](LearnRecord& r, Move) { r.move = MakeMoveWord(52, 60, kWhitePawn, 0, kBlackQueen); }},
        {"capturing a king",
         [](LearnRecord& r, Move) { r.move = MakeMoveWord(4, 61, kWhiteQueen, kBlackKing); }},
        {"capturing an own piece",
         [](LearnRecord& r, Move) { r.move = MakeMoveWord(4, 12, kWhiteQueen, kWhitePawn); }},
        {"the null move", [](LearnRecord& r, Move) { r.move = kNullMove; }},
        {"a reply by the same side", [](LearnRecord& r, Move n) { r.reply = n; }},
        {"depth 0", [](LearnRecord& r, Move) { r.depth = 0; }},
        {"flags with an age", [](LearnRecord& r, Move) { r.flags = 3; }},
        {"both bounds", [](LearnRecord& r, Move) { r.flags = 192; }},
        {"a second move", [](LearnRecord& r, Move n) { r.secondMove = n; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damages from adding up.
        LearnRecord r = good;
        c.damage(r, whiteKnight);
        EXPECT_FALSE(LearnRecordIsSound(r)) << c.name;
    }
    LearnRecord promotion = good;
    // The counterpart to the refused promotions: a White pawn going from d7 to d8 may become a
    // knight, so promotion is not limited to queens.
    promotion.move = MakeMoveWord(52, 60, kWhitePawn, 0, kWhiteKnight);
    EXPECT_TRUE(LearnRecordIsSound(promotion));
    // A reply of 0 means that none is known and leaves the record sound.
    promotion.reply = 0;
    EXPECT_TRUE(LearnRecordIsSound(promotion));
}

TEST_F(LearningTest, ARecordAt20PiecesIsUsedFrom20To26Pieces) {
    // The key and lock are not those of the root, so the record is judged by its piece count
    // alone. Captures only lower the count: a root with 19 pieces can no longer reach a position
    // with 20, while one with 27 is more than six pieces away.
    const LearnRecord r = Sound(4242, 0x5a5a5a5a, 20);
    WriteLearnFile(LearnPath(), {r});
    const std::pair<int, bool> cases[] = {
        {19, false}, {20, true}, {23, true}, {26, true}, {27, false}};
    for (auto [pieces, used] : cases) {
        // Without this an entry planted for 20 pieces would still be found in the later cases, and
        // the one for 27 would fail.
        ClearMainTable();
        SetPosition(FenWithPieces(pieces));
        LookUp();
        EXPECT_EQ(Planted(r), used) << pieces << " pieces";
    }
}

TEST_F(LearningTest, ARootRecordPlantsTheMoveAndTheReplyWithSwappedBound) {
    PlyRecord* root = BoardRoot();
    // Here the real key and lock of the root are needed, because the position after the move is
    // looked up under its own key further down.
    LearnRecord r = Sound(root->key, root->lock);
    r.flags = kTTLowerBound;
    WriteLearnFile(LearnPath(), {r});
    LookUp();
    TTEntry atRoot;
    ASSERT_TRUE(ProbeMain(kWhite, r.key, r.lock, atRoot));
    EXPECT_EQ(atRoot.move, e4_);
    EXPECT_EQ(atRoot.score, 40);
    EXPECT_EQ(atRoot.depth, 6);
    EXPECT_EQ(atRoot.flags, kTTLowerBound);  // age 0

    SetPosition(kAfterE4);
    PlyRecord* child = BoardRoot();
    TTEntry afterMove;
    // The reply is stored from Black's view, one ply deeper in the tree: score 40 becomes -40,
    // depth 6 becomes 5, and a lower bound for White is an upper bound for Black.
    ASSERT_TRUE(ProbeDepthPreferred(kBlack, child->key, child->lock, afterMove));
    EXPECT_EQ(afterMove.move, e5_);
    EXPECT_EQ(afterMove.score, -40);
    EXPECT_EQ(afterMove.depth, 5);
    EXPECT_EQ(afterMove.flags, kTTUpperBound);
}

TEST_F(LearningTest, OnlyTheNewestHalfOfTheTableIsRead) {
    const int64_t half = static_cast<int64_t>(MainTableEntries() / 2);
    const int64_t extra = 20;
    std::vector<LearnRecord> records;
    // Records are appended, so the newest stand at the end of the file. With 20 more than half the
    // table, indices 0 to 19 are left out and index 20 is the first one read; the checks below
    // take both sides of that edge.
    for (int64_t i = 1; i <= half + extra; ++i)
        records.push_back(Sound(static_cast<uint32_t>(i), static_cast<uint32_t>(1000 + i)));
    WriteLearnFile(LearnPath(), records);
    LookUp();
    EXPECT_FALSE(Planted(records[0]));
    EXPECT_FALSE(Planted(records[extra - 1]));
    EXPECT_TRUE(Planted(records[extra]));
    EXPECT_TRUE(Planted(records.back()));
}

TEST_F(LearningTest, CorruptRecordsAreSkippedAndTheRestIsUsed) {
    const LearnRecord good = Sound(500, 0x1234);
    std::vector<LearnRecord> records = {good};
    LearnRecord bad = Sound(501, 0x2345);
    bad.side = 2;
    records.push_back(bad);
    bad = Sound(502, 0x3456);
    bad.move = (bad.move & ~127u) | 99u;
    records.push_back(bad);
    bad = Sound(503, 0x4567);
    bad.move = MakeMoveWord(52, 60, kWhitePawn);
    records.push_back(bad);
    bad = Sound(504, 0x5678);
    bad.settingsSignature ^= 1;  // other settings: inert, not corrupt
    records.push_back(bad);
    WriteLearnFile(LearnPath(), records);
    std::vector<unsigned char> bytes = ReadBytes(LearnPath());
    // Thirteen bytes are less than one record of 32, so they must be ignored without spoiling the
    // whole records before them.
    bytes.insert(bytes.end(), 13, 0xab);  // a torn record at the end
    WriteBytes(LearnPath(), bytes);

    LookUp();
    EXPECT_TRUE(Planted(good));
    for (size_t i = 1; i < records.size(); ++i) {
        TTEntry e;
        // Both sides are probed, because a record with side 2 could have landed under either one
        // if it had been let through.
        EXPECT_FALSE(ProbeMain(kWhite, records[i].key, records[i].lock, e)) << i;
        EXPECT_FALSE(ProbeMain(kBlack, records[i].key, records[i].lock, e)) << i;
    }
}

TEST_F(LearningTest, WithPreferOpenPositionsOnlyTheRootSidesRecordsCount) {
    LearnRecord black = Sound(600, 0x6000);
    black.side = kBlack;
    black.move = e5_;
    black.reply = e4_;
    engineParams.preferOpenPositions = true;
    // preferOpenPositions is itself part of the signature. Without this line the record would be
    // refused for its settings, and the check below would pass without testing the side rule.
    black.settingsSignature = LearningSettingsSignature();
    WriteLearnFile(LearnPath(), {black});
    LookUp();  // White to move at the root
    EXPECT_FALSE(Planted(black));
    engineParams.preferOpenPositions = false;
    black.settingsSignature = LearningSettingsSignature();
    WriteLearnFile(LearnPath(), {black});
    LookUp();
    EXPECT_TRUE(Planted(black));
}

TEST_F(LearningTest, ShorteningCutsOnlyAbove2048ToTheNewest1843) {
    auto fileOf = [&](int n) {
        std::vector<LearnRecord> records;
        for (int i = 0; i < n; ++i) records.push_back(Sound(static_cast<uint32_t>(i), 1));
        WriteLearnFile(LearnPath(), records);
    };
    // Exactly 2048 records are still within the limit, so the file must stay the same byte for
    // byte.
    fileOf(2048);
    const std::vector<unsigned char> kept = ReadBytes(LearnPath());
    ShortenLearnFile(LearnPath());
    EXPECT_EQ(ReadBytes(LearnPath()), kept);

    fileOf(2049);
    ShortenLearnFile(LearnPath());
    const std::vector<unsigned char> bytes = ReadBytes(LearnPath());
    ASSERT_EQ(bytes.size(), 1843u * kLearnRecordBytes);
    // The keys run from 0 to 2048. Keeping the last 1843 of 2049 drops the 206 oldest, keys 0 to
    // 205, so the first key left is 206.
    EXPECT_EQ(DecodeLearnRecord(bytes.data()).key, 2049u - 1843u);
    EXPECT_EQ(DecodeLearnRecord(bytes.data() + bytes.size() - kLearnRecordBytes).key, 2048u);
    EXPECT_FALSE(std::filesystem::exists(LearnPath().string() + ".tmp"));
}

TEST_F(LearningTest, AShorteningThatCannotWriteLeavesTheFileWhole) {
    // 3000 records are above the limit of 2048, so a shortening is really attempted.
    std::vector<LearnRecord> records(3000, Sound(9, 9));
    WriteLearnFile(LearnPath(), records);
    const std::vector<unsigned char> before = ReadBytes(LearnPath());
    // The temporary file cannot be created where a directory stands.
    std::filesystem::create_directory(LearnPath().string() + ".tmp");
    ShortenLearnFile(LearnPath());
    EXPECT_EQ(ReadBytes(LearnPath()), before);
}

TEST_F(LearningTest, InitialisationShortensTheFile) {
    std::vector<LearnRecord> records;
    for (int i = 0; i < 2100; ++i) records.push_back(Sound(static_cast<uint32_t>(i), 1));
    WriteLearnFile(LearnPath(), records);
    ASSERT_GT(Restart(), 0);
    EXPECT_EQ(std::filesystem::file_size(LearnPath()), 1843u * kLearnRecordBytes);
}

TEST_F(LearningTest, AStoreCompletesThePendingRecordAndAppendsWholeRecords) {
    // Set before the store because the draw score enters both the stored score, 55 - 12 = 43, and
    // the settings signature.
    QuellarSetParam("Draw Score", "-12");
    PlyRecord* root = BoardRoot();
    // The pending record gets depth 7, score 55, the move and flags 0 here. The store then adds
    // what is still open, with the reply taken from the second move of the principal variation.
    NoteLearningLine(7, 55, e4_, 0);
    principalVariation[0] = e4_;
    principalVariation[1] = e5_;
    // A torn record at the end would shift the new one; it is dropped.
    WriteBytes(LearnPath(), std::vector<unsigned char>(kLearnRecordBytes + 5, 0xcd));
    StoreLearnedRecord(*root);
    const std::vector<unsigned char> bytes = ReadBytes(LearnPath());
    // The file began with one whole record and 5 stray bytes, 37 in all. The store cuts it back to
    // 32 and appends 32, so the new record starts on a record boundary.
    ASSERT_EQ(bytes.size(), 2u * kLearnRecordBytes);
    const LearnRecord r = DecodeLearnRecord(bytes.data() + kLearnRecordBytes);
    EXPECT_EQ(r.lock, root->lock);
    EXPECT_EQ(r.key, root->key);
    EXPECT_EQ(r.move, e4_);
    EXPECT_EQ(r.reply, e5_);
    EXPECT_EQ(r.side, kWhite);
    EXPECT_EQ(r.depth, 7);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.score, 55 - 12);
    EXPECT_EQ(r.pieceCount, 32);
    EXPECT_EQ(r.settingsSignature, LearningSettingsSignature());
    EXPECT_TRUE(LearnRecordIsSound(r));
}

}  // namespace
