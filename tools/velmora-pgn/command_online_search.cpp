// online-search HOST OUT.pgn [criteria] [--fen FEN]: the games the online
// service finds, saved to OUT.pgn; prints their number.
#include <iostream>

#include "chess/fen_text.h"
#include "database/game_index.h"
#include "database_commands.h"
#include "online/download.h"
#include "online/online_files.h"
#include "online/online_protocol.h"
#include "online/query_filter.h"
#include "online/request_urls.h"
#include "online/service_host.h"
#include "online_commands.h"

namespace velmora::pgntool {

// Turns the arguments into a search filter and a board, builds the request address from both, and
// downloads the answer straight into the output file. The number of games is then found by
// indexing that file. Usage mistakes are caught before any request is made, and messages go
// through the same TerminalRequestUi that follows the download.
int RunOnlineSearch(const Arguments& args) {
    const char* const name = "online-search";
    const auto host = online::ParseServiceHost(args[0]);
    if (!host) {
        std::cerr << "velmora-pgn: " << name << ": not a service address (HOST[:PORT]): " << args[0]
                  << "\n";
        return ExitFailed;
    }
    const std::string& out = args[1];
    // The criteria are those of "search"; the third name is the site here.
    Arguments criteria;
    std::string fen;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // ParseSearchOptions knows neither of these two options, so they are taken out here. The
        // bounds test keeps args[++i] below inside the list.
        if ((args[i] == "--fen" || args[i] == "--site") && i + 1 >= args.size()) {
            std::cerr << "velmora-pgn: " << name << ": " << args[i] << " needs a value\n";
            return ExitFailed;
        }
        if (args[i] == "--fen") {
            fen = args[++i];
        } else if (args[i] == "--site") {
            // The site travels in the event field: "--site Paris" is parsed as "--event Paris" and
            // ends up in filter.event.
            criteria.push_back("--event");
            criteria.push_back(args[++i]);
        } else {
            criteria.push_back(args[i]);
        }
    }
    database::SearchFilter filter;
    std::string error;
    if (!ParseSearchOptions(criteria, 0, filter, error)) {
        std::cerr << "velmora-pgn: " << name << ": " << error << "\n";
        return ExitFailed;
    }
    chess::GuiPosition board;
    board.SetStartPosition();
    // Without --fen the board keeps the start position and the filter gets no position key, yet
    // BuildQueryFilter receives the board either way.
    if (!fen.empty()) {
        if (!chess::ReadFen(board, fen)) {
            std::cerr << "velmora-pgn: " << name << ": not a legal position: " << fen << "\n";
            return ExitFailed;
        }
        // Has to follow ParseSearchOptions, which clears the filter at its start.
        filter.currentPosition = 1;
        filter.positionKey = board.PositionKey();
    }
    TerminalRequestUi ui(name);
    if (filter.IsEmpty()) {
        ui.ShowMessage(app::MessageKey::EnterSearchMask);
        return ExitFailed;
    }
    const std::u16string filterText = online::BuildQueryFilter(filter, board);
    const std::string url = online::RequestUrl(*host, online::SearchRequestTarget(filterText));
    const online::DownloadResult answer =
        online::DownloadToFile(url, out, online::protocol::SearchEndMarker, &ui);
    if (!answer.ok) {
        ui.ShowMessage(app::MessageKey::CannotConnectOnline);
        std::cerr << "velmora-pgn: " << name << ": " << online::DownloadErrorText(answer.error)
                  << (answer.detail.empty() ? "" : ": " + answer.detail) << "\n";
        return ExitFailed;
    }
    std::size_t games = 0;
    // An answer of at most NoGamesAnswerBytes is not indexed and leaves the count at zero.
    if (answer.size > online::NoGamesAnswerBytes) {
        const database::IndexBuild build = database::BuildIndex(database::SystemFileOps(), out);
        if (build.status != database::IndexBuildStatus::Ok) {
            std::cerr << "velmora-pgn: " << name << ": cannot read " << out << "\n";
            return ExitFailed;
        }
        games = build.index.GameCount();
    }
    std::cout << games << "\n";
    if (games == 0) ui.ShowMessage(app::MessageKey::NoGamesFound);
    // An empty result gives 1, while usage, connection and reading failures give 2, so a script
    // can tell them apart.
    return games > 0 ? ExitOk : ExitNothingFound;
}

}  // namespace velmora::pgntool
