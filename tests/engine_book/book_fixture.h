// An initialised engine in a private directory (where it looks for
// "book.pbk" and "learn.plr"), with recorded lines and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/context.h"
#include "book/book_format.h"
#include "interface/learning_seam.h"
#include "support/temp_dir.h"

struct SeenLine {
    std::string text;
    int32_t score;
};

class BookEngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // "position fen ..." (or startpos) on the game position.
    static void SetPosition(const std::string& fen);
    // The board part of the root record of the game position, on the
    // engine's search context.
    static PlyRecord* BoardRoot();
    // Position, "go" words, QuellarAnalyse on this thread; the lines it sent.
    std::vector<SeenLine> Analyse(const std::string& fen, const std::string& goWords);
    // Quits the engine and initialises it again on the same directory, with
    // no callbacks (as a program starting afresh); what initialisation returned.
    int32_t Restart() const;

    std::filesystem::path BookPath() const { return dir_ / "book.pbk"; }
    std::filesystem::path LearnPath() const { return dir_ / "learn.plr"; }

    velmora::test_support::TempDir scratch_{"velmora-book"};
    const std::filesystem::path dir_ = scratch_.path();
};

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteBook(const std::filesystem::path& path, const std::vector<BookRecord>& records);
void WriteLearnFile(const std::filesystem::path& path, const std::vector<LearnRecord>& records);

// The book key of a FEN position, through the engine's own key tables.
uint32_t BookKeyOf(const std::string& fen);
// A record for the coordinate move ("e2e4") in the FEN position.
BookRecord RecordFor(const std::string& fen, const std::string& move, int weight);
// The engine move word of a legal coordinate move in the FEN position.
Move LegalMoveIn(const std::string& fen, const std::string& move);

std::string FirstWord(const std::string& text);

inline const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
