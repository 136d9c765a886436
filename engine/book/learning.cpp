/*
 * Keeps search results in fixed 32-byte records on disk and feeds matching ones back into the main
 * transposition table when a later search starts. StoreLearnedRecord completes the shared pending
 * record and appends it; LookUpLearnedRecords reads the newest records, filters them and plants
 * the rest. Both sides rely on the same byte layout, settings signature and piece count, so a
 * change to one of these has to hold for both. A record read from disk reaches the table only
 * after LearnRecordIsSound has accepted it. ShortenLearnFile works on the file alone and touches
 * no table.
 */
#include "book/learning.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "interface/engine_params.h"
#include "interface/engine_state.h"
#include "interface/search_report.h"
#include "search/hash_tables.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen can be wrapped and
// tested without reaching fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. Get32 must mirror this order.
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// -1 when the size cannot be had.
int64_t FileSize(std::FILE* f) {
    // Leaves the read position at the end of the file, so a caller has to seek before it reads.
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(f);
    return size < 0 ? -1 : static_cast<int64_t>(size);
}

// Kings and pawns count too, which makes 2 the smallest count of a legal position. The board array
// is indexed from 1.
int OccupiedSquares(const uint8_t board[kBoardBytes]) {
    int n = 0;
    for (Square s = 1; s <= 64; ++s) n += board[s] != 0;
    return n;
}

bool IsPieceCode(int code) {
    const int kind = KindOf(code);
    return kind == kKing || kind == kPawn || kind == kKnight || kind == kBishop || kind == kRook ||
           kind == kQueen;
}

// Writes a table entry as the probe expects it: word 0 folded with the rest.
void WriteFolded(TTEntry& slot, TTEntry plain) {
    // XORing the stored word 0 with the other three words gives the plain lock back, so an entry
    // whose words do not belong together yields a different lock. The entry is taken by value,
    // which leaves the caller's copy unfolded.
    uint32_t w[4];
    std::memcpy(w, &plain, sizeof w);
    plain.lock = w[0] ^ w[1] ^ w[2] ^ w[3];
    slot = plain;
}

void Plant(const LearnRecord& r) {
    TTEntry entry{r.lock, r.move, 0, r.score, r.depth, r.flags};
    TTEntry& a = DepthPreferredSlot(r.side, r.key);
    // A deeper entry without age bits keeps its place and the record goes to the other slot: depth
    // 9 with age 0 stays against a record of depth 7. At equal depth, or once the entry carries
    // age bits, the record takes the slot.
    if (a.depth > r.depth && (a.flags & kTTAgeMask) == 0) {
        WriteFolded(AlwaysReplaceSlot(r.side, r.key), entry);
        return;
    }
    // The displaced entry moves over before it is overwritten. It is copied as it stands because
    // it is already folded; folding it again would spoil its lock.
    AlwaysReplaceSlot(r.side, r.key) = a;
    WriteFolded(a, entry);
}

// The learned reply goes into the position after the learned root move.
void PlantReply(SearchContext& ctx, PlyRecord* root, const LearnRecord& r) {
    // The root's current move is only borrowed to make the learned move, and it is put back on
    // both paths, including the one where MakeMove returns null and nothing is planted.
    const Move saved = root->currentMove;
    root->currentMove = r.move;
    if (PlyRecord* child = MakeMove(ctx, root)) {
        // Negating a score turns its bound round: at most 40 for one side means at least -40 for
        // the other. An exact record keeps flag 0.
        uint8_t flags = 0;
        if (r.flags & kTTUpperBound) flags = kTTLowerBound;
        if (r.flags & kTTLowerBound) flags = kTTUpperBound;
        // The negation is done in int because -32768 has no positive twin in 16 bits; it becomes
        // 32767 here.
        const int score = std::clamp(-static_cast<int>(r.score), -32767, 32767);
        // One ply has been played, so the reply is worth one depth less. Sound records start at
        // depth 1, so this never falls below 0.
        TTEntry entry{
            child->lock, r.reply, 0, static_cast<int16_t>(score), static_cast<int8_t>(r.depth - 1),
            flags};
        WriteFolded(DepthPreferredSlot(child->side, child->key), entry);
        UnmakeMove(ctx, root);
    }
    root->currentMove = saved;
}

}  // namespace

