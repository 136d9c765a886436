// The opening book: finding the root position in "book.pbk" and choosing one
// of its moves by the weights and the book mode. The file is opened and
// closed within every lookup and never written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/context.h"
#include "book/book_format.h"

struct BookCandidate {
    uint8_t from, to, promotion;
};

// The fixed area one lookup fills; nothing is ever written past its end.
struct BookCandidates {
    BookCandidate entries[kMaxBookCandidates];
    int count = 0;
};

// Reads the records of `key` and appends each one as often as it counts in
// `mode`. False (and no candidate) when the file cannot be opened, a read
// falls short, the key is absent or the mode is not 1 ... 4.
bool CollectBookCandidates(const std::string& path, uint32_t key, int mode, BookCandidates& out);

// One lookup: the first entry of the root list (ended by a move of 0) whose
// from, to and promotion equal the drawn candidate's, or kNoMove.
Move BookLookup(const std::string& path, uint32_t key, int mode, const MoveListEntry* rootMoves);

// The lookup the search driver makes: the root's key and the context's root
// list, the book path and "Opening Book" of the engine.
Move BookMoveForRoot(const SearchContext& ctx, const PlyRecord& root);

// The number r from which a lookup takes candidate r mod count. By default it
// comes from a generator private to the book, seeded anew with the tick count
// at every lookup, so the host's use of the C generator neither changes the
// choice nor races with it. Tests inject their own draws; an empty function
// restores the default.
void SetBookRandomForTesting(std::function<uint32_t()> draw);

// How many times a lookup has opened a book file (tests check that some
// searches never do).
uint64_t BookFileOpenCount();
