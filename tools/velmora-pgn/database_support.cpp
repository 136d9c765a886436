// What the database commands share.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>

#include "database_commands.h"
#include "game/chess_game.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace velmora::pgntool {

// Supplies the steps that the database commands build on: opening with progress, checking game
// numbers, parsing search options and formatting the games of a file. The helpers print their own
// messages, except ParseSearchOptions, which hands its text back for the caller to prefix.
// Progress is installed before the database is opened, since opening may index the file.
void ShowProgressOnTerminal(database::GameDatabase& db, const std::string& what) {
    if (!::isatty(STDERR_FILENO)) return;
    // The callback runs after this function has returned, so the last percentage lives in shared
    // storage. Starting at -1 makes the first call print.
    auto lastPercent = std::make_shared<int>(-1);
    db.SetProgress([what, lastPercent](std::uint64_t done, std::uint64_t total) {
        // A total of zero counts as finished and avoids dividing by zero. Division rounds down:
        // 1999 of 2000 gives 99.
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == *lastPercent) return;
        *lastPercent = percent;
        std::fprintf(stderr, "\r%s: %3d%%", what.c_str(), percent);
        // Blanks the finished line. The 6 covers colon, space, three digits and percent sign, so
        // "indexing a.pgn" with 14 characters needs 20 blanks.
        if (percent >= 100) std::fprintf(stderr, "\r%*s\r", static_cast<int>(what.size()) + 6, "");
        std::fflush(stderr);
    });
}

void ComplainAbout(const database::GameDatabase& db, const std::string& path) {
    std::cerr << "velmora-pgn: " << path << ": " << database::DatabaseErrorText(db.LastError())
              << "\n";
}

bool OpenDatabaseOrComplain(database::GameDatabase& db, const std::string& path) {
    ShowProgressOnTerminal(db, "indexing " + path);
    if (db.OpenDatabase(path)) {
        // The open itself succeeded, so an unsaved index is only reported and the command goes on.
        if (db.LastError() == database::DatabaseError::IndexNotSaved) ComplainAbout(db, path);
        return true;
    }
    ComplainAbout(db, path);
    return false;
}

// The number may be written even when the result is false: "12" in a database of 5 games leaves 12
// there. Use it only after true.
bool GameNumberOrComplain(const database::GameDatabase& db, const std::string& text,
                          std::int32_t& number) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (ec != std::errc() || ptr != end || number < 1 || number > db.NumberOfGames()) {
        std::cerr << "velmora-pgn: no game \"" << text << "\" in " << db.fileName << " ("
                  << db.NumberOfGames() << " games)\n";
        return false;
    }
    return true;
}

namespace {

// Accepts only a text that is a number from end to end: "2000x" leaves characters over, and "-5"
// parses but fails the sign test.
bool ParseNumber(const std::string& text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

// Clears the filter first, so earlier criteria do not survive. After a mistake the filter may hold
// the options read before it.
bool ParseSearchOptions(const Arguments& args, std::size_t from, database::SearchFilter& filter,
                        std::string& error) {
    filter.Clear();
    filter.ignoreColors = 0;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--ignore-colors") {
            filter.ignoreColors = 1;
            continue;
        }
        // The one option without a value is handled above, so the rest need a following argument.
        // An unknown word in last place also ends here, hence the double wording.
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + option;
            return false;
        }
        const std::string& value = args[++i];
        // Set only by the year and Elo options, whose value is then parsed once after the chain.
        std::int32_t* number = nullptr;
        if (option == "--white") {
            filter.white = value;
        } else if (option == "--black") {
            filter.black = value;
        } else if (option == "--event") {
            filter.event = value;
        } else if (option == "--year-from") {
            number = &filter.yearFrom;
        } else if (option == "--year-to") {
            number = &filter.yearTo;
        } else if (option == "--elo-from") {
            number = &filter.eloFrom;
        } else if (option == "--elo-to") {
            number = &filter.eloTo;
        } else if (option == "--elo-applies") {
            if (value == "both") {
                filter.eloApplies = database::EloBoth;
            } else if (value == "white") {
                filter.eloApplies = database::EloWhite;
            } else if (value == "black") {
                filter.eloApplies = database::EloBlack;
            } else if (value == "either" || value == "one-side") {
                filter.eloApplies = database::EloEitherSide;
            } else {
                error = "--elo-applies takes both, white, black or either";
                return false;
            }
        } else if (option == "--result") {
            std::size_t start = 0;
            // For "1-0,0-1" the first piece ends at 3 and start becomes 4; the second ends at 7
            // and start becomes 8, past the size of 7. Because of <=, an empty value or a trailing
            // comma yields an empty piece and is refused.
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                const std::string one = value.substr(start, comma - start);
                if (one == "1-0") {
                    filter.whiteWins = 1;
                } else if (one == "1/2" || one == "1/2-1/2") {
                    filter.draw = 1;
                } else if (one == "0-1") {
                    filter.blackWins = 1;
                } else {
                    error = "--result takes 1-0, 1/2 and 0-1, separated by commas";
                    return false;
                }
                start = comma + 1;
            }
        } else {
            error = "unknown option: " + option;
            return false;
        }
        if (number && !ParseNumber(value, *number)) {
            error = option + " takes a number";
            return false;
        }
    }
    return true;
}

// Goes on after a faulty game so that one run prints all problems. Messages number the games by
// games.size(), so pass an empty vector; it may hold games even when the result is false.
bool ReadGamesAsWritten(const std::string& path, std::vector<std::string>& games) {
    std::FILE* file = OpenInputOrComplain(path);
    if (!file) return false;
    game::ChessGame chessGame;
    game::PgnLineReader reader(file);
    bool ok = true;
    for (;;) {
        const game::LoadResult r = game::LoadGame(chessGame, reader);
        if (!r.found) break;
        if (!r.ok) {
            std::cerr << path << ": game " << games.size() + 1 << ": " << r.error << "\n";
            ok = false;
        }
        games.push_back(game::FormatGame(chessGame));
    }
    if (reader.Failed()) {
        std::cerr << path << ": read error after game " << games.size() << "\n";
        ok = false;
    }
    std::fclose(file);
    // Only tested while ok holds, so a read error is not followed by a second message.
    if (ok && games.empty()) {
        std::cerr << "velmora-pgn: " << path << " holds no game\n";
        ok = false;
    }
    return ok;
}

}  // namespace velmora::pgntool
