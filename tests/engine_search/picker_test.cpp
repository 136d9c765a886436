// The move picker's selection: the search's move order rests on PickBest
// returning the first of equally scored entries and removing it by moving the
// last entry into its place, for short lists and for the long ones it scans
// several entries at a time.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "board/movegen.h"
#include "search/scores.h"

namespace {

// The documented rule, one entry at a time.
Move ReferencePick(std::vector<MoveListEntry>& list, int32_t threshold) {
    size_t best = list.size();
    int32_t bestScore = threshold;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].score > bestScore) {
            bestScore = list[i].score;
            best = i;
        }
    }
    if (best == list.size()) return 0;
    const Move m = list[best].move;
    list[best] = list.back();
    list.pop_back();
    return m;
}

TEST(PickBest, DrainsListsInTheOrderOfTheRule) {
    std::mt19937 random(20240611);
    // Few distinct scores make ties everywhere; the extremes are the killers'
    // and the lowest scores the lists hold.
    const int32_t scorePool[] = {INT32_MIN + 1, -900,         -101,        -100, 0, 0, 7, 7, 7, 12,
                                 kHistoryCap,   kKillerScore, kKillerScore};
    const int32_t thresholds[] = {INT32_MIN, -101, -100, 7, kHistoryCap};
    for (int length = 0; length <= 40; ++length) {
        for (int32_t threshold : thresholds) {
            for (int round = 0; round < 6; ++round) {
                std::vector<MoveListEntry> expected;
                std::vector<MoveListEntry> area(length + 1);
                for (int i = 0; i < length; ++i) {
                    const int32_t score = scorePool[random() % std::size(scorePool)];
                    area[i] = {static_cast<Move>(i + 1), score};
                    expected.push_back(area[i]);
                }
                area[length] = {0, kListEnd};
                MoveListEntry* end = area.data() + length;
                for (;;) {
                    const Move want = ReferencePick(expected, threshold);
                    const Move got = PickBest(area.data(), end, threshold);
                    ASSERT_EQ(got, want) << "length " << length << " threshold " << threshold;
                    ASSERT_EQ(end - area.data(), static_cast<ptrdiff_t>(expected.size()));
                    ASSERT_EQ(end->score, kListEnd);
                    if (want == 0) break;
                }
                for (size_t i = 0; i < expected.size(); ++i) {
                    ASSERT_EQ(area[i].move, expected[i].move);
                    ASSERT_EQ(area[i].score, expected[i].score);
                }
            }
        }
    }
}

}  // namespace
