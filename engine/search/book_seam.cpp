/*
 * Forwards the driver's book query for the root to BookMoveForRoot.
 */
#include "search/book_seam.h"

#include "book/book.h"

Move LookUpBookMove(SearchContext& ctx, PlyRecord* root) {
    return BookMoveForRoot(ctx, *root);
}
