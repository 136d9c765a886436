// The game list of a database as a table for a virtual list view: five
// columns (number, players, event, year, result), rows read on demand, so a
// database of a million games shows at once and only the rows on screen are
// ever read. The row count is the database's list (filtered or all games)
// as it was at the last Reload.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "app/message_catalog.h"
#include "database/game_database.h"
#include "game/game_header.h"

namespace velmora::views {

class GameListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { NumberColumn, PlayersColumn, EventColumn, DateColumn, ResultColumn, ColumnCount };

    // Reads the header of one game; the default reads it from the database.
    using HeaderReader = std::function<bool(std::int32_t game, game::GameHeader& header)>;

    GameListModel(database::GameDatabase& database, const app::MessageCatalog& catalog,
                  QObject* parent = nullptr);

    // The way headers are read (tests count the reads here).
    void SetHeaderReader(HeaderReader reader);
    // The rows follow the database again (after a search, a deletion, another file).
    void Reload();

    // The game a row shows (0 for none), and the row of a list position.
    std::int32_t GameAt(int row) const;
    int RowOfListPosition(std::int32_t position) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Typing a number jumps to that game; any other text matches nothing,
    // so a key press never reads the whole list.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

  signals:
    // The file changed on disk since it was indexed: rows are not read until
    // the index is renewed and the model reloaded.
    void fileChanged();

  private:
    using RowTexts = std::array<QString, ColumnCount>;
    const RowTexts* Texts(std::int32_t game) const;

    database::GameDatabase& database_;
    const app::MessageCatalog& catalog_;
    HeaderReader reader_;
    int rows_ = 0;
    mutable std::unordered_map<std::int32_t, RowTexts> cache_;
    mutable bool changeReported_ = false;
};

}  // namespace velmora::views
