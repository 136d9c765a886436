// Fixed-depth search benchmark over the Bratko-Kopec positions (middlegames).
// Usage: bench-search [depth] [epd file]   (defaults: 10, the Bratko-Kopec suite in data/epd)
// Each position's line ends with the best move and the score of its last
// line: at a fixed depth the nodes, the move and the score must not change
// when only the speed of the code does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interface/quellar.h"
#include "search/driver.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point searchStart;
std::vector<double> depthReachedMs;  // per depth: ms until its first line

void OnNodes(uint32_t, int32_t, int32_t) {}
void OnDepth(int32_t depth, int32_t) {
    if (depth >= 0 && depth < static_cast<int32_t>(depthReachedMs.size()) &&
        depthReachedMs[depth] < 0) {
        depthReachedMs[depth] =
            std::chrono::duration<double, std::milli>(Clock::now() - searchStart).count();
    }
}
void OnCurrMove(const char*, int32_t, int32_t) {}
// The last line of a search: its first move is the best move.
std::string lastLine;
int32_t lastScore = 0;
void OnLine(const char* text, int32_t score) {
    lastLine = text;
    lastScore = score;
}
int32_t Reserved(int32_t v) {
    return v;
}

// Processor time of this thread: on a shared machine other programs stretch
// the wall-clock time, hardly this.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::vector<std::string> ReadPositions(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string board, side, castling, ep;
        if (!(words >> board >> side >> castling >> ep)) continue;
        fens.push_back(board + " " + side + " " + castling + " " + ep + " 0 1");
    }
    return fens;
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string path =
        argc > 2 ? argv[2] : std::string(VELMORA_DATA) + "/epd/bratko-kopec.epd";
    const std::vector<std::string> fens = ReadPositions(path);
    if (fens.empty()) {
        std::fprintf(stderr, "no positions in %s\n", path.c_str());
        return 1;
    }
    static const EngineCallbacks callbacks{Reserved, OnNodes,  OnDepth, OnCurrMove,
                                           OnLine,   Reserved, Reserved};
    if (QuellarInit(65536, &callbacks, "/tmp/", 0, QUELLAR_PEER_CHECK_VALUE) < 0) return 1;
    QuellarSetParam("Position Learning", "false");
    QuellarSetParam("Ponder", "false");

    uint64_t totalNodes = 0;
    double totalMs = 0;
    double totalCpuMs = 0;
    std::vector<double> depthSum(depth + 1, 0.0);
    std::printf("%-4s %12s %10s %10s  %-5s %6s\n", "pos", "nodes", "ms", "knps", "best", "score");
    for (size_t i = 0; i < fens.size(); ++i) {
        QuellarClearHashtable();
        QuellarSetPosition(fens[i].c_str());
        QuellarSetDepth(depth);
        depthReachedMs.assign(depth + 2, -1.0);
        lastLine.clear();
        lastScore = 0;
        searchStart = Clock::now();
        const double cpuStart = ThreadCpuMs();
        QuellarAnalyse(0, 1);
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - searchStart).count();
        const uint64_t nodes = gDriverStatistics.nodes;
        totalNodes += nodes;
        totalMs += ms;
        totalCpuMs += ThreadCpuMs() - cpuStart;
        for (int d = 1; d <= depth; ++d)
            depthSum[d] += depthReachedMs[d] < 0 ? ms : depthReachedMs[d];
        const std::string best = lastLine.substr(0, lastLine.find(' '));
        std::printf("%-4zu %12llu %10.1f %10.0f  %-5s %6d\n", i + 1,
                    static_cast<unsigned long long>(nodes), ms, ms > 0 ? nodes / ms : 0.0,
                    best.c_str(), static_cast<int>(lastScore));
    }
    std::printf("total: %zu positions, depth %d, %llu nodes, %.1f ms, %.0f nodes/s\n", fens.size(),
                depth, static_cast<unsigned long long>(totalNodes), totalMs,
                totalMs > 0 ? totalNodes / totalMs * 1000.0 : 0.0);
    std::printf("average time to depth (first line of the depth, ms):");
    for (int d = 1; d <= depth; ++d) std::printf(" d%d=%.1f", d, depthSum[d] / fens.size());
    std::printf("\naverage time to complete depth %d: %.1f ms\n", depth, totalMs / fens.size());
    std::printf("processor time of the searches: %.1f ms\n", totalCpuMs);
    QuellarQuit();
    return 0;
}
