/*
 * Decides whether a game's header meets a search filter. MatchesFilter() goes through names,
 * event, years, ratings and results and stops at the first criterion that fails; one left open is
 * passed over. The position fields are not looked at there, only in IsEmpty().
 */
#include "database/search_filter.h"

namespace velmora::database {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The number written in the first four characters of the date; -1 when it
// does not begin with a digit ("????.??.??", empty).
int YearOf(std::string_view date) {
    int year = -1;
    for (std::size_t i = 0; i < date.size() && i < 4; ++i) {
        if (date[i] < '0' || date[i] > '9') break;
        year = (year < 0 ? 0 : year * 10) + (date[i] - '0');
    }
    return year;
}

bool InRange(int value, int from, int to) {
    // An open end becomes 1 or 9999, so a value of 0 fails even when only the upper end is given.
    const int low = from == -1 ? 1 : from;
    const int high = to == -1 ? 9999 : to;
    return value >= low && value <= high;
}

bool EloInRange(int elo, const SearchFilter& f) {
    return elo > 0 && InRange(elo, f.eloFrom, f.eloTo);  // 0 is "no rating"
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

bool SearchFilter::IsEmpty(bool ignorePosition) const {
    // The default of ignoreColors is 1, so switching it off makes the filter count as not empty,
    // even without names.
    return white.empty() && black.empty() && event.empty() && ignoreColors == 1 && yearFrom == -1 &&
           yearTo == -1 && eloFrom == -1 && eloTo == -1 && !whiteWins && !draw && !blackWins &&
           (ignorePosition || !currentPosition);
}

bool MatchesFilter(const SearchFilter& f, const game::GameHeader& h) {
    auto nameMatches = [&](const std::string& prefix, const std::string& own,
                           const std::string& other) {
        return prefix.empty() || StartsWithNoCase(own, prefix) ||
               (f.ignoreColors && StartsWithNoCase(other, prefix));
    };
    if (!nameMatches(f.white, h.white, h.black)) return false;
    if (!nameMatches(f.black, h.black, h.white)) return false;
    if (!f.event.empty() && !StartsWithNoCase(h.event, f.event)) return false;
    if (f.yearFrom != -1 || f.yearTo != -1) {
        const int year = YearOf(h.date);
        // Once either year is given, a game without a readable year is refused.
        if (year < 0 || !InRange(year, f.yearFrom, f.yearTo)) return false;
    }
    if (f.eloFrom != -1 || f.eloTo != -1) {
        // A side without rating is never in range. With eloFrom 2000 and ratings 2100 and 0,
        // EloWhite and EloEitherSide accept the game, EloBlack and EloBoth refuse it.
        const bool white = EloInRange(h.whiteElo, f), black = EloInRange(h.blackElo, f);
        switch (f.eloApplies) {
            case EloWhite:
                if (!white) return false;
                break;
            case EloBlack:
                if (!black) return false;
                break;
            case EloEitherSide:
                if (!white && !black) return false;
                break;
            // EloBoth, and any value outside the enum, needs both ratings in range.
            default:
                if (!white || !black) return false;
                break;
        }
    }
    // The flags add up: whiteWins and draw together accept either result. With any flag set, a
    // game with none of the three results is refused.
    if (f.whiteWins || f.draw || f.blackWins) {
        const bool accepted = (f.whiteWins && h.result == game::ResultWhiteWins) ||
                              (f.draw && h.result == game::ResultDraw) ||
                              (f.blackWins && h.result == game::ResultBlackWins);
        if (!accepted) return false;
    }
    return true;
}

}  // namespace velmora::database
