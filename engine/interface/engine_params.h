// The engine's option values and the table that names, types and bounds them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct EngineParams {
    bool ponder;
    int32_t multiPv;
    bool saveEnergy;
    int32_t bookMode;
    bool keepHashTables;
    bool positionLearning;
    bool preferOpenPositions;
    bool test1, test2, test3;
    int32_t weightPawn, weightKnight, weightBishop, weightRook, weightQueen;
    int32_t weightPawnEndgame, weightKnightEndgame, weightBishopEndgame, weightRookEndgame,
        weightQueenEndgame;
    int32_t weightKingSafety;
    int32_t weightPawnStructure, weightPawnStructureEndgame;
    int32_t weightPassedPawns, weightPassedPawnsEndgame;
    int32_t weightCenterControl;
    int32_t weightBishopPair, weightBishopPairEndgame;
    int32_t weightKnowledge;
    int32_t drawScore;
    int32_t selectivity;
    int32_t forwardPruning;
    int32_t style;         // 0 Solid, 1 Normal, 2 Active, 3 Aggressive
    int32_t combinations;  // 0 None, 1 Some, 2 Most, 3 All
    int32_t mainHashKB;
    int32_t evalHashKB;
};

extern EngineParams engineParams;

enum class OptionKind { Check, Spin, Combo, Button, HashMegabytes, HashKilobytes };

struct EngineOption {
    const char* name;
    OptionKind kind;
    int32_t minValue;  // Spin: accepted range; hash options: clamp range in KB
    int32_t maxValue;
    int32_t defaultValue;  // Check: 0/1; Combo: index into words
    bool EngineParams::*boolField;
    int32_t EngineParams::*intField;
    std::span<const char* const> words;  // Combo: the accepted words by value
};

std::span<const EngineOption> EngineOptions();
const EngineOption* FindEngineOption(std::string_view name);

// Every option except the hash sizes back to its default.
void SetDefaultEngineParams();

// The usual decimal conversion: optional sign, leading digits, no digits gives
// 0; saturates at the 32-bit range instead of overflowing.
int32_t ParseDecimal(std::string_view text);

// Applies a named option with a non-empty value; returns false when the name
// is unknown or the value is refused (the option keeps its value). Hash
// options resize the tables.
bool ApplyEngineOption(std::string_view name, std::string_view value);
