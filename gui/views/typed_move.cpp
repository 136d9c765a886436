#include "views/typed_move.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "chess/move_list.h"
#include "chess/move_text.h"

namespace velmora::views {
namespace {

// The letters and squares of a move text without its signs: "Nxf3+" and
// "N-f3" both become "Nf3", "0-0-0" and "o-o-o" "OOO", German piece letters
// English ones.
std::string Essential(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case 'x':
            case 'X':
            case '-':
            case '=':
            case '+':
            case '#':
            case '!':
            case '?':
            case ' ':
                break;
            case '0':
            case 'o':
                out += 'O';
                break;
            case 'D':
                out += 'Q';
                break;
            case 'T':
                out += 'R';
                break;
            case 'L':
                out += 'B';
                break;
            case 'S':
                out += 'N';
                break;
            default:
                out += c;
        }
    }
    // A pawn's letter says nothing.
    if (out.size() > 1 && out.front() == 'P') out.erase(out.begin());
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsLonger(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsMoveTextCharacter(char c) {
    return (c >= 'a' && c <= 'h') || (c >= '1' && c <= '8') ||
           std::string_view("KQRBNPDTLSxX-=+#Oo0!?").find(c) != std::string_view::npos;
}

TypedMove MatchTypedMove(chess::GuiPosition& position, std::string_view typed) {
    TypedMove result;
    const std::string essential = Essential(typed);
    if (essential.empty()) return result;
    const std::string lower = Lower(essential);

    std::vector<chess::GuiMove> exact, longer;
    for (const chess::GuiMove& move : chess::LegalMoves(position)) {
        const std::string san =
            Essential(chess::WriteSan(position, move, chess::EnglishPieceLetters()));
        const std::string coordinate = Lower(chess::CoordinateText(move));
        if (san == essential || coordinate == lower) {
            exact.push_back(move);
        } else if (StartsLonger(san, essential) || StartsLonger(coordinate, lower)) {
            longer.push_back(move);
        }
    }
    if (exact.size() == 1) {
        result.move = exact.front();
        result.playable = true;
        result.complete = longer.empty();
        return result;
    }
    if (exact.empty() && !longer.empty() &&
        std::all_of(longer.begin(), longer.end(), [&](const chess::GuiMove& move) {
            return move.promotion != chess::Empty && move.from == longer.front().from &&
                   move.to == longer.front().to;
        })) {
        result.move = longer.front();
        result.promotionOpen = true;
        return result;
    }
    // The tolerant reader knows more spellings ("Ng1-f3", "e2-e4"), but it
    // takes the first of two pieces that fit: only a move no other piece of
    // its kind could make, or one whose text names its origin, is taken.
    chess::GuiMove read;
    if (exact.empty() && chess::ReadMoveText(position, typed, read)) {
        const std::string origin = chess::SquareName(read.from);
        int twins = 0;
        for (const chess::GuiMove& move : chess::LegalMoves(position)) {
            twins +=
                move.piece == read.piece && move.to == read.to && move.promotion == read.promotion;
        }
        if (twins == 1 || lower.find(origin) != std::string::npos) {
            result.move = read;
            result.playable = true;
        }
    }
    return result;
}

}  // namespace velmora::views
