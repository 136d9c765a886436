/*
 * Runs the two online commands from form to result. Both build a request URL from the game's data,
 * have DownloadToFile store the answer in the data directory, and go on only with a complete
 * answer. A search turns that file into the current database, while a tree lookup reads it into
 * memory, deletes it and may play the chosen move. The search filter lives in the current
 * database, so SearchOnline stores the edited form there before either path starts.
 */
#include "online/online_search.h"

#include <system_error>

#include "database/companion_files.h"
#include "online/online_files.h"
#include "online/online_protocol.h"
#include "online/position_code.h"
#include "online/query_filter.h"
#include "online/request_urls.h"

namespace velmora::online {

using app::MessageKey;

std::filesystem::path OnlineSettings::ResultsFile() const {
    return dataDirectory / OnlineResultsFileName;
}

std::filesystem::path OnlineSettings::TreeAnswerFile() const {
    return dataDirectory / TreeAnswerFileName;
}

SearchOutcome RunOnlineSearch(RequestUi& ui, const OnlineSettings& settings,
                              database::GameDatabase& current, const chess::GuiPosition& board) {
    // This is a reference into `current`, not a copy: the lines after OpenDatabase read the filter
    // as it stands then.
    const database::SearchFilter& filter = current.searchFilter;
    if (filter.IsEmpty()) {
        ui.ShowMessage(MessageKey::EnterSearchMask);
        return SearchOutcome::EmptyForm;
    }
    const std::u16string filterText = BuildQueryFilter(filter, board);
    const std::string url = RequestUrl(settings.host, SearchRequestTarget(filterText));
    const std::string path = settings.ResultsFile().string();
    // The same constant is passed here and tested below, and the two must agree. An answer of 10
    // bytes after the cut leaves the previous results file in place and ends as NoGames; one of 11
    // bytes replaces the file and is opened.
    const DownloadResult answer = DownloadToFile(url, path, protocol::SearchEndMarker, &ui,
                                                 settings.limits, NoGamesAnswerBytes);
    if (!answer.ok) {
        ui.ShowMessage(MessageKey::CannotConnectOnline);
        return SearchOutcome::Failed;
    }
    if (answer.size <= NoGamesAnswerBytes) {
        ui.ShowMessage(MessageKey::NoGamesFound);
        return SearchOutcome::NoGames;
    }
    // An index left from the previous results has the same path but describes other games, so it
    // goes before the new file is opened. A failed removal doesn't stop the search.
    if (const auto index = database::IndexPathFor(path)) {
        std::error_code ignored;
        std::filesystem::remove(*index, ignored);
    }
    if (!current.OpenDatabase(path)) {
        ui.ShowMessage(MessageKey::CannotOpenFiles);
        return SearchOutcome::Failed;
    }
    // Set only after a successful open, so that OnlineLoadOptions can later stop a game at the
    // searched position. Without Current Position both are cleared, which drops the values of an
    // earlier search.
    current.positionSearch = filter.currentPosition ? 1 : 0;
    current.positionKey = filter.currentPosition ? board.PositionKey() : 0;
    return SearchOutcome::Opened;
}

void SearchOnline(OnlineFrame& frame, const OnlineSettings& settings,
                  database::GameDatabase& current, game::ChessGame& game) {
    frame.StopEngine();
    chess::GuiPosition initial;
    initial.SetStartPosition();
    SearchForm form;
    form.filter = current.searchFilter;
    form.names = &OnlineNameSuggestions();
    form.offerCurrentPosition = game.position.PositionKey() != initial.key;
    form.currentPositionKey = game.position.PositionKey();
    const SearchFormChoice choice = frame.RunSearchForm(form);
    if (choice == SearchFormChoice::Cancel) return;
    // Cancel has returned by now, so a cancelled form leaves the stored filter untouched.
    current.searchFilter = form.filter;
    // The stored filter may still carry a tick from an earlier search. With the option not offered
    // the user couldn't remove it, so it is cleared here.
    if (!form.offerCurrentPosition) {
        current.searchFilter.currentPosition = 0;
        current.searchFilter.positionKey = 0;
    }
    frame.RepaintNow();
    if (choice == SearchFormChoice::Statistics) {
        ShowTreeStatistics(frame, settings, current.searchFilter, game);
        return;
    }
    if (RunOnlineSearch(frame, settings, current, game.position) == SearchOutcome::Opened)
        frame.ShowGameList();
}

// A node numbered 12 gives 13 with White to move and 12 with Black to move. With no current node
// the count starts from 0, so White to move gives 1.
std::int32_t TreeMoveNumber(const game::ChessGame& game) {
    const game::MoveNode* node = game.Current();
    const std::int32_t number = node ? node->moveNumber : 0;
    return number + (game.position.whiteToMove ? 1 : 0);
}

TreeOutcome ShowTreeStatistics(OnlineFrame& frame, const OnlineSettings& settings,
                               const database::SearchFilter& filter, game::ChessGame& game) {
    if (!filter.IsEmpty(true)) frame.ShowMessage(MessageKey::MaskWillBeIgnored);
    const auto positionText = PositionTextBytes(game.position, PositionForm::Full);
    if (!positionText) {
        frame.ShowMessage(MessageKey::PositionNotFoundOnline);
        return TreeOutcome::Failed;
    }
    const std::string url =
        RequestUrl(settings.host, TreeRequestTarget(game.position.whiteToMove != 0, *positionText));
    const std::string path = settings.TreeAnswerFile().string();
    const DownloadResult answer =
        DownloadToFile(url, path, protocol::TreeEndMarker, &frame, settings.limits);
    if (!answer.ok) {
        frame.ShowMessage(MessageKey::CannotConnectOnline);
        return TreeOutcome::Failed;
    }
    // The statistics are in memory after this call, so the file can be deleted before the result
    // is examined, whether or not it held any move.
    TreeLoad load = LoadTreeStatistics(path, game.position, TreeMoveNumber(game), &frame);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (load.statistics.entries.empty()) {
        frame.ShowMessage(MessageKey::PositionNotFoundOnline);
        return TreeOutcome::NotFound;
    }
    SortTreeStatistics(load.statistics, TreeSortColumnAfterLoad, game.localLetters);
    TreeTable table(load.statistics, game.localLetters);
    const std::optional<chess::GuiMove> chosen = frame.RunTreeStatisticsDialog(table);
    // A move without a piece counts as closing the table.
    if (!chosen || chosen->piece == chess::Empty) return TreeOutcome::Closed;
    frame.PlayUserMove(*chosen);
    return TreeOutcome::Played;
}

game::LoadOptions OnlineLoadOptions(const database::GameDatabase& db,
                                    const OnlineSettings& settings) {
    game::LoadOptions options;
    // Only the search's own file gets a stop position; other databases load with the default
    // options. The comparison is by file identity, so a different spelling of the path still
    // matches. If it fails, for instance because the file is gone, it yields false and games load
    // whole.
    if (db.positionSearch && !db.fileName.empty()) {
        std::error_code error;
        if (std::filesystem::equivalent(db.fileName, settings.ResultsFile(), error))
            options.stopAtKey = db.positionKey;
    }
    return options;
}

}  // namespace velmora::online
