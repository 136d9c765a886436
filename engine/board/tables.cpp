/*
 * Computes the board geometry during compilation and stores it in one constant object. MakeTables
 * starts from a zeroed BoardTables and fills it in stages, from step lists and slider lines to
 * pairwise directions, rays and file masks. The stages that walk the board do so through Target,
 * whose 0 ends the walk. Entries left unwritten keep their zero, which serves as list terminator
 * or as "nothing here"; rayDirection needs a marker of its own.
 */
#include "board/tables.h"

const char* const kSquareNames[kBoardBytes] = {
    "00", "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2",
    "e2", "f2", "g2", "h2", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4",
    "b4", "c4", "d4", "e4", "f4", "g4", "h4", "a5", "b5", "c5", "d5", "e5", "f5",
    "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6", "a7", "b7", "c7",
    "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};

namespace {

struct Step {
    int df, dr;
};

constexpr bool OnBoard(int file, int rank) {
    return file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
}

// Target of a step from s, or 0 when it leaves the board.
constexpr int Target(Square s, Step d) {
    // Working in file and rank keeps a step from wrapping round the edge: from h1 (8) one step
    // right gives file 9 and so 0, where adding 1 to the number would reach a2.
    int f = FileOf(s) + d.df, r = RankOf(s) + d.dr;
    return OnBoard(f, r) ? SquareAt(f, r) : 0;
}

constexpr Step kKingSteps[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
constexpr Step kKnightSteps[8] = {{-2, -1}, {2, -1}, {-1, -2}, {1, -2},
                                  {2, 1},   {-2, 1}, {1, 2},   {-1, 2}};
constexpr Step kWhitePawnSteps[2] = {{1, 1}, {-1, 1}};
constexpr Step kBlackPawnSteps[2] = {{1, -1}, {-1, -1}};

constexpr Step kQueenLines[8] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                 {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
constexpr Step kRookLines[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr Step kBishopLines[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// Keeps the on-board targets in the order of the step array and sets their bits in stepSets. From
// a1 the king list becomes 2, 10, 9, 0. At most eight targets are written, so the ninth byte stays
// zero and ends the list.
constexpr void FillSteps(BoardTables& t, int row, const Step* steps, int count, bool pawn) {
    for (Square s = 1; s <= 64; ++s) {
        if (pawn && (s < 9 || s > 56)) continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            int to = Target(s, steps[i]);
            if (!to) continue;
            t.steps[row][s][n++] = static_cast<uint8_t>(to);
            t.stepSets[row][s] |= uint64_t{1} << (to - 1);
        }
    }
}

// Lines are chained: the last square of a line leads to the first square of
// the next non-empty line, so a walk only needs "next" on empty squares and
// "skip" on occupied ones.
constexpr void FillLines(BoardTables& t, int set, const Step* lines, int count) {
    for (Square from = 1; from <= 64; ++from) {
        int firsts[8] = {};
        int lineCount = 0;
        int squares[8][8] = {};
        int lengths[8] = {};
        for (int i = 0; i < count; ++i) {
            int len = 0;
            for (int s = Target(from, lines[i]); s; s = Target(s, lines[i])) squares[i][len++] = s;
            if (len) {
                // Packs the non-empty lines at the front. lineCount never exceeds i, so the copy
                // cannot overwrite a line still to be read.
                lengths[lineCount] = len;
                for (int k = 0; k < len; ++k) squares[lineCount][k] = squares[i][k];
                firsts[lineCount++] = squares[i][0];
            }
        }
        for (int i = 0; i < lineCount; ++i) {
            int nextLine = i + 1 < lineCount ? firsts[i + 1] : 0;
            for (int k = 0; k < lengths[i]; ++k) {
                int s = squares[i][k];
                t.next[set][from][s] =
                    static_cast<uint8_t>(k + 1 < lengths[i] ? squares[i][k + 1] : nextLine);
                t.skip[set][from][s] = static_cast<uint8_t>(nextLine);
            }
        }
        // The origin lies on none of its own lines, so its entry is free to hold the start of the
        // walk.
        t.next[set][from][from] = static_cast<uint8_t>(lineCount ? firsts[0] : 0);
    }
}

constexpr int Sign(int x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}
constexpr int Abs(int x) {
    return x < 0 ? -x : x;
}

constexpr BoardTables MakeTables() {
    BoardTables t{};
    FillSteps(t, kStepKing, kKingSteps, 8, false);
    FillSteps(t, kStepKnight, kKnightSteps, 8, false);
    FillSteps(t, kStepWhitePawn, kWhitePawnSteps, 2, true);
    FillSteps(t, kStepBlackPawn, kBlackPawnSteps, 2, true);
    FillLines(t, kLinesQueen, kQueenLines, 8);
    FillLines(t, kLinesRook, kRookLines, 4);
    FillLines(t, kLinesBishop, kBishopLines, 4);

    for (Square s = 0; s <= 64; ++s) t.x88[s] = static_cast<int8_t>(X88(s));
    for (Square s = 1; s <= 64; ++s) {
        t.above[s] = static_cast<uint8_t>(Target(s, {0, 1}));
        t.below[s] = static_cast<uint8_t>(Target(s, {0, -1}));
    }
    for (Square a = 1; a <= 64; ++a) {
        for (Square b = 1; b <= 64; ++b) {
            if (a == b) continue;
            int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
            bool aligned = df == 0 || dr == 0 || Abs(df) == Abs(dr);
            if (!aligned) continue;
            Step d{Sign(df), Sign(dr)};
            t.direction[a][b] = static_cast<int8_t>(d.df + 8 * d.dr);
            // beyond[v = b][s = a]: from a through b and on past b.
            int n = 0;
            // a and b already take two squares of the line, so at most six follow and the row
            // keeps a closing zero. For a = 1 and b = 10 the list is 19, 28, 37, 46, 55, 64.
            for (int s = Target(b, d); s; s = Target(s, d))
                t.beyond[b][a][n++] = static_cast<uint8_t>(s);
        }
    }
    // Relation: which kinds on `from` can attack `to` across (to - from) in 0x88.
    for (int df = -7; df <= 7; ++df) {
        for (int dr = -7; dr <= 7; ++dr) {
            if (df == 0 && dr == 0) continue;
            uint8_t bits = 0;
            if (Abs(df) <= 1 && Abs(dr) <= 1) bits |= kRelKing;
            if (dr == 1 && Abs(df) == 1) bits |= kRelWhitePawn;
            if (dr == -1 && Abs(df) == 1) bits |= kRelBlackPawn;
            if ((Abs(df) == 1 && Abs(dr) == 2) || (Abs(df) == 2 && Abs(dr) == 1))
                bits |= kRelKnight;
            if (Abs(df) == Abs(dr)) bits |= kRelBishop | kRelQueen;
            if (df == 0 || dr == 0) bits |= kRelRook | kRelQueen;
            // Each pair of differences has its own index, from 0 to 238. One step up and right
            // gives 1 + 16 + 119 = 136, with the king, white pawn, bishop and queen bits. Pieces
            // standing in between are not considered here.
            t.relation[df + 16 * dr + 119] = bits;
        }
    }
    constexpr Step kRaySteps[kRayDirections] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                                {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
    // Direction 0 is a real one (up-left), so the marker must be in place before the rays write
    // their pairs.
    for (Square a = 0; a <= 64; ++a)
        for (Square b = 0; b <= 64; ++b) t.rayDirection[a][b] = kNoDirection;
    for (int d = 0; d < kRayDirections; ++d) {
        for (Square s = 1; s <= 64; ++s) {
            for (int r = Target(s, kRaySteps[d]); r; r = Target(r, kRaySteps[d])) {
                t.rays[d][s] |= uint64_t{1} << (r - 1);
                t.rayDirection[s][r] = static_cast<uint8_t>(d);
            }
        }
    }
    for (int file = 1; file <= 8; ++file) {
        for (int rank = 1; rank <= 8; ++rank) {
            Square s = SquareAt(file, rank);
            if (s <= 32)
                t.fileMask[file][0] |= 1u << (s - 1);
            else
                t.fileMask[file][1] |= 1u << (s - 33);
            t.fileSquares[file][rank - 1] = static_cast<uint8_t>(s);
        }
    }
    return t;
}

}  // namespace

// With constinit the build fails unless the table is a compile-time constant, so other static
// initialisers can read it in any order.
constinit const BoardTables boardTables = MakeTables();
