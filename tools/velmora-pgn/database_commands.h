// The database commands of velmora-pgn (index, list, show, append, delete,
// replace, search) and what they share: opening a database with progress on
// a terminal, game numbers and the search criteria.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "database/game_database.h"
#include "database/search_filter.h"

namespace velmora::pgntool {

int RunIndex(const Arguments& args);
int RunList(const Arguments& args);
int RunShow(const Arguments& args);
int RunAppend(const Arguments& args);
int RunDelete(const Arguments& args);
int RunReplace(const Arguments& args);
int RunSearch(const Arguments& args);

// The options of a search, for the usage texts.
inline constexpr const char* SearchOptionsSynopsis =
    "[--white NAME] [--black NAME] [--ignore-colors] [--event NAME] [--year-from Y] "
    "[--year-to Y] [--elo-from E] [--elo-to E] [--elo-applies both|white|black|either] "
    "[--result 1-0,1/2,0-1]";

// Shows how far a long read has come on standard error, only when that is
// a terminal.
void ShowProgressOnTerminal(database::GameDatabase& db, const std::string& what);

// Opens the database (index brought up to date); prints why not on failure.
bool OpenDatabaseOrComplain(database::GameDatabase& db, const std::string& path);

// A game number 1 ... number of games of the database; prints why not.
bool GameNumberOrComplain(const database::GameDatabase& db, const std::string& text,
                          std::int32_t& number);

// Reads search options from args[from] on; false with `error` set on a
// mistake. Names may stand on either side only with --ignore-colors.
bool ParseSearchOptions(const Arguments& args, std::size_t from, database::SearchFilter& filter,
                        std::string& error);

// Every game of a PGN file as the program writes it. False, with the
// problems printed, when the file cannot be read or a game has an error.
bool ReadGamesAsWritten(const std::string& path, std::vector<std::string>& games);

// Prints the error of the last database operation, with the file name.
void ComplainAbout(const database::GameDatabase& db, const std::string& path);

}  // namespace velmora::pgntool
