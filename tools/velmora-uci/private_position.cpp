/*
 * Loads a position into the engine copy's shared gamePosition and finds a legal move in it.
 * SetUpPrivatePosition replaces the board, restarts the history and plays the moves;
 * FirstLegalMove does this under the lock, then generates moves from the result.
 */
#include "private_position.h"

#include <algorithm>

#include "board/context.h"
#include "board/movegen.h"
#include "board/position.h"

// The returned lock holds the one shared mutex until the caller's variable goes away. The mutex is
// not recursive, so a thread must not ask for it again while holding it.
std::unique_lock<std::mutex> PrivateEngineLock() {
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}

bool SetUpPrivatePosition(bool startPosition, const std::string& fen,
                          const std::vector<std::string>& moves, std::string& error) {
    uint8_t board[kBoardBytes];
    int side = kWhite;
    uint16_t flags = 0;
    if (startPosition) {
        SetStartPosition(board, side, flags);
    } else if (!ParseFen(fen.c_str(), board, side, flags)) {
        error = "no valid position";
        return false;
    }
    // Parsing went into locals, so a bad FEN leaves gamePosition untouched. An illegal move
    // further down leaves the earlier moves played.
    std::copy(board, board + kBoardBytes, gamePosition.board);
    gamePosition.side = side;
    gamePosition.flags = flags;
    ResetHistory(gamePosition.board, side, flags);
    for (const std::string& text : moves) {
        const Move move = ParseLegalMove(text.c_str());
        if (move == kNoMove || !PlayGameMove(move)) {
            error = "illegal move " + text;
            return false;
        }
    }
    return true;
}

std::string FirstLegalMove(bool startPosition, const std::string& fen,
                           const std::vector<std::string>& moves) {
    const auto lock = PrivateEngineLock();
    std::string error;
    if (!SetUpPrivatePosition(startPosition, fen, moves, error)) return "";
    PrepareContext(searchContext, gamePosition.board);
    InitRootPly(searchContext, gamePosition.side, gamePosition.flags);
    Move legal[256];
    if (GenerateLegalMoves(searchContext, &searchContext.plies[0], legal, 256) == 0) return "";
    // Room for a promotion such as "e7e8q" and the closing zero.
    char text[6];
    MoveToText(legal[0], text);
    return text;
}
