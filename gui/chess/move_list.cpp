/*
 * Lists the legal moves of a position and counts move paths by playing them out. Perft recurses
 * over LegalMoves, pairing each MakeMove with an UnmakeMove so the position returns unchanged.
 */
#include "chess/move_list.h"

#include "chess/candidate_moves.h"

namespace velmora::chess {

namespace {

bool ReachesLastRank(const GuiMove& move) {
    return IsPawnCode(move.piece) && (RankOf(move.to) == 0 || RankOf(move.to) == 7);
}

}  // namespace

std::vector<GuiMove> LegalMoves(GuiPosition& position) {
    std::vector<GuiMove> moves;
    detail::ForEachCandidate(position, [&](Square from, Square to) {
        GuiMove move;
        if (!position.TryMove(from, to, 0, move) || !position.LeavesKingSafe(move)) return false;
        if (!ReachesLastRank(move)) {
            moves.push_back(move);
            return false;
        }
        for (PieceCode kind : {Queen, Rook, Bishop, Knight}) {
            GuiMove promotion;
            // The result needs no test: legality does not depend on the promotion piece, and king
            // safety was settled above. The call only fills in the coloured piece.
            position.TryMove(from, to, kind, promotion);
            moves.push_back(promotion);
        }
        return false;
    });
    return moves;
}

std::uint64_t Perft(GuiPosition& position, int depth) {
    if (depth <= 0) return 1;
    const std::vector<GuiMove> moves = LegalMoves(position);
    // The listed moves are already legal, so the last ply need not be played. From the initial
    // array depth 1 gives 20, and depth 2 adds 20 replies for each, 400.
    if (depth == 1) return moves.size();
    std::uint64_t paths = 0;
    for (const GuiMove& move : moves) {
        position.MakeMove(move);
        paths += Perft(position, depth - 1);
        position.UnmakeMove(move);
    }
    return paths;
}

}  // namespace velmora::chess
