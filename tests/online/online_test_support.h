// Helpers of the online tests: positions from moves, the games of the
// repository's PGN files, and a frame double that records what the online
// commands ask of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/message_keys.h"
#include "chess/fen_text.h"
#include "chess/move_text.h"
#include "chess/text_encoding.h"
#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "online/online_frame.h"

namespace velmora::online::testing {

// The start position after blank-separated SAN moves.
inline chess::GuiPosition After(const std::string& moves) {
    chess::GuiPosition position;
    position.SetStartPosition();
    std::istringstream in(moves);
    for (std::string san; in >> san;) {
        chess::GuiMove move;
        EXPECT_TRUE(chess::ReadMoveText(position, san, move)) << san;
        position.MakeMove(move);
    }
    return position;
}

inline chess::GuiPosition FromFen(const std::string& fen) {
    chess::GuiPosition position;
    EXPECT_TRUE(chess::ReadFen(position, fen)) << fen;
    return position;
}

// Calls `visit` with every position along the main line of every game of
// the repository's PGN file `name` (start position included).
inline void ForEachMainLinePosition(const std::string& name,
                                    const std::function<void(const chess::GuiPosition&)>& visit) {
    const std::string path = std::string(VELMORA_DATA) + "/pgn/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    game::PgnLineReader in(file);
    game::ChessGame chessGame;
    for (;;) {
        const game::LoadResult r = game::LoadGame(chessGame, in);
        if (!r.found) break;
        visit(chessGame.position);
        while (chessGame.StepForward()) visit(chessGame.position);
    }
    std::fclose(file);
}

// Records every call; answers the form, the tree dialog and Cancel as told.
class RecordingFrame : public OnlineFrame {
  public:
    // --- what the test sets ---
    SearchFormChoice formChoice = SearchFormChoice::Search;
    std::function<void(SearchForm&)> fillForm;  // edits the form as a user would
    std::function<std::optional<chess::GuiMove>(TreeTable&)> treeDialog;
    int cancelAfterCalls = -1;  // RequestRunning answers false from this call on

    // --- what the test reads ---
    std::vector<std::string> calls;  // in order: "StopEngine", "Message:NoGamesFound", ...
    std::vector<app::MessageKey> messages;
    std::vector<std::u16string> texts;
    std::optional<SearchForm> formShown;
    std::vector<chess::GuiMove> played;
    std::vector<std::vector<std::u16string>> tableRows;  // the table as the dialog opened it
    int runningCalls = 0;

    void RequestStarted() override { calls.push_back("RequestStarted"); }
    bool RequestRunning(std::uint64_t) override {
        ++runningCalls;
        return cancelAfterCalls < 0 || runningCalls < cancelAfterCalls;
    }
    void RequestEnded() override { calls.push_back("RequestEnded"); }
    void ShowMessage(app::MessageKey key) override {
        messages.push_back(key);
        calls.push_back("Message:" + std::string(app::KeyName(key)));
    }
    void ShowText(std::u16string_view text) override {
        texts.emplace_back(text);
        calls.push_back("Text");
    }
    void StopEngine() override { calls.push_back("StopEngine"); }
    SearchFormChoice RunSearchForm(SearchForm& form) override {
        calls.push_back("Form");
        formShown = form;
        if (fillForm) fillForm(form);
        return formChoice;
    }
    void RepaintNow() override { calls.push_back("Repaint"); }
    std::optional<chess::GuiMove> RunTreeStatisticsDialog(TreeTable& table) override {
        calls.push_back("TreeDialog");
        tableRows.clear();
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            std::vector<std::u16string> cells;
            for (int column = 0; column < 10; ++column) cells.push_back(table.Cell(row, column));
            tableRows.push_back(cells);
        }
        return treeDialog ? treeDialog(table) : std::nullopt;
    }
    void PlayUserMove(const chess::GuiMove& move) override {
        calls.push_back("PlayMove");
        played.push_back(move);
    }
    void ShowGameList() override { calls.push_back("GameList"); }
};

inline std::string Utf8(std::u16string_view text) {
    return chess::EncodeUtf8(text);
}

}  // namespace velmora::online::testing
