// Feeding source files to the book builder: PGN files, opening tables and
// directories of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "book_builder.h"

namespace velmora::book {

// A ".pgn" file, a ".tsv" opening table, or a directory whose files of both
// kinds are read in name order. False, with the path in `error`, when one
// cannot be read.
bool AddSourcePath(const std::filesystem::path& path, BookBuilder& builder, std::string& error);

// Builds the book bytes from the sources in the given order; false when a
// source cannot be read.
bool BuildBookBytes(const std::vector<std::filesystem::path>& sources, const BuildOptions& options,
                    std::vector<unsigned char>& bytes, BuildReport* report, std::string& error);

}  // namespace velmora::book
