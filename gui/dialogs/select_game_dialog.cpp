/*
 * Shows the games of a database as a table in which one can be chosen or deleted, the list
 * filtered by a search, or another database opened. The methods that change the file or index it
 * again close the streams first, open them afterwards and then call Refresh, which reloads the
 * model and sets the filter box from database_. Closing runs through accept, which notes the
 * chosen game while rows can still be looked up, and then done, which keeps the column widths and
 * closes the streams. Result is meant to be read after that.
 */
#include "dialogs/select_game_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/desktop_texts.h"
#include "chess/text_encoding.h"
#include "database/game_io.h"
#include "dialogs/database_work.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;
using views::GameListModel;

// The column each settings flag shows: Nr., Date, Event, Result.
constexpr std::array<int, 4> kFlagColumns = {GameListModel::NumberColumn, GameListModel::DateColumn,
                                             GameListModel::EventColumn,
                                             GameListModel::ResultColumn};
// The boxes in the order the dialog shows them: Nr., Event, Date, Result.
constexpr std::array<int, 4> kBoxOrder = {0, 2, 1, 3};
// Widths this small are a hidden column's, never saved.
constexpr int kSmallestSavedWidth = 16;

QString Decoded(std::string_view bytes) {
    return QString::fromStdU16String(chess::DecodeText(bytes));
}

}  // namespace

