/*
 * Writes a puzzle as a game tree and reads such trees back. Along the main line trainee moves and
 * defender replies alternate, and further right moves are siblings of the trainee's move. The
 * reader therefore goes down two plies for each step. A game that breaks this shape is still
 * returned, with its error text set, so that one bad game does not stop the rest.
 */
#include "puzzle_pgn.h"

#include <cctype>
#include <cstdio>

#include "chess/move_text.h"
#include "game/chess_game.h"
#include "game/pgn_line_reader.h"
#include "game/pgn_reader.h"
#include "game/pgn_writer.h"

namespace velmora::tactics {
namespace {

// True when the text was read as a move and PlayMove returned a value that tests false.
bool PlayText(game::ChessGame& game, const std::string& text) {
    chess::GuiMove move;
    if (chess::ReadCoordinateMove(game.position, text, chess::EnglishPieceLetters(), move).empty())
        return false;
    return !game.PlayMove(move, false);
}

}  // namespace

std::string FormatPuzzle(const Puzzle& puzzle, int number, const std::string& checkedBy) {
    game::ChessGame game;
    game.NewGame();
    game.SetupFromFen(puzzle.fen);
    const SourcePosition& s = puzzle.source;
    game::GameHeader& h = game.header;
    // Games are numbered from 1. A position without a game has no players, so its id and source
    // fill the event and site instead.
    const bool fromGame = s.game > 0;
    h.white = fromGame ? s.white : "?";
    h.black = fromGame ? s.black : "?";
    h.event = fromGame ? s.event : s.id;
    h.site = fromGame ? s.site : s.source;
    h.date = fromGame && !s.date.empty() ? s.date : "????.??.??";
    h.round = fromGame ? s.round : "";
    h.result = game::ResultUnknown;
    h.otherTags.Set("Source", s.source + ", " + s.id);
    h.otherTags.Set("Puzzle", std::to_string(number));
    h.otherTags.Set("Difficulty", std::to_string(puzzle.difficulty));
    h.otherTags.Set("Annotator", checkedBy);

    for (const PuzzleStep& step : puzzle.steps) {
        if (!PlayText(game, step.right[0])) break;
        // Kept so that the game can come back to this move after the variations are added.
        game::MoveNode* main = game.Current();
        for (std::size_t i = 1; i < step.right.size(); ++i) {
            // Each variation starts from the position before the main move, so the game steps
            // back, plays it, steps back again and returns to `main`. Without that return the
            // reply would hang on the wrong move. The second step back counts on the variation
            // having been played.
            game.StepBack(false);
            PlayText(game, step.right[i]);
            game.StepBack(false);
            game.StepForward(main);
        }
        if (!step.reply.empty() && !PlayText(game, step.reply)) break;
    }
    return game::FormatGame(game);
}

bool ReadPuzzleFile(const std::filesystem::path& file, std::vector<ReadPuzzle>& out) {
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (!stream) return false;
    game::PgnLineReader in(stream);
    game::ChessGame game;
    // Games with errors are counted too, so the number remains the place in the file.
    for (int number = 1;; ++number) {
        const game::LoadResult read = game::LoadGame(game, in);
        if (!read.found) break;
        ReadPuzzle entry;
        entry.number = number;
        Puzzle& p = entry.puzzle;
        p.fen = game.header.fen;
        // The tag holds source and id joined by a comma; the whole text goes into the id and is
        // not split again.
        if (const std::string* source = game.header.otherTags.Find("Source")) p.source.id = *source;
        if (const std::string* difficulty = game.header.otherTags.Find("Difficulty"))
            p.difficulty = std::atoi(difficulty->c_str());
        if (!read.ok) entry.error = "cannot be read: " + read.error;
        if (p.fen.empty() && entry.error.empty())
            entry.error = "does not start from a set-up position";
        // `node` is the position before a trainee move: first the root, then each reply. An
        // earlier error keeps the loop from starting, so such an entry has no steps.
        for (const game::MoveNode* node = &game.tree.Root(); node && entry.error.empty();) {
            const game::MoveNode* main = node->firstChild;
            // A line that ends on a reply keeps that reply in its last step, which CheckPuzzle
            // then refuses.
            if (!main) break;
            PuzzleStep step;
            for (const game::MoveNode* c = main; c; c = c->nextSibling) {
                step.right.push_back(EngineText(c->move));
                if (c != main && c->firstChild) entry.error = "a variation goes on after its move";
            }
            const game::MoveNode* reply = main->firstChild;
            if (reply) {
                step.reply = EngineText(reply->move);
                if (reply->nextSibling) entry.error = "the defender has more than one reply";
            }
            p.steps.push_back(step);
            node = reply;
        }
        if (p.steps.empty() && entry.error.empty()) entry.error = "holds no moves";
        out.push_back(std::move(entry));
    }
    std::fclose(stream);
    return true;
}

}  // namespace velmora::tactics
