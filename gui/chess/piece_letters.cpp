/*
 * Builds the 16-entry letter tables, English and local, from one template string; the English and
 * German ones are built on first use and then shared.
 */
#include <string_view>

#include "chess/move_text.h"

namespace velmora::chess {

namespace {

// `sixteen` must hold at least 16 characters, since they are read without a length check.
PieceLetters FromString(std::string_view sixteen, bool english) {
    PieceLetters table;
    for (std::size_t i = 0; i < table.letters.size(); ++i) table.letters[i] = sixteen[i];
    table.english = english;
    return table;
}

}  // namespace

const PieceLetters& EnglishPieceLetters() {
    static const PieceLetters table = FromString("0K NXBRQXK NXBRQ", true);
    return table;
}

PieceLetters MakeLocalPieceLetters(char king, char queen, char rook, char bishop, char knight) {
    PieceLetters table = FromString("0K NXBRQXK NXBRQ", false);
    // The same five letters go into both colours; the template's other entries, such as the pawns'
    // blanks, stay.
    for (PieceCode colour : {PieceCode{0}, BlackBit}) {
        table.letters[King | colour] = king;
        table.letters[Queen | colour] = queen;
        table.letters[Rook | colour] = rook;
        table.letters[Bishop | colour] = bishop;
        table.letters[Knight | colour] = knight;
    }
    return table;
}

const PieceLetters& GermanPieceLetters() {
    static const PieceLetters table = MakeLocalPieceLetters('K', 'D', 'T', 'L', 'S');
    return table;
}

}  // namespace velmora::chess