SelectGameDialog::SelectGameDialog(const SelectGameRequest& request,
                                   const app::MessageCatalog& catalog, DialogService& services,
                                   QWidget* parent)
    : QDialog(parent),
      database_(request.database),
      catalog_(catalog),
      services_(services),
      widths_(request.columnWidths) {
    setObjectName(QStringLiteral("selectGameDialog"));
    setWindowTitle(Text(MessageKey::SelectGame));

    // A file another program changed is indexed again before a row is read.
    if (database_.ChangedSinceIndexed()) {
        RunDatabaseWork(services_, database_,
                        app::Text(app::DesktopText::IndexingDatabase, catalog_.SelectedMenuBar()),
                        [this] { database_.RenewIndexIfChanged(); });
    }
    // Opened only after any indexing above. If this fails the dialog is still built, with a reader
    // that reads nothing, and the message follows once the form is complete.
    const bool open = database_.OpenStreams();

    const std::array<MessageKey, 4> boxTexts = {MessageKey::GameNr, MessageKey::Date,
                                                MessageKey::Event, MessageKey::Result};
    auto* columns = new QHBoxLayout;
    for (int flag : kBoxOrder) {
        // The flag, not the place in the row, names and indexes the box: the second box shown is
        // Event with flag 2, so it becomes column2 and columnBoxes_[2].
        auto* box = new QCheckBox(Text(boxTexts[static_cast<std::size_t>(flag)]), this);
        box->setObjectName(QStringLiteral("column%1").arg(flag));
        box->setChecked(request.flags[static_cast<std::size_t>(flag)]);
        // Connected after setChecked, because ApplyColumns uses all four boxes and list_, which do
        // not exist yet at this point.
        connect(box, &QCheckBox::toggled, this, [this] { ApplyColumns(); });
        columnBoxes_[static_cast<std::size_t>(flag)] = box;
        columns->addWidget(box);
    }
    columns->addStretch();

    model_ = new GameListModel(database_, catalog_, this);
    // Every header read then reports failure instead of turning to streams that are not open.
    if (!open) model_->SetHeaderReader([](std::int32_t, game::GameHeader&) { return false; });
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("gameList"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    list_->setShowGrid(false);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    // Every row has the height of one line: the view never measures rows,
    // so it reads only those it shows.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line and 6 pixels more: a font 15 pixels high gives rows of 21.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->horizontalHeader()->setMinimumSectionSize(kSmallestSavedWidth);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setSectionsClickable(false);
    list_->setMinimumSize(520, 320);
    // Keeps widths as the user drags: pulling Event to 120 stores 120 at once. Hiding a column
    // also raises this signal, with width 0, which must not replace the stored value, and fitting_
    // marks the resizes that come from FitPlayers.
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (width >= kSmallestSavedWidth && !list_->isColumnHidden(column) && !fitting_)
                    widths_[static_cast<std::size_t>(column)] = width;
            });
    connect(list_, &QAbstractItemView::clicked, this, &SelectGameDialog::RowClicked);
    // A double click or Enter loads the game (in Delete mode a click asks instead).
    const auto load = [this](const QModelIndex& index) {
        // One double click can raise both doubleClicked and activated, so this may run twice;
        // closed_ stops the second run.
        if (deleteBox_->isChecked() || !index.isValid() || closed_) return;
        list_->selectRow(index.row());
        accept();
    };
    connect(list_, &QAbstractItemView::doubleClicked, this, load);
    connect(list_, &QAbstractItemView::activated, this, load);
    // Queued, so that the index is renewed and the model reloaded after the call that raised the
    // signal has returned, not in the middle of it.
    connect(model_, &GameListModel::fileChanged, this, &SelectGameDialog::RenewIfChanged,
            Qt::QueuedConnection);

    filterBox_ = new QCheckBox(
        QString::fromStdU16String(app::Text(app::DesktopText::Filter, catalog_.SelectedMenuBar())),
        this);
    filterBox_->setObjectName(QStringLiteral("filter"));
    filterBox_->setChecked(database_.filterActive);
    // Uses clicked and not toggled: Refresh sets the box by code, and toggled would then call the
    // handler again.
    connect(filterBox_, &QCheckBox::clicked, this, &SelectGameDialog::FilterBoxToggled);
    searchButton_ = new QPushButton(Text(MessageKey::SearchGameButton), this);
    searchButton_->setObjectName(QStringLiteral("search"));
    searchButton_->setAutoDefault(false);
    connect(searchButton_, &QPushButton::clicked, this, &SelectGameDialog::Search);
    deleteBox_ = new QCheckBox(Text(MessageKey::DeleteGame), this);
    deleteBox_->setObjectName(QStringLiteral("deleteGame"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(filterBox_);
    tools->addWidget(searchButton_);
    tools->addStretch();
    tools->addWidget(deleteBox_);

    databaseName_ = new QLineEdit(this);
    databaseName_->setObjectName(QStringLiteral("databaseName"));
    databaseName_->setReadOnly(true);
    databaseButton_ = new QPushButton(QStringLiteral("…"), this);
    databaseButton_->setObjectName(QStringLiteral("chooseDatabase"));
    databaseButton_->setAutoDefault(false);
    connect(databaseButton_, &QPushButton::clicked, this, &SelectGameDialog::ChooseDatabase);
    auto* file = new QHBoxLayout;
    file->addWidget(databaseName_, 1);
    file->addWidget(databaseButton_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(MessageKey::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectGameDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SelectGameDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(list_, 1);
    layout->addLayout(tools);
    layout->addLayout(file);
    layout->addWidget(buttons);

    for (int column = 0; column < GameListModel::ColumnCount; ++column)
        list_->setColumnWidth(column, widths_[static_cast<std::size_t>(column)]);
    // Hides the unticked columns. The players' column is not fitted yet, as FitPlayers returns at
    // once until the dialog has been shown.
    ApplyColumns();
    databaseName_->setText(QString::fromStdString(database_.fileName));
    if (!open) services_.ShowMessage(catalog_.Text(MessageKey::CannotOpenFiles));
    ScrollToCurrentGame();
    list_->setFocus();
    resize(760, 560);
}

// Only at the first show does the layout give the list its real size, which both the fit and the
// centring of the current game need. Later shows leave the selection alone. shown_ is set first
// because FitPlayers tests it.
void SelectGameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FitPlayers();
    ScrollToCurrentGame();
}

void SelectGameDialog::FitPlayers() {
    // The saved widths were made for a small screen: on a wider list the
    // players get the room the other columns leave, never less than their
    // saved width.
    if (!shown_) return;
    int others = 0;
    for (int column = 0; column < GameListModel::ColumnCount; ++column)
        if (column != GameListModel::PlayersColumn && !list_->isColumnHidden(column))
            others += list_->columnWidth(column);
    // With a viewport of 740 and other columns of 400 the room is 740 - 400 - 2 = 338: a saved
    // width of 200 grows to 338, while one of 350 stays and the list scrolls sideways.
    const int room = list_->viewport()->width() - others - 2;
    // What the fit gives is not the user's width: it is not saved.
    fitting_ = true;
    // The header raises sectionResized inside this call, so fitting_ has to be set before it and
    // cleared after it.
    list_->setColumnWidth(GameListModel::PlayersColumn,
                          std::max(widths_[GameListModel::PlayersColumn], room));
    fitting_ = false;
}

// Covers a dialog destroyed without passing through done(). After done() this is a second call, so
// CloseStreams has to bear being repeated.
SelectGameDialog::~SelectGameDialog() {
    database_.CloseStreams();
}

QString SelectGameDialog::Text(MessageKey key) const {
    return QString::fromStdU16String(catalog_.Text(key)).remove(QLatin1Char('&'));
}

void SelectGameDialog::ApplyColumns() {
    // The players column always shows; the others follow their boxes and
    // come back with the width they had.
    for (std::size_t flag = 0; flag < kFlagColumns.size(); ++flag) {
        const int column = kFlagColumns[flag];
        const bool shown = columnBoxes_[flag]->isChecked();
        // Only a column that comes back gets its stored width; one that is already visible is left
        // as it is.
        if (shown && list_->isColumnHidden(column)) {
            list_->setColumnHidden(column, false);
            list_->setColumnWidth(column, widths_[static_cast<std::size_t>(column)]);
        } else if (!shown) {
            list_->setColumnHidden(column, true);
        }
    }
    // Each column shown or hidden changes the room left for the players.
    FitPlayers();
}

// The last reading of the widths, made by done(). A hidden column reports width 0 and so keeps the
// entry it already has in widths_.
void SelectGameDialog::RememberWidths() {
    for (int column = 0; column < GameListModel::ColumnCount; ++column) {
        // The players' width is the one the user gave it, not the fit's.
        if (list_->isColumnHidden(column) || column == GameListModel::PlayersColumn) continue;
        const int width = list_->columnWidth(column);
        if (width >= kSmallestSavedWidth) widths_[static_cast<std::size_t>(column)] = width;
    }
}

void SelectGameDialog::ScrollToCurrentGame() {
    // A negative row means that the current game has no place in the list; the first row is then
    // made current, and an empty list is left without a selection.
    const int row = model_->RowOfListPosition(database_.ListPositionOfCurrentGame());
    if (row >= 0) {
        list_->selectRow(row);
        list_->scrollTo(model_->index(row, GameListModel::PlayersColumn),
                        QAbstractItemView::PositionAtCenter);
    } else if (model_->rowCount() > 0) {
        list_->setCurrentIndex(model_->index(0, GameListModel::PlayersColumn));
    }
}

// Call this last, when the streams are open again and the filter members of database_ are final.
// The tick follows filterActive, so a tick the user set is taken back if the search behind it was
// cancelled or found nothing.
void SelectGameDialog::Refresh() {
    model_->Reload();
    filterBox_->setChecked(database_.filterActive);
    ApplyColumns();
}

void SelectGameDialog::RenewIfChanged() {
    // Several fileChanged signals may wait in the queue; once the first has renewed the index, the
    // others end here.
    if (!database_.ChangedSinceIndexed()) return;
    database_.CloseStreams();
    RunDatabaseWork(services_, database_,
                    app::Text(app::DesktopText::IndexingDatabase, catalog_.SelectedMenuBar()),
                    [this] { database_.RenewIndexIfChanged(); });
    database_.OpenStreams();
    Refresh();
}

void SelectGameDialog::RowClicked(const QModelIndex& index) {
    // Outside Delete mode a single click only selects the row.
    if (!deleteBox_->isChecked() || !index.isValid()) return;
    // The question names the game the row shows now, after the file is
    // indexed anew if another program changed it.
    if (database_.ChangedSinceIndexed()) {
        RenewIfChanged();
        // The click is dropped on purpose: after the renewal the same row may hold another game,
        // so the user has to click again.
        return;
    }
    const std::int32_t game = model_->GameAt(index.row());
    game::GameHeader header;
    // GameAt gives 0 for no game. Without a readable header the question could not name the
    // players, so nothing is deleted.
    if (game == 0 || !database::ReadGameHeader(database_, game, header)) return;
    const QString question =
        Text(MessageKey::DeleteThisGame) +
        QStringLiteral("\n%1 - %2").arg(Decoded(header.white), Decoded(header.black));
    if (!services_.AskYesNo(question.toStdU16String(), catalog_.Text(MessageKey::DeleteGame)))
        return;
    // The streams are closed while the file is changed and opened again below whether or not the
    // deletion succeeded.
    database_.CloseStreams();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool deleted = database::DeleteGame(database_, game);
    // Override cursors stack, so each set needs one restore; it comes before the message, which
    // would otherwise show under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!deleted) services_.ShowMessage(catalog_.Text(MessageKey::CannotDeleteGame));
    database_.OpenStreams();
    if (deleted) {
        // The numbers after the deleted game moved down: a filtered list is
        // made again, an unused one is no longer true.
        if (filterBox_->isChecked() && !database_.searchFilter.IsEmpty()) {
            std::size_t found = 0;
            const bool done = RunDatabaseWork(
                services_, database_,
                app::Text(app::DesktopText::SearchingGames, catalog_.SelectedMenuBar()),
                [&] { found = database::RunLocalSearch(database_); });
            // If the deleted game was the only match, found is 0 and the filter goes off, so the
            // whole list shows instead of an empty one.
            database_.filterActive = done && found > 0;
            // Unlike in Search, the former list cannot be kept after a cancelled run: with 3, 7
            // and 9 in it and game 7 deleted, the old game 9 is now number 8.
            if (!done) database_.filteredGames.clear();
        } else {
            database_.filterActive = false;
            database_.filteredGames.clear();
        }
    }
    Refresh();
    if (model_->rowCount() > 0) {
        // Stays at the same place in the list: of 10 rows the last, row 9, is deleted, 9 remain,
        // and min(9, 8) selects row 8.
        const int row = std::min(index.row(), model_->rowCount() - 1);
        list_->setCurrentIndex(model_->index(row, GameListModel::PlayersColumn));
    }
}

// Switching the filter off keeps filteredGames, so switching it on again shows the same games
// without a new search. With no such list the search form opens instead.
void SelectGameDialog::FilterBoxToggled(bool on) {
    if (!on) {
        database_.filterActive = false;
        Refresh();
    } else if (database_.filteredGames.empty()) {
        Search();
    } else {
        database_.filterActive = true;
        Refresh();
    }
}

void SelectGameDialog::Search() {
    SearchGamesRequest request;
    request.filter = database_.searchFilter;
    // The request only points to the name lists held by database_, so they must stay unchanged
    // until SearchGames returns.
    request.players = &database_.PlayerNames();
    request.events = &database_.EventNames();
    request.eventLabel = catalog_.Text(MessageKey::Event);
    const SearchGamesResult result = services_.SearchGames(request);
    if (!result.accepted) {
        // The user may have come here by ticking the filter box; Refresh sets it back to what
        // filterActive says.
        Refresh();
        return;
    }
    // Kept even if the search finds nothing or is cancelled, so the form opens with the same
    // criteria next time.
    database_.searchFilter = result.filter;
    if (database_.searchFilter.IsEmpty()) {
        database_.filterActive = false;
    } else {
        // Done before the search, because numbers found through an outdated index could belong to
        // other games.
        if (database_.ChangedSinceIndexed()) RenewIfChanged();
        std::size_t found = 0;
        const std::vector<std::int32_t> before = database_.filteredGames;
        const bool done =
            RunDatabaseWork(services_, database_,
                            app::Text(app::DesktopText::SearchingGames, catalog_.SelectedMenuBar()),
                            [&] { found = database::RunLocalSearch(database_); });
        // A cancelled search leaves the list as it was.
        if (!done) database_.filteredGames = before;
        // No match switches the filter off and any match switches it on. A cancelled run touches
        // neither, so a filter that was active stays active with its restored list.
        if (done && found == 0) {
            services_.ShowMessage(catalog_.Text(MessageKey::NoGamesFound));
            database_.filterActive = false;
        } else if (done) {
            database_.filterActive = true;
        }
    }
    Refresh();
    if (model_->rowCount() > 0) {
        list_->scrollToTop();
        list_->setCurrentIndex(model_->index(0, GameListModel::PlayersColumn));
    }
}

void SelectGameDialog::ChooseDatabase() {
    const auto file = services_.OpenDatabaseFile(u"Select Database");
    // Without a choice nothing has been touched yet, and the streams are still open.
    if (!file) return;
    database_.CloseStreams();
    bool opened = false;
    const bool done =
        RunDatabaseWork(services_, database_,
                        app::Text(app::DesktopText::IndexingDatabase, catalog_.SelectedMenuBar()),
                        [&] { opened = database_.OpenDatabase(*file); });
    // A cancelled run is the user's own doing and gives no message; only a finished one that
    // failed does.
    if (done && !opened) services_.ShowMessage(catalog_.Text(MessageKey::CannotOpenFiles));
    const bool open = database_.OpenStreams();
    // The reader is set each time, since the constructor or an earlier failed choice may have left
    // the one that always fails. The two lambdas differ in type, so one is converted to
    // HeaderReader by name to give both branches a common type.
    model_->SetHeaderReader(open ? views::GameListModel::HeaderReader(
                                       [this](std::int32_t game, game::GameHeader& header) {
                                           return database::ReadGameHeader(database_, game, header);
                                       })
                                 : [](std::int32_t, game::GameHeader&) { return false; });
    // Taken from database_ and not from the chosen path, so the field shows what database_ holds
    // even when opening failed.
    databaseName_->setText(QString::fromStdString(database_.fileName));
    Refresh();
    list_->scrollToTop();
    if (model_->rowCount() > 0)
        list_->setCurrentIndex(model_->index(0, GameListModel::PlayersColumn));
}

void SelectGameDialog::accept() {
    if (closed_) return;
    const QModelIndex current = list_->currentIndex();
    // Must come before QDialog::accept, which calls done and so closes the streams. With no
    // current row the choice is 0, which Result reports as not accepted.
    chosen_ = current.isValid() ? model_->GameAt(current.row()) : 0;
    QDialog::accept();
}

// QDialog sends both accept and reject through here, so the widths are kept after Cancel too.
// closed_ makes the clean-up run once and blocks a late load or accept.
void SelectGameDialog::done(int result) {
    if (!closed_) {
        closed_ = true;
        RememberWidths();
        database_.CloseStreams();
    }
    QDialog::done(result);
}

SelectGameResult SelectGameDialog::Result() const {
    SelectGameResult out;
    // OK on an empty list closes the dialog with game 0, which does not count as accepted. Flags
    // and widths are filled in either way, so column changes also reach the caller after Cancel.
    out.accepted = result() == QDialog::Accepted && chosen_ > 0;
    out.game = chosen_;
    for (std::size_t flag = 0; flag < columnBoxes_.size(); ++flag)
        out.flags[flag] = columnBoxes_[flag]->isChecked();
    out.columnWidths = widths_;
    return out;
}

}  // namespace velmora::dialogs
