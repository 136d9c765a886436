// Move-path counting speed: the start position to depth 6 and the second
// position of the reference suite to depth 5 (depths can be given on the
// command line: bench-perft [startDepth [secondDepth]]).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "board/context.h"
#include "board/perft.h"
#include "board/position.h"

namespace {

int Run(const char* name, const char* fen, int depth) {
    uint8_t board[kBoardBytes];
    int side;
    uint16_t flags;
    if (!ParseFen(fen, board, side, flags)) {
        std::fprintf(stderr, "bad position %s\n", fen);
        return 1;
    }
    auto ctx = std::make_unique<SearchContext>();
    PrepareContext(*ctx, board);
    PlyRecord* root = InitRootPly(*ctx, side, flags);
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nodes = Perft(*ctx, root, depth);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s depth %d  nodes %llu  seconds %.3f  nodes/s %.0f\n", name, depth,
                static_cast<unsigned long long>(nodes), seconds,
                seconds > 0 ? nodes / seconds : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int startDepth = argc > 1 ? std::atoi(argv[1]) : 6;
    const int secondDepth = argc > 2 ? std::atoi(argv[2]) : 5;
    int failed =
        Run("startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", startDepth);
    failed |= Run("suite-2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                  secondDepth);
    return failed;
}
