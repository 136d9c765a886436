// The two online commands: the game search (Search Online) and the opening
// tree of the board's position (the form's Statistics button).
#pragma once

#include <cstdint>
#include <filesystem>

#include "chess/gui_position.h"
#include "database/game_database.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"
#include "online/download.h"
#include "online/online_frame.h"
#include "online/service_host.h"

namespace velmora::online {

struct OnlineSettings {
    ServiceHost host = DefaultServiceHost();
    std::filesystem::path dataDirectory;  // where "online.pgn" and "online.tmp" live
    DownloadLimits limits;

    std::filesystem::path ResultsFile() const;
    std::filesystem::path TreeAnswerFile() const;
};

enum class SearchOutcome {
    EmptyForm,  // nothing to search for; no request was sent
    Failed,     // no complete answer; every file as it was
    NoGames,    // the service found nothing; the current database as it was
    Opened,     // "online.pgn" holds the games and is the current database
};

// The search itself, from a filled filter: the filter text of the current
// database's searchFilter and `board`, the request, and on an answer with
// games "online.pgn" opened as `current` (its index built anew; its position
// search set from the filter). Shows EnterSearchMask, CannotConnectOnline,
// NoGamesFound or CannotOpenFiles through `ui`.
SearchOutcome RunOnlineSearch(RequestUi& ui, const OnlineSettings& settings,
                              database::GameDatabase& current, const chess::GuiPosition& board);

// The Search Online command: stops the engine, runs the form on the current
// database's filter (Site label, the suggested names, Current Position when
// the board is not the initial position, Statistics), repaints, then either
// shows the tree statistics or runs the search and shows the game list.
void SearchOnline(OnlineFrame& frame, const OnlineSettings& settings,
                  database::GameDatabase& current, game::ChessGame& game);

enum class TreeOutcome {
    Failed,    // no complete answer, or the position has no text
    NotFound,  // no move in the answer
    Closed,    // the table was shown and closed without a choice
    Played,    // the chosen move was played
};

// The Statistics button: the tree request for the board's position, its
// answer read into a table sorted by N, the dialog, and the chosen move
// played. "online.tmp" is deleted once read. A filled form is ignored, with
// MaskWillBeIgnored.
TreeOutcome ShowTreeStatistics(OnlineFrame& frame, const OnlineSettings& settings,
                               const database::SearchFilter& filter, game::ChessGame& game);

// The number written before the moves of the tree: the current node's move
// number, plus one when White is to move.
std::int32_t TreeMoveNumber(const game::ChessGame& game);

// How a game of `db` is loaded: for the search results with a position
// search, the game stops at the searched position.
game::LoadOptions OnlineLoadOptions(const database::GameDatabase& db,
                                    const OnlineSettings& settings);

}  // namespace velmora::online
