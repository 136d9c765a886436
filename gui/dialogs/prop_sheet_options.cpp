/*
 * Builds the five option pages from one request and shows them as tabs. Each page keeps its own
 * working state; the sheet passes on no values between them, only answers whether one of the first
 * four was changed and gives access to the pages. The pages are children of the tab widget, which
 * deletes them.
 */
#include "dialogs/prop_sheet_options.h"

#include "dialogs/dialog_text.h"
#include "dialogs/prop_page_options_board.h"
#include "dialogs/prop_page_options_engine.h"
#include "dialogs/prop_page_options_input.h"
#include "dialogs/prop_page_options_level.h"
#include "dialogs/prop_page_options_online.h"

namespace velmora::dialogs {

CPropSheetOptions::CPropSheetOptions(const OptionsRequest& request,
                                     const app::MessageCatalog& catalog, views::BoardArt& art,
                                     QWidget* parent)
    : QTabWidget(parent) {
    setObjectName(QStringLiteral("optionsSheet"));
    board_ = new CPropPageOptionsBoard(request.config, catalog, art, this);
    input_ = new CPropPageOptionsInput(request.config, request.playMode, catalog, this);
    engine_ = new CPropPageOptionsEngine(request.config, request.affordableHashKB, catalog, this);
    level_ = new CPropPageOptionsLevel(request.level, catalog, this);
    online_ = new CPropPageOptionsOnline(request.onlineHost, catalog, this);
    // The order of these calls sets the tab indices, which must agree with the Page enum and with
    // the stored start page.
    addTab(board_, CatalogText(catalog, app::MessageKey::OptionsBoard));
    addTab(input_, CatalogText(catalog, app::MessageKey::OptionsInput));
    addTab(engine_, CatalogText(catalog, app::MessageKey::OptionsEngine));
    addTab(level_, CatalogText(catalog, app::MessageKey::OptionsLevel));
    addTab(online_, DesktopText(catalog, app::DesktopText::OnlinePage));
    const int start = request.config.optionsStartPage;
    // A stored index outside the tabs opens the first one. With five tabs, 4 opens the last, while
    // 5 or -1 opens the Board page.
    setCurrentIndex(start >= 0 && start < count() ? start : 0);
}

bool CPropSheetOptions::Changed() const {
    return board_->Changed() || input_->Changed() || engine_->Changed() || level_->Changed();
}

}  // namespace velmora::dialogs
