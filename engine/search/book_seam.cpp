#include "search/book_seam.h"

// The opening book is not part of the engine yet: no root is in the book.
Move LookUpBookMove(SearchContext&, PlyRecord*) {
    return kNoMove;
}
