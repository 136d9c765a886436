/*
 * Fills the single pending learning record from reported lines and hands file upkeep to the
 * learning code and the C library.
 */
#include "interface/learning_seam.h"

#include <cstdio>

#include "book/learning.h"

LearnRecord pendingLearnRecord;

void NoteLearningLine(int depth, int score, Move bestMove, int kind) {
    pendingLearnRecord.move = bestMove;
    // Both casts narrow without a range check: score must fit 16 signed bits and depth must not
    // exceed 127.
    pendingLearnRecord.score = static_cast<int16_t>(score);
    pendingLearnRecord.depth = static_cast<int8_t>(depth);
    pendingLearnRecord.flags = kind == 1 ? 64 : kind == 2 ? 128 : 0;
    pendingLearnRecord.lock = 0;
    pendingLearnRecord.secondMove = 0;
}

void ShortenLearningFile(const std::string& path) {
    ShortenLearnFile(path);
}

void DeleteLearningFile(const std::string& path) {
    std::remove(path.c_str());
}
