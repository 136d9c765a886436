/*
 * Keeps a position as board bytes, side and flags, and loads them into the engine's search context
 * whenever moves are generated or made. The context is only working space, set up afresh by
 * Prepare from those three members. Each method that changes them clears legalKnown_, so the
 * cached move list does not outlive its position.
 */
#include "tool_board.h"

#include <cstring>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book_format.h"

namespace velmora::book {

ToolBoard::ToolBoard() : ctx_(std::make_unique<SearchContext>()) {
    SetStart();
}

ToolBoard::~ToolBoard() = default;

void ToolBoard::SetStart() {
    uint16_t flags = 0;
    SetStartPosition(board_, side_, flags);
    flags_ = flags;
    legalKnown_ = false;
}

bool ToolBoard::SetFen(const std::string& fen) {
    // Parsing into locals keeps the present position whole when the FEN is refused.
    uint8_t board[kBoardBytes];
    int side = 0;
    uint16_t flags = 0;
    if (!ParseFen(fen.c_str(), board, side, flags)) return false;
    std::memcpy(board_, board, sizeof board_);
    side_ = side;
    flags_ = flags;
    legalKnown_ = false;
    return true;
}

PlyRecord* ToolBoard::Prepare() {
    PrepareContext(*ctx_, board_);
    return InitRootPly(*ctx_, side_, flags_);
}

std::vector<Move> ToolBoard::LegalMoves() {
    if (!legalKnown_) {
        PlyRecord* root = Prepare();
        Move moves[kMaxPlyMoves];
        const int n = GenerateLegalMoves(*ctx_, root, moves, kMaxPlyMoves);
        legal_.assign(moves, moves + n);
        legalKnown_ = true;
    }
    return legal_;
}

bool ToolBoard::Play(Move move) {
    bool legal = false;
    for (Move m : LegalMoves()) legal = legal || m == move;
    if (!legal) return false;
    // LegalMoves may have answered from its cache, so the context is set up again before the move
    // is made.
    PlyRecord* root = Prepare();
    root->currentMove = move;
    PlyRecord* child = MakeMove(*ctx_, root);
    if (!child) return false;
    std::memcpy(board_, ctx_->board, sizeof board_);
    side_ = child->side;
    // Only castling and en passant bits are carried on; InCheck reads its bit from a newly
    // prepared root.
    flags_ = child->flags & (kAllCastling | kEnPassantMask);
    legalKnown_ = false;
    return true;
}

bool ToolBoard::InCheck() {
    return (Prepare()->flags & kInCheck) != 0;
}

uint32_t ToolBoard::Lock() const {
    return ComputeKeys(board_).lock;
}

uint32_t ToolBoard::BookKeyOfPosition() const {
    return BookKey(Lock(), side_);
}

std::string ToolBoard::Fen() const {
    char text[128];
    PositionToFen(board_, side_, static_cast<uint16_t>(flags_), text, sizeof text);
    return text;
}

}  // namespace velmora::book
