// Position learning: the records of "learn.plr", their settings signature,
// appending the pending record after a qualifying search, planting matching
// records into the main transposition table at search start, and keeping
// the file short. The pending record and its note from the line report live
// with the interface layer (interface/learning_seam.h).
#pragma once

#include <cstdint>
#include <string>

#include "board/context.h"
#include "interface/learning_seam.h"

constexpr int kLearnRecordBytes = 32;
constexpr int64_t kLearnShortenAbove = 2048;
constexpr int64_t kLearnKeepRecords = 1843;
constexpr int kLearnReadBlock = 100;

// Little-endian, field by field: the file's bytes do not depend on the
// compiler's layout of LearnRecord.
void EncodeLearnRecord(const LearnRecord& r, unsigned char out[kLearnRecordBytes]);
LearnRecord DecodeLearnRecord(const unsigned char in[kLearnRecordBytes]);

// Identifies the options under which a record was made (evaluation weights,
// draw score, selectivity, pruning, style, combinations, test options, keep
// hash tables and the version).
uint32_t LearningSettingsSignature();

// A move word that could have been made by `side`: squares 1 ... 64, the
// mover of that colour, a captured piece of the other colour (never a king),
// a promotion only of a pawn reaching the last rank, consistent en-passant,
// castling and double-step bits.
bool LearnMoveIsWellFormed(Move move, int side);
// What a store can have written: a side of 0 or 1, depth 1 ... 99, a bound
// flag of 0, 64 or 128 without age bits, a well-formed move for the side and
// a reply that is 0 or well-formed for the opponent, empty unused fields.
bool LearnRecordIsSound(const LearnRecord& r);

// End of a search that qualifies: completes the pending record from the root
// and appends it to the learning file.
void StoreLearnedRecord(const PlyRecord& root);

// Search start: plants the newest records made under the current settings
// for a similar material count into the main table, and the reply to a
// learned root move into the position after it.
void LookUpLearnedRecords(SearchContext& ctx, PlyRecord* root);

// Once the file holds more than 2048 records, keeps its newest 1843. The
// records go to a temporary file that replaces the original by renaming,
// so an interrupted write leaves the old file whole.
void ShortenLearnFile(const std::string& path);
