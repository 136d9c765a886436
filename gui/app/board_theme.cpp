/*
 * Finds piece sets and boards by table index or by their name in the message catalogue, and
 * switches the current choice. Both SetByName methods turn the text into an index with FindByName
 * and pass it to SetIndex, whose range check also turns the -1 of a failed search into false with
 * nothing changed.
 */
#include "app/board_theme.h"

#include "app/message_catalog.h"

namespace velmora::app {
namespace {

template <class Table>
std::u16string NameIn(const Table& table, int index, const MessageCatalog& catalog) {
    if (index < 0 || index >= static_cast<int>(table.size())) return {};
    return catalog.Text(table[index].name);
}

// The first entry whose text is the name; -1 when none is. An empty name
// matches nothing, so unloaded texts are never chosen.
template <class Table>
int FindByName(const Table& table, std::u16string_view name, const MessageCatalog& catalog) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (catalog.Text(table[i].name) == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool PieceSet::SetIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kPieceSets.size())) return false;
    index_ = index;
    return true;
}

std::u16string PieceSet::NameOf(int index, const MessageCatalog& catalog) {
    return NameIn(kPieceSets, index, catalog);
}

bool PieceSet::SetByName(std::u16string_view name, const MessageCatalog& catalog) {
    return SetIndex(FindByName(kPieceSets, name, catalog));
}

bool BoardTheme::SetIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kBoardThemes.size())) return false;
    index_ = index;
    // Choosing a board, even the current one again, overwrites square colours the user has
    // changed, so saved colours have to be set after the index, not before it.
    dark_ = kBoardThemes[index].dark;
    light_ = kBoardThemes[index].light;
    return true;
}

std::u16string BoardTheme::NameOf(int index, const MessageCatalog& catalog) {
    return NameIn(kBoardThemes, index, catalog);
}

bool BoardTheme::SetByName(std::u16string_view name, const MessageCatalog& catalog) {
    return SetIndex(FindByName(kBoardThemes, name, catalog));
}

}  // namespace velmora::app