// The offsets fill bytes 0 to 31 without a gap and must match DecodeLearnRecord; moving one makes
// existing learning files unreadable.
void EncodeLearnRecord(const LearnRecord& r, unsigned char out[kLearnRecordBytes]) {
    Put32(out + 0, r.lock);
    Put32(out + 4, r.move);
    Put32(out + 8, r.secondMove);
    out[12] = static_cast<unsigned char>(static_cast<uint16_t>(r.score));
    out[13] = static_cast<unsigned char>(static_cast<uint16_t>(r.score) >> 8);
    out[14] = static_cast<unsigned char>(r.depth);
    out[15] = r.flags;
    Put32(out + 16, r.key);
    Put32(out + 20, r.settingsSignature);
    out[24] = r.side;
    out[25] = r.pieceCount;
    out[26] = static_cast<unsigned char>(r.reserved);
    out[27] = static_cast<unsigned char>(r.reserved >> 8);
    Put32(out + 28, r.reply);
}

LearnRecord DecodeLearnRecord(const unsigned char in[kLearnRecordBytes]) {
    LearnRecord r;
    r.lock = Get32(in + 0);
    r.move = Get32(in + 4);
    r.secondMove = Get32(in + 8);
    // The bytes are joined unsigned first and then reinterpreted, so FF FF comes back as -1 and
    // not as 65535.
    r.score = static_cast<int16_t>(static_cast<uint16_t>(in[12] | in[13] << 8));
    r.depth = static_cast<int8_t>(in[14]);
    r.flags = in[15];
    r.key = Get32(in + 16);
    r.settingsSignature = Get32(in + 20);
    r.side = in[24];
    r.pieceCount = in[25];
    r.reserved = static_cast<uint16_t>(in[26] | in[27] << 8);
    r.reply = Get32(in + 28);
    return r;
}

uint32_t LearningSettingsSignature() {
    // The order of the values is part of the signature. Inserting, removing or moving one changes
    // the result, and records already on disk then no longer match.
    const EngineParams& p = engineParams;
    const int32_t values[] = {
        1,
        p.keepHashTables,
        p.keepHashTables,
        p.weightQueen,
        p.weightRook,
        p.weightBishop,
        p.weightKnight,
        p.weightPawn,
        p.weightQueenEndgame,
        p.weightRookEndgame,
        p.weightBishopEndgame,
        p.weightKnightEndgame,
        p.weightPawnEndgame,
        p.weightKingSafety,
        p.weightPassedPawns,
        p.weightPassedPawnsEndgame,
        p.weightPawnStructure,
        p.weightPawnStructureEndgame,
        p.weightCenterControl,
        p.weightBishopPair,
        p.weightBishopPairEndgame,
        p.weightKnowledge,
        p.drawScore,
        p.selectivity,
        p.forwardPruning,
        p.preferOpenPositions,
        1,
        (p.style >> 1) & 1,
        p.combinations & 1,
        (p.combinations >> 1) & 1,
        p.style & 1,
        '7',  // the version text
        p.test1,
        p.test2,
        p.test3,
    };
    // Each value is added to twice the running state, which picks one table word to XOR in. The
    // first value, 1, gives 1 + 2 * 1 = 3. Unsigned arithmetic lets negative options and large
    // states wrap. A zero word would contribute nothing, so the state moves on by one, and that
    // step carries into the values that follow.
    uint32_t state = 1, signature = 0;
    for (int32_t v : values) {
        state = static_cast<uint32_t>(v) + 2u * state;
        uint32_t i = state % Z1.size();
        if (Z1[i] == 0) {
            ++state;
            i = state % Z1.size();
        }
        signature ^= Z1[i];
    }
    return signature;
}

