// The parts of position learning that the interface layer drives: the pending
// record filled by the line report, shortening at initialisation and deleting
// the file. Reading and appending records belong to the learning code.
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"

struct LearnRecord {
    uint32_t lock;
    uint32_t move;
    uint32_t secondMove;
    int16_t score;
    int8_t depth;
    uint8_t flags;
    uint32_t key;
    uint32_t settingsSignature;
    uint8_t side;
    uint8_t pieceCount;
    uint16_t reserved;
    uint32_t reply;
};
static_assert(sizeof(LearnRecord) == 32);

extern LearnRecord pendingLearnRecord;

// kind 0: a line that completed an iteration; 2: a line during an iteration.
void NoteLearningLine(int depth, int score, Move bestMove, int kind);

// Keeps the newest 1843 records once the file holds more than 2048; on any
// short read the file stays as it was.
void ShortenLearningFile(const std::string& path);
void DeleteLearningFile(const std::string& path);
