// Helpers shared by the game record tests: playing SAN lines, reading PGN
// text from memory and recording what the game asks of its services.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chess/move_text.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace velmora::game::testing {

// Plays blank-separated SAN moves (move numbers allowed) with PlayMove.
inline void Play(ChessGame& game, const std::string& moves, bool interactive = true) {
    std::istringstream in(moves);
    std::string token;
    while (in >> token) {
        const std::size_t moveStart = token.find_first_not_of("0123456789.");
        if (moveStart == std::string::npos) continue;
        token.erase(0, moveStart);
        chess::GuiMove move;
        ASSERT_TRUE(chess::ReadMoveText(game.position, token, move)) << token;
        game.PlayMove(move, interactive);
    }
}

inline chess::GuiMove Move(ChessGame& game, const std::string& san) {
    chess::GuiMove move;
    EXPECT_TRUE(chess::ReadMoveText(game.position, san, move)) << san;
    return move;
}

// SAN of the nodes along the main line from the root.
inline std::string MainLine(const ChessGame& game) {
    std::string out;
    for (const MoveNode* n = game.tree.Root().firstChild; n; n = n->firstChild) {
        if (!out.empty()) out += ' ';
        out += n->sanEnglish;
    }
    return out;
}

// SAN of the children of a node, in order.
inline std::vector<std::string> Children(const MoveNode& node) {
    std::vector<std::string> out;
    for (const MoveNode* c = node.firstChild; c; c = c->nextSibling) out.push_back(c->sanEnglish);
    return out;
}

inline LoadResult LoadText(ChessGame& game, const std::string& text, LoadOptions options = {}) {
    PgnLineReader in(text);
    return LoadGame(game, in, options);
}

// Reads every game of a text; returns the number read and appends each
// game written again to `rewritten`.
inline int ReadAll(const std::string& text, std::string* rewritten = nullptr,
                   std::vector<std::string>* errors = nullptr) {
    PgnLineReader in(text);
    ChessGame game;
    int count = 0;
    for (;;) {
        LoadResult r = LoadGame(game, in);
        if (!r.found) break;
        ++count;
        if (!r.ok && errors) errors->push_back(r.error);
        if (rewritten) *rewritten += FormatGame(game);
    }
    return count;
}

struct RecordingServices : AddMoveDialog,
                           GameClockNotifications,
                           GameEngineNotifications,
                           GameViewNotifications,
                           GameMessages {
    AddMoveAnswer answer;
    int asked = 0, movesPlayed = 0, sideChanges = 0, resets = 0, stops = 0, mainRepaints = 0;
    std::vector<std::string> messages;
    std::vector<chess::Colour> timeLosses;

    AddMoveAnswer Ask(const MoveNode&) override {
        ++asked;
        return answer;
    }
    void MovePlayed() override { ++movesPlayed; }
    void SideToMoveChanged() override { ++sideChanges; }
    void GameReset() override { ++resets; }
    void StopEngine() override { ++stops; }
    void NewGameStarting() override {}
    void RepaintMainWindow() override { ++mainRepaints; }
    void RepaintNotation() override {}
    void ShowMessage(std::string_view key) override { messages.emplace_back(key); }
    void ShowLostOnTime(chess::Colour loser) override { timeLosses.push_back(loser); }

    void Attach(ChessGame& game) { game.services = {this, this, this, this, this}; }
};

}  // namespace velmora::game::testing