bool LearnMoveIsWellFormed(Move move, int side) {
    if (side != kWhite && side != kBlack) return false;
    // Bits 30 and 31 have to be clear in a move word.
    if (move == kNoMove || IsNullMove(move) || (move >> 30) != 0) return false;
    const Square from = MoveFrom(move), to = MoveTo(move);
    if (from < 1 || from > 64 || to < 1 || to > 64 || from == to) return false;
    const int piece = MovePiece(move), captured = MoveCaptured(move);
    if (!IsPieceCode(piece) || ColourOf(piece) != side) return false;
    if (captured &&
        (!IsPieceCode(captured) || ColourOf(captured) == side || KindOf(captured) == kKing))
        return false;
    const bool pawn = KindOf(piece) == kPawn;
    const int lastRank = side == kWhite ? 8 : 1;
    // A pawn can never stand on the first or last rank, so such a word is refused before the
    // promotion rules are looked at.
    if (pawn && (RankOf(from) == 1 || RankOf(from) == 8)) return false;
    // Promotion and last rank go together both ways: a promotion needs a pawn arriving there, and
    // a pawn arriving there needs a promotion.
    if (const int q = MovePromotion(move)) {
        const int kind = KindOf(q);
        if (!pawn || RankOf(to) != lastRank || ColourOf(q) != side ||
            !(kind == kKnight || kind == kBishop || kind == kRook || kind == kQueen))
            return false;
    } else if (pawn && RankOf(to) == lastRank) {
        return false;
    }
    // A move can be at most one of these three, and each branch below relies on the other two
    // being absent.
    const int specials = IsEnPassant(move) + IsCastling(move) + IsDoubleStep(move);
    if (specials > 1) return false;
    if (IsEnPassant(move)) {
        return pawn && captured == PieceOf(side ^ 1, kPawn) &&
               RankOf(to) == (side == kWhite ? 6 : 3);
    }
    if (IsCastling(move)) {
        const Square e = side == kWhite ? kE1 : kE8;
        return KindOf(piece) == kKing && !captured && from == e && (to == e + 2 || to == e - 2);
    }
    if (IsDoubleStep(move)) {
        // Ranks are 8 squares apart, so a double step moves 16: from 12 to 28 for White, from 52
        // to 36 for Black.
        return pawn && !captured && RankOf(from) == (side == kWhite ? 2 : 7) &&
               to == from + (side == kWhite ? 16 : -16);
    }
    return true;
}

bool LearnRecordIsSound(const LearnRecord& r) {
    // The side is checked first because the move checks and the `side ^ 1` below need it to be 0
    // or 1.
    if (r.side > 1 || r.depth < 1 || r.depth > 99) return false;
    if (r.flags != 0 && r.flags != kTTUpperBound && r.flags != kTTLowerBound) return false;
    if (r.secondMove != 0 || r.reserved != 0 || r.pieceCount < 2 || r.pieceCount > 32) return false;
    if (!LearnMoveIsWellFormed(r.move, r.side)) return false;
    return r.reply == kNoMove || LearnMoveIsWellFormed(r.reply, r.side ^ 1);
}

void StoreLearnedRecord(const PlyRecord& root) {
    if (!engineParams.positionLearning) return;
    // Move, depth, flags and the raw score must already be in the pending record; only the
    // remaining fields are filled in here.
    LearnRecord& r = pendingLearnRecord;
    r.lock = root.lock;
    r.key = root.key;
    r.side = static_cast<uint8_t>(root.side);
    r.reply = principalVariation[1];
    r.settingsSignature = LearningSettingsSignature();
    r.pieceCount = static_cast<uint8_t>(OccupiedSquares(gamePosition.board));
    // The draw score is added in place, so the pending record needs a fresh score before each
    // call. A score of 25 with a draw score of 10 is stored as 35.
    r.score = static_cast<int16_t>(r.score + engineParams.drawScore);
    r.reserved = 0;

    // A torn record at the end would shift every record appended after it;
    // the partial bytes are dropped first.
    std::error_code ec;
    // A missing file sets the error code and skips the trimming; opening for append then creates
    // it. A file of 70 bytes has 6 left over and is cut to 64.
    const auto size = std::filesystem::file_size(learningPath, ec);
    if (!ec && size % kLearnRecordBytes != 0) {
        std::filesystem::resize_file(learningPath, size - size % kLearnRecordBytes, ec);
        if (ec) return;
    }
    File out(std::fopen(learningPath.c_str(), "ab"));
    if (!out) return;
    unsigned char bytes[kLearnRecordBytes];
    EncodeLearnRecord(r, bytes);
    std::fwrite(bytes, 1, sizeof bytes, out.get());
}

