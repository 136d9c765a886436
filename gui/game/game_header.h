// The tags of one game and the small texts made from them.
//
// Text fields hold the bytes exactly as they were read (UTF-8, Latin-1 or
// anything else): nothing is filtered, substituted or shortened, so a
// load-then-save round trip gives the same bytes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::game {

enum GameResult : std::int32_t {
    ResultWhiteWins = 0,
    ResultDraw = 1,
    ResultBlackWins = 2,
    ResultUnknown = 3,
};

// "1-0", "1/2-1/2" (or "1/2" when `shortDraw`), "0-1", "*".
std::string_view ResultText(GameResult result, bool shortDraw = false);
// "1-0" -> White wins, "0-1" -> Black wins, "1/2" or "1/2-1/2" -> draw, else unknown.
GameResult ResultFromText(std::string_view text);

// Tags the header has no field for, in the order they were first seen. A
// name seen again replaces the value and keeps its place.
class TagMap {
  public:
    using Entry = std::pair<std::string, std::string>;

    void Set(std::string_view name, std::string_view value);
    const std::string* Find(std::string_view name) const;
    bool Erase(std::string_view name);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

struct GameHeader {
    std::string white;
    std::string black;
    std::string event;
    std::string site;
    std::string round;
    std::string date;  // as written in the Date tag, e.g. "2002.7.15" or "1979.??.??"
    std::string fen;   // set-up position in six-field form; empty for the standard start
    std::int16_t whiteElo = 0;
    std::int16_t blackElo = 0;
    // The text of a WhiteElo or BlackElo tag that held no rating ("?", "",
    // a number out of range); written back as it was while the rating is 0.
    std::optional<std::string> whiteEloText;
    std::optional<std::string> blackEloText;
    GameResult result = ResultUnknown;
    TagMap otherTags;
    std::int32_t iterationPosition = 0;  // running walk over otherTags

    // Empties every field and sets the date to today's ("%d.%d.%d").
    void Clear();
    // Empties every field, the date included: a game read from a file gets
    // the date its file gives, never an invented one.
    void ClearForReading();

    // Walk over otherTags one pair at a time. FirstOtherTag reports whether
    // there is any; NextOtherTag fills the next pair or returns false.
    bool FirstOtherTag();
    bool NextOtherTag(std::string& name, std::string& value);

    // "White - Black"; an empty name becomes `engineName` on the engine's
    // side (taken from `engineWhite`) and `playerName` on the other.
    std::string PlayersTitle(bool engineWhite, std::string_view engineName,
                             std::string_view playerName) const;
    // The event (or the site when it is empty), "(round)" when there is a
    // round, and with `withDate` ", " and the known part of the date.
    std::string EventLine(bool withDate) const;
};

// "%d" for a rating above 0, else "".
std::string EloText(std::int16_t elo);
// The number at the start of the text; 0 for anything not in 1 ... 32767.
std::int16_t EloFromText(std::string_view text);
// The date up to its first "?" without the separator in front of it:
// "2002.??.??" -> "2002", "19??.??.??" -> "19", "????.??.??" -> "".
std::string KnownDatePart(std::string_view date);
// Today's date as "%d.%d.%d" (year, month, day, no leading zeros).
std::string TodayDateText();

}  // namespace velmora::game
