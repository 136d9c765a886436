/*
 * Feeds a table view with one row per game of the database's current list, turning a game's header
 * into texts only when one of its cells is asked for. A request enters at data, GameAt turns the
 * row into a game number, and Texts returns the cached strings or reads and caches them. The row
 * count stays frozen in rows_ until Reload, which also empties the cache and permits a new report
 * of a changed file. While the file differs from its index, games already cached still show and
 * the others stay blank.
 */
#include "views/game_list_model.h"

#include <algorithm>

#include "chess/text_encoding.h"
#include "database/game_io.h"

namespace velmora::views {
namespace {

QString Decoded(std::string_view bytes) {
    const std::u16string text = chess::DecodeText(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A catalogue text as a column label: without the menu's mnemonic mark.
QString Label(const app::MessageCatalog& catalog, app::MessageKey key) {
    return QString::fromStdU16String(catalog.Text(key)).remove(QLatin1Char('&'));
}

// More rows than any screen shows; the cache starts again beyond it.
constexpr std::size_t CachedRows = 2048;

}  // namespace

GameListModel::GameListModel(database::GameDatabase& database, const app::MessageCatalog& catalog,
                             QObject* parent)
    : QAbstractTableModel(parent),
      database_(database),
      catalog_(catalog),
      reader_([&database](std::int32_t game, game::GameHeader& header) {
          return database::ReadGameHeader(database, game, header);
      }),
      rows_(database.GamesInList()) {}

void GameListModel::SetHeaderReader(HeaderReader reader) {
    beginResetModel();
    reader_ = std::move(reader);
    cache_.clear();
    endResetModel();
}

void GameListModel::Reload() {
    beginResetModel();
    rows_ = database_.GamesInList();
    cache_.clear();
    changeReported_ = false;
    endResetModel();
}

std::int32_t GameListModel::GameAt(int row) const {
    // Rows count from 0 and list positions from 1, so row 0 asks for position 1. Outside the list
    // the answer is 0, which data treats as an empty cell.
    if (row < 0 || row >= rows_) return 0;
    return database_.GameAtListPosition(row + 1);
}

int GameListModel::RowOfListPosition(std::int32_t position) const {
    // With 10 rows, position 1 gives row 0 and position 10 gives row 9; positions 0 and 11 give
    // -1.
    return position >= 1 && position <= rows_ ? position - 1 : -1;
}

int GameListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and a cell has no rows beneath it.
    return parent.isValid() ? 0 : rows_;
}

int GameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const GameListModel::RowTexts* GameListModel::Texts(std::int32_t game) const {
    if (const auto found = cache_.find(game); found != cache_.end()) return &found->second;
    // A file another program changed would give rows from wrong offsets:
    // nothing is read until the index has been renewed.
    if (database_.ChangedSinceIndexed()) {
        if (!changeReported_) {
            changeReported_ = true;
            auto* self = const_cast<GameListModel*>(this);
            // The view calls data while it paints, so the signal is queued: a slot that reloads
            // the model then runs after that call, not in the middle of it. The flag keeps the
            // many cells of a screen from each sending a report.
            QMetaObject::invokeMethod(
                self, [self] { emit self->fileChanged(); }, Qt::QueuedConnection);
        }
        return nullptr;
    }
    game::GameHeader header;
    // A failed read is not cached, so the next request for the row tries again.
    if (!reader_(game, header)) return nullptr;
    // Clearing destroys the stored texts, so a pointer returned earlier holds only until the next
    // call; data copies its string out at once.
    if (cache_.size() >= CachedRows) cache_.clear();
    RowTexts& texts = cache_[game];
    texts[NumberColumn] = QString::number(game);
    texts[PlayersColumn] = Decoded(header.white) + QStringLiteral(" - ") + Decoded(header.black);
    texts[EventColumn] = Decoded(header.EventLine(false));
    texts[DateColumn] = Decoded(std::string_view(header.date).substr(0, 4));
    texts[ResultColumn] = QString::fromLatin1(game::ResultText(header.result, true));
    return &texts;
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= ColumnCount) return {};
    if (role == Qt::TextAlignmentRole) {
        const bool right = index.column() == NumberColumn || index.column() == DateColumn ||
                           index.column() == ResultColumn;
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const std::int32_t game = GameAt(index.row());
    if (game == 0) return {};
    const RowTexts* texts = Texts(game);
    if (!texts) return {};
    return (*texts)[static_cast<std::size_t>(index.column())];
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            (section == PlayersColumn || section == EventColumn ? Qt::AlignLeft : Qt::AlignRight) |
            Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case NumberColumn:
            return Label(catalog_, app::MessageKey::GameNr);
        case PlayersColumn:
            return Label(catalog_, app::MessageKey::BothPlayer);
        case EventColumn:
            return Label(catalog_, app::MessageKey::Event);
        case DateColumn:
            return Label(catalog_, app::MessageKey::Date);
        case ResultColumn:
            return Label(catalog_, app::MessageKey::Result);
        default:
            return {};
    }
}

QModelIndexList GameListModel::match(const QModelIndex& start, int role, const QVariant& value, int,
                                     Qt::MatchFlags) const {
    if (role != Qt::DisplayRole || rows_ == 0) return {};
    const QString text = value.toString().trimmed();
    bool isNumber = false;
    const qlonglong wanted = text.toLongLong(&isNumber);
    // Qt's number parser accepts a leading plus, so "+5" has to be refused separately.
    if (!isNumber || wanted < 1 || text.startsWith(QLatin1Char('+'))) return {};
    // The list is in ascending game order: the first game at or after the
    // number typed.
    int low = 0, high = rows_;
    // For games 3, 7, 12 and a typed 8: the middle row 1 holds 7, so low becomes 2; row 2 holds
    // 12, so high becomes 2, and row 2 is the answer.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (GameAt(middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    // A number beyond the last game selects the last row.
    if (low >= rows_) low = rows_ - 1;
    return {index(low, start.isValid() ? start.column() : 0)};
}

}  // namespace velmora::views
