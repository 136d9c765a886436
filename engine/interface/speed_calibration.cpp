/*
 * Measures how many rounds of a fixed table-building job fit into one second and keeps the figure
 * for the whole process. The first CalibrateSpeed call measures under a once flag, concurrent
 * callers wait for it, and later calls only read the count. A nonzero figure preset before that
 * first call suppresses the measurement.
 */
#include "interface/speed_calibration.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::atomic<int64_t> calibratedRounds{0};
std::once_flag measured;

// The king, knight and white pawn-capture target lists of every square, the
// same work the original table set-up did on each round.
void BuildStepTables(uint8_t (&out)[3][65][9]) {
    static constexpr int kKingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                             {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int kKnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                               {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int kPawnSteps[2][2] = {{-1, 1}, {1, 1}};
    for (int s = 1; s <= 64; ++s) {
        int file = (s - 1) % 8, rank = (s - 1) / 8;
        auto fill = [&](uint8_t* list, const int(*steps)[2], int count) {
            int n = 0;
            for (int i = 0; i < count; ++i) {
                int f = file + steps[i][0], r = rank + steps[i][1];
                if (f >= 0 && f < 8 && r >= 0 && r < 8)
                    list[n++] = static_cast<uint8_t>(8 * r + f + 1);
            }
            // Squares count from 1, so 0 is free to end the list; eight targets and the 0 just
            // fill nine entries. A king on square 1 gets 2, 10, 9, 0.
            list[n] = 0;
        };
        fill(out[0][s], kKingSteps, 8);
        fill(out[1][s], kKnightSteps, 8);
        fill(out[2][s], kPawnSteps, 2);
    }
}

int64_t Measure() {
    using Clock = std::chrono::steady_clock;
    static uint8_t tables[3][65][9];
    int64_t rounds = 0;
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
        BuildStepTables(tables);
        ++rounds;
    }
    // At least 1, because CalibrateSpeed reads 0 as not yet measured.
    return rounds > 0 ? rounds : 1;
}

}  // namespace

int64_t CalibrateSpeed() {
    std::call_once(measured, [] {
        if (calibratedRounds.load() == 0) calibratedRounds = Measure();
    });
    return calibratedRounds.load();
}

// Gives 0 until a measurement or preset has stored a figure.
int64_t SpeedCalibrationRounds() {
    return calibratedRounds.load();
}

void SetSpeedCalibrationForTesting(int64_t rounds) {
    calibratedRounds = rounds;
}
