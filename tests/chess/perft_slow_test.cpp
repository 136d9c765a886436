// Deeper reference counts of perft.epd (up to a few million paths each).
#include "chess_test_support.h"
#include "perft_cases.h"

namespace velmora::chess::testing {
namespace {

constexpr std::uint64_t FastNodeBudget = 100000;
constexpr std::uint64_t SlowNodeBudget = 5000000;

class PerftDeep : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftDeep, MatchesReferenceCount) {
    GuiPosition position = FromFen(GetParam().fen);
    EXPECT_EQ(Perft(position, GetParam().depth), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ReferenceFile, PerftDeep,
                         ::testing::ValuesIn(LoadPerftCases(FastNodeBudget + 1, SlowNodeBudget)),
                         [](const auto& info) { return PerftCaseName(info.param, info.index); });

}  // namespace
}  // namespace velmora::chess::testing
