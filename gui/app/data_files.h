// The files the program keeps in the user's data directory that start life
// in the read-only assets directory: the engine's opening book, the chosen
// language and the tactics puzzles. Nothing here writes to or deletes from the assets.
#pragma once

#include <filesystem>

namespace velmora::app {

// The engine's opening book in the data directory, which is the engine's own
// directory.
inline constexpr const char* kBookFileName = "book.pbk";

// Copies the shipped "book.pbk" into the data directory when it is missing
// there or older than the shipped one. The copy is written beside the target
// and renamed over it, so the engine never opens half a book. False when a
// copy was due and failed (the engine then plays without the new book).
bool RefreshEngineBook(const std::filesystem::path& assetsDirectory,
                       const std::filesystem::path& dataDirectory);

// The puzzle database; its training queue lives beside it.
inline constexpr const char* kTacticsFileName = "Tactics.pgn";

// The tactics database in the data directory: the shipped one is copied
// there on first use. A file already there is the user's (who may have
// added puzzles) and is never replaced. Empty when there is none and the
// copy failed or nothing is shipped.
std::filesystem::path InstallTactics(const std::filesystem::path& assetsDirectory,
                                     const std::filesystem::path& dataDirectory);

// Installs a language: its message file becomes "messages.msg" in the data
// directory (replacing any there). The file chosen stays where it is.
bool InstallLanguage(const std::filesystem::path& languageFile,
                     const std::filesystem::path& dataDirectory);

// Copies a file through a temporary one beside the target, then renames it
// over the target.
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora::app
