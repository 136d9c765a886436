// list FILE [search options]: one line per game, fields separated by tabs:
// number, White, Black, result, date, event.
#include <iostream>

#include "database/game_io.h"
#include "database_commands.h"

namespace velmora::pgntool {

namespace {
// Walks the headers of a database and prints those that pass an optional filter, with "?" standing
// in for empty text fields. The filter is parsed before the database is opened, so a mistake in
// the options costs no indexing.
const std::string& OrUnknown(const std::string& text) {
    static const std::string unknown = "?";
    return text.empty() ? unknown : text;
}
}  // namespace

int RunList(const Arguments& args) {
    database::SearchFilter filter;
    std::string error;
    if (args.size() > 1 && args[1] != "--search") {
        std::cerr << "usage: velmora-pgn list FILE [--search " << SearchOptionsSynopsis << "]\n";
        return ExitUsage;
    }
    // Options start at index 2, after FILE and --search. With FILE alone the parser has nothing to
    // read and only clears the filter.
    if (!ParseSearchOptions(args, 2, filter, error)) {
        std::cerr << "velmora-pgn: list: " << error << "\n";
        return ExitUsage;
    }
    database::GameDatabase db;
    if (!OpenDatabaseOrComplain(db, args[0])) return ExitProblems;
    const bool everything = args.size() == 1;
    database::ForEachHeader(db, [&](std::int32_t n, const game::GameHeader& h) {
        if (everything || database::MatchesFilter(filter, h))
            std::cout << n << '\t' << OrUnknown(h.white) << '\t' << OrUnknown(h.black) << '\t'
                      << game::ResultText(h.result) << '\t' << OrUnknown(h.date) << '\t'
                      << OrUnknown(h.event) << '\n';
        // Turns false once standard output has failed, for example on a closed pipe.
        return static_cast<bool>(std::cout);
    });
    std::cout.flush();
    return std::cout ? ExitOk : ExitProblems;
}

}  // namespace velmora::pgntool
