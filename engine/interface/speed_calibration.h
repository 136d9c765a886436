// The one-second speed measurement that spaces the search's clock checks.
#pragma once

#include <cstdint>

// Rounds of rebuilding three step tables that fit into one second; measured
// on the first call in a process and reused afterwards (it only spaces the
// clock reads, so one measurement serves every initialisation).
int64_t CalibrateSpeed();
int64_t SpeedCalibrationRounds();

// Tests preset the figure to avoid the one-second measurement.
void SetSpeedCalibrationForTesting(int64_t rounds);
