/*
 * Turns a list of paths into finished book bytes: each path is read, parsed as a table or as games
 * by its extension, and its lines go to one shared BookBuilder, which is built once after the last
 * source. The first path that fails ends the run, and the output bytes are then left untouched.
 */
#include "book_sources.h"

#include <algorithm>

#include "file_text.h"
#include "source_games.h"

namespace fs = std::filesystem;

namespace velmora::book {

namespace {

bool IsSource(const fs::path& p) {
    return p.extension() == ".pgn" || p.extension() == ".tsv";
}

}  // namespace

bool AddSourcePath(const fs::path& path, BookBuilder& builder, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::vector<fs::path> files;
        // Subdirectories and other extensions are passed over silently here, whereas a file named
        // outright must have a known extension.
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
        if (ec) return error = path.string() + ": " + ec.message(), false;
        // Directory iteration has no fixed order, so sorting makes the order in which lines reach
        // the builder repeatable.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files)
            if (!AddSourcePath(f, builder, error)) return false;
        return true;
    }
    std::string text, why;
    if (!IsSource(path)) return error = path.string() + ": not a .pgn or .tsv file", false;
    if (!ReadFileText(path, text, why)) return error = path.string() + ": " + why, false;
    const std::vector<SourceLine> lines =
        path.extension() == ".tsv" ? ReadOpeningTable(text) : ReadPgnGames(text);
    for (const SourceLine& line : lines) builder.Add(line);
    return true;
}

bool BuildBookBytes(const std::vector<fs::path>& sources, const BuildOptions& options,
                    std::vector<unsigned char>& bytes, BuildReport* report, std::string& error) {
    BookBuilder builder(options);
    for (const fs::path& s : sources)
        if (!AddSourcePath(s, builder, error)) return false;
    bytes = BookBytes(builder.Build());
    if (report) *report = builder.Report();
    return true;
}

}  // namespace velmora::book
