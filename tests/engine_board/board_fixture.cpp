/*
 * Load parses the FEN into the fixture's own board, side and flags, builds the context from them
 * and keeps the root ply, which Legal and LegalTexts then generate from, so it has to run first.
 */
#include "board_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board/movegen.h"

PlyRecord* BoardFixture::Load(const std::string& fen) {
    EXPECT_EQ(ParseFen(fen.c_str(), board, side, flags), 1) << fen;
    PrepareContext(*ctx, board);
    root = InitRootPly(*ctx, side, flags);
    return root;
}

Move BoardFixture::Legal(const std::string& text) {
    Move moves[256];
    int n = GenerateLegalMoves(*ctx, root, moves, 256);
    for (int i = 0; i < n; ++i)
        if (Text(moves[i]) == text) return moves[i];
    return 0;
}

std::vector<std::string> BoardFixture::LegalTexts() {
    Move moves[256];
    int n = GenerateLegalMoves(*ctx, root, moves, 256);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(Text(moves[i]));
    std::sort(out.begin(), out.end());
    return out;
}

std::string Text(Move m) {
    // Five characters and the terminating zero, enough for a promotion such as e7e8q.
    char buf[6];
    MoveToText(m, buf);
    return buf;
}
