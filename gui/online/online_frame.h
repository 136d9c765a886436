// What the online commands ask of the main frame beyond a request's
// progress and messages: stopping the engine, the search form, an immediate
// repaint, the tree table, playing the chosen move and the game list. The
// frame implements it with its dialogs; the tests with a double.
#pragma once

#include <cstdint>
#include <optional>

#include "app/message_keys.h"
#include "chess/gui_move.h"
#include "database/search_filter.h"
#include "online/name_suggestions.h"
#include "online/request_ui.h"
#include "online/tree_table.h"

namespace velmora::online {

// The Search Games form as the online search opens it.
struct SearchForm {
    database::SearchFilter filter;  // shown, and taken back unless cancelled
    const NameSuggestions* names = nullptr;
    app::MessageKey thirdNameLabel = app::MessageKey::Site;  // the label of the event field
    bool offerCurrentPosition = false;  // only when the board is not the initial position
    bool offerStatistics = true;
    // What the form stores as the filter's positionKey when Current Position is ticked.
    std::uint32_t currentPositionKey = 0;
};

enum class SearchFormChoice { Cancel, Search, Statistics };

class OnlineFrame : public RequestUi {
  public:
    virtual void StopEngine() = 0;
    // Runs the form modally; on Search or Statistics `form.filter` holds the
    // edited criteria.
    virtual SearchFormChoice RunSearchForm(SearchForm& form) = 0;
    // Paints the main window now, before a request blocks the thread.
    virtual void RepaintNow() = 0;
    // Runs the tree table modally; the move of the row clicked, or nothing.
    virtual std::optional<chess::GuiMove> RunTreeStatisticsDialog(TreeTable& table) = 0;
    // Plays the move as if the user had entered it on the board.
    virtual void PlayUserMove(const chess::GuiMove& move) = 0;
    // The Load Game command: the game list of the current database.
    virtual void ShowGameList() = 0;
};

}  // namespace velmora::online
