/*
 * Converts results, ratings and dates between their stored values and short texts, and builds the
 * title and event lines from the header's fields. Text it can't use raises no error: an unknown
 * result becomes ResultUnknown and an unusable rating becomes 0. Tags without a field of their own
 * sit in a vector searched from the front, and FirstOtherTag and NextOtherTag walk it through an
 * index kept in the header itself, so a header supports one walk at a time.
 */
#include "game/game_header.h"

#include <algorithm>
#include <ctime>

namespace velmora::game {

std::string_view ResultText(GameResult result, bool shortDraw) {
    switch (result) {
        case ResultWhiteWins:
            return "1-0";
        case ResultDraw:
            return shortDraw ? "1/2" : "1/2-1/2";
        case ResultBlackWins:
            return "0-1";
        // Covers ResultUnknown and any number outside the enum; ResultFromText maps "*" back to
        // ResultUnknown.
        default:
            return "*";
    }
}

GameResult ResultFromText(std::string_view text) {
    if (text == "1-0") return ResultWhiteWins;
    if (text == "0-1") return ResultBlackWins;
    if (text == "1/2" || text == "1/2-1/2") return ResultDraw;
    return ResultUnknown;
}

void TagMap::Set(std::string_view name, std::string_view value) {
    for (auto& entry : entries_)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    entries_.emplace_back(std::string(name), std::string(value));
}

const std::string* TagMap::Find(std::string_view name) const {
    for (const auto& entry : entries_)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

// Erasing moves the later entries down one place, so a NextOtherTag walk already past the erased
// entry would skip one. It also invalidates pointers that Find returned for this entry or later
// ones.
bool TagMap::Erase(std::string_view name) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.first == name; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void GameHeader::ClearForReading() {
    white.clear();
    black.clear();
    event.clear();
    site.clear();
    round.clear();
    date.clear();
    fen.clear();
    whiteElo = 0;
    blackElo = 0;
    whiteEloText.reset();
    blackEloText.reset();
    result = ResultUnknown;
    otherTags.Clear();
    iterationPosition = 0;
}

void GameHeader::Clear() {
    ClearForReading();
    date = TodayDateText();
}

bool GameHeader::FirstOtherTag() {
    iterationPosition = 0;
    return !otherTags.Empty();
}

// At the end the index stays put and both outputs keep their old contents, so further calls return
// false until FirstOtherTag rewinds or tags are added.
bool GameHeader::NextOtherTag(std::string& name, std::string& value) {
    if (iterationPosition < 0 || static_cast<std::size_t>(iterationPosition) >= otherTags.Size())
        return false;
    const auto& entry = *(otherTags.begin() + iterationPosition);
    name = entry.first;
    value = entry.second;
    ++iterationPosition;
    return true;
}

std::string GameHeader::PlayersTitle(bool engineWhite, std::string_view engineName,
                                     std::string_view playerName) const {
    auto shown = [&](const std::string& name, bool engineSide) {
        if (!name.empty()) return name;
        // The explicit std::string gives both returns of the lambda the same deduced type.
        return std::string(engineSide ? engineName : playerName);
    };
    return shown(white, engineWhite) + " - " + shown(black, !engineWhite);
}

std::string GameHeader::EventLine(bool withDate) const {
    std::string line = event.empty() ? site : event;
    if (!round.empty()) line += "(" + round + ")";
    if (withDate) {
        line += ", ";
        line += KnownDatePart(date);
    }
    return line;
}

std::string EloText(std::int16_t elo) {
    return elo > 0 ? std::to_string(elo) : std::string();
}

std::int16_t EloFromText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // The value was at most 32767 before this step, so it can reach 327679 at most, which fits
        // a long.
        value = value * 10 + (text[i] - '0');
        if (value > 32767) return 0;  // also stops the accumulator from overflowing
    }
    if (!any || value < 1) return 0;
    return static_cast<std::int16_t>(value);
}

std::string KnownDatePart(std::string_view date) {
    std::string_view known = date.substr(0, std::min(date.find('?'), date.size()));
    if (known.size() < date.size() && !known.empty() && known.back() == '.') known.remove_suffix(1);
    return std::string(known);
}

std::string TodayDateText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 102, 6 and 15 give "2002.7.15".
    return std::to_string(local.tm_year + 1900) + "." + std::to_string(local.tm_mon + 1) + "." +
           std::to_string(local.tm_mday);
}

}  // namespace velmora::game