void LookUpLearnedRecords(SearchContext& ctx, PlyRecord* root) {
    if (!engineParams.positionLearning || !MainTableExists()) return;
    const uint32_t signature = LearningSettingsSignature();
    const int pieces = OccupiedSquares(gamePosition.board);
    File in(std::fopen(learningPath.c_str(), "rb"));
    if (!in) return;
    const int64_t size = FileSize(in.get());
    // Also catches the -1 of a failed size query.
    if (size < kLearnRecordBytes) return;
    const int64_t records = size / kLearnRecordBytes;
    // At most half as many records as the table has entries are read. With 1000 records and 1024
    // entries, reading starts at record 488. Going from old to new lets a newer record replace an
    // older one of equal depth.
    const int64_t newest = static_cast<int64_t>(MainTableEntries() / 2);
    int64_t next = std::max<int64_t>(records - newest, 0);
    if (fseeko(in.get(), static_cast<off_t>(next) * kLearnRecordBytes, SEEK_SET) != 0) return;

    unsigned char block[kLearnReadBlock * kLearnRecordBytes];
    while (next < records) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(records - next, kLearnReadBlock));
        // Only whole records count when the file was cut short meanwhile.
        const size_t got = std::fread(block, kLearnRecordBytes, want, in.get());
        for (size_t i = 0; i < got; ++i) {
            const LearnRecord r = DecodeLearnRecord(block + i * kLearnRecordBytes);
            // A rejected record is skipped without ending the scan; the fixed record size keeps
            // the following ones aligned.
            if (!LearnRecordIsSound(r) || r.settingsSignature != signature) continue;
            if (engineParams.preferOpenPositions && r.side != root->side) continue;
            // A record made with 20 pieces is used while the board holds 20 to 26, so its position
            // may still lie ahead after captures.
            if (!(r.pieceCount <= pieces && pieces <= r.pieceCount + 6)) continue;
            Plant(r);
            // The reply needs the learned move made on the real board, so this is done only when
            // the record belongs to the root itself and its move fits the position.
            if (r.lock == root->lock && r.key == root->key && r.side == root->side &&
                r.reply != kNoMove && MoveIsPlausible(r.move, ctx.board, root->flags)) {
                PlantReply(ctx, root, r);
            }
        }
        if (got < want) break;
        next += static_cast<int64_t>(got);
    }
}

void ShortenLearnFile(const std::string& path) {
    std::vector<unsigned char> kept;
    {
        // The inner block closes the input before the file is replaced below.
        File in(std::fopen(path.c_str(), "rb"));
        if (!in) return;
        const int64_t size = FileSize(in.get());
        if (size < 0) return;
        const int64_t records = size / kLearnRecordBytes;
        if (records <= kLearnShortenAbove) return;
        // With 2100 records, 257 are skipped, which is 8224 bytes. The division above has already
        // left out a partial record at the end.
        const int64_t skip = (records - kLearnKeepRecords) * kLearnRecordBytes;
        if (fseeko(in.get(), static_cast<off_t>(skip), SEEK_SET) != 0) return;
        try {
            kept.resize(kLearnKeepRecords * kLearnRecordBytes);
        } catch (const std::bad_alloc&) {
            return;
        }
        if (std::fread(kept.data(), 1, kept.size(), in.get()) != kept.size()) return;
    }
    const std::string temporary = path + ".tmp";
    File out(std::fopen(temporary.c_str(), "wb"));
    if (!out) return;
    const bool written = std::fwrite(kept.data(), 1, kept.size(), out.get()) == kept.size();
    // Closed by hand because buffered data may fail to reach the disk only at this point, and the
    // deleter would discard that result.
    const bool closed = std::fclose(out.release()) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
    }
}
