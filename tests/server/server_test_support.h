// Helpers of the service tests: small databases written for a test, stores
// made of them, and games and positions replayed with the program's own
// reader as the independent count.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "pgn_game_store.h"
#include "position_index.h"
#include "service.h"
#include "support/temp_dir.h"

namespace velmora::server::testing {

// A game with the tags a search looks at.
inline std::string Game(const std::string& white, const std::string& black, const std::string& date,
                        const std::string& result, const std::string& moves, int whiteElo = 0,
                        int blackElo = 0, const std::string& site = "Here",
                        const std::string& event = "Test") {
    std::string g = "[Event \"" + event + "\"]\r\n[Site \"" + site + "\"]\r\n[Date \"" + date +
                    "\"]\r\n[White \"" + white + "\"]\r\n[Black \"" + black + "\"]\r\n[Result \"" +
                    result + "\"]\r\n";
    if (whiteElo) g += "[WhiteElo \"" + std::to_string(whiteElo) + "\"]\r\n";
    if (blackElo) g += "[BlackElo \"" + std::to_string(blackElo) + "\"]\r\n";
    return g + "\r\n" + moves + " " + result + "\r\n\r\n";
}

inline std::unique_ptr<PgnGameStore> StoreOf(const std::string& pgnPath,
                                             const std::string& indexFolder = "",
                                             const IndexBuildOptions& build = {}) {
    IndexOpening opening = OpenOrBuildIndex(pgnPath, IndexPathOf(pgnPath, indexFolder), build);
    EXPECT_TRUE(opening.index) << opening.note;
    if (!opening.index) return nullptr;
    return std::make_unique<PgnGameStore>(pgnPath, std::move(opening.index));
}

inline Service ServiceOf(std::vector<std::string> pgnPaths, ServiceOptions options = {}) {
    std::vector<std::unique_ptr<GameStore>> stores;
    for (const std::string& path : pgnPaths) stores.push_back(StoreOf(path));
    return Service(std::move(stores), options);
}

// Every game of a PGN file read with the program's reader; `visit` gets the
// game at its start and its number from 1.
inline void ForEachGame(const std::string& path,
                        const std::function<void(game::ChessGame&, int)>& visit) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    game::PgnLineReader in(file);
    game::ChessGame chessGame;
    for (int n = 1;; ++n) {
        if (!game::LoadGame(chessGame, in).found) break;
        visit(chessGame, n);
    }
    std::fclose(file);
}

inline bool SameBoard(const chess::GuiPosition& a, const chess::GuiPosition& b) {
    for (int s = 0; s < 128; ++s)
        if (chess::OnBoard(s) && a.At(s) != b.At(s)) return false;
    return true;
}

// Same board, side to move, castling rights and en-passant square.
inline bool SamePosition(const chess::GuiPosition& a, const chess::GuiPosition& b) {
    return SameBoard(a, b) && a.whiteToMove == b.whiteToMove && a.state == b.state;
}

}  // namespace velmora::server::testing
