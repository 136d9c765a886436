/*
 * Holds the engine's settings in one global object and drives them from a constant table whose
 * rows give an option's name, kind, bounds, default and the member it sets. A name and value
 * arriving as text are matched to a row, checked by its kind and written through its member
 * pointer, so a new plain option needs just a member and a row. Hash options have no member
 * pointer and resize the tables instead. Nothing here takes a lock, so callers must keep changes
 * away from a running search.
 */
#include "interface/engine_params.h"

#include <algorithm>
#include <array>
#include <limits>

#include "search/hash_tables.h"

// Static storage starts as zeros, so the weights read 0 and not 100 until SetDefaultEngineParams
// has run.
EngineParams engineParams;

namespace {

// A word's index is the value stored, so "Active" gives 2; reordering the words changes what
// existing values mean.
constexpr const char* kStyleWords[] = {"Solid", "Normal", "Active", "Aggressive"};
constexpr const char* kCombinationWords[] = {"None", "Some", "Most", "All"};

// Leaves the integer pointer null, as Spin leaves the bool pointer null; SetDefaultEngineParams
// relies on that to pick the member to write.
constexpr EngineOption Check(const char* name, bool EngineParams::*field, bool def) {
    return {name, OptionKind::Check, 0, 1, def ? 1 : 0, field, nullptr, {}};
}
constexpr EngineOption Spin(const char* name, int32_t EngineParams::*field, int32_t lo, int32_t hi,
                            int32_t def) {
    return {name, OptionKind::Spin, lo, hi, def, nullptr, field, {}};
}
constexpr EngineOption Weight(const char* name, int32_t EngineParams::*field) {
    return Spin(name, field, 25, 400, 100);
}

const std::array kOptions = {
    Check("Ponder", &EngineParams::ponder, true),
    Spin("MultiPV", &EngineParams::multiPv, 1, 20, 1),
    Check("Save Energy", &EngineParams::saveEnergy, false),
    Spin("Opening Book", &EngineParams::bookMode, 0, 4, 0),
    Check("Keep Hash Tables", &EngineParams::keepHashTables, true),
    Check("Position Learning", &EngineParams::positionLearning, true),
    Check("Prefer Open Positions", &EngineParams::preferOpenPositions, true),
    Check("test1", &EngineParams::test1, false),
    Check("test2", &EngineParams::test2, false),
    Check("test3", &EngineParams::test3, false),
    Weight("Pawn", &EngineParams::weightPawn),
    Weight("Knight", &EngineParams::weightKnight),
    Weight("Bishop", &EngineParams::weightBishop),
    Weight("Rook", &EngineParams::weightRook),
    Weight("Queen", &EngineParams::weightQueen),
    Weight("Pawn (Endgame)", &EngineParams::weightPawnEndgame),
    Weight("Knight (Endgame)", &EngineParams::weightKnightEndgame),
    Weight("Bishop (Endgame)", &EngineParams::weightBishopEndgame),
    Weight("Rook (Endgame)", &EngineParams::weightRookEndgame),
    Weight("Queen (Endgame)", &EngineParams::weightQueenEndgame),
    Weight("King Safety", &EngineParams::weightKingSafety),
    Weight("Pawn Structure", &EngineParams::weightPawnStructure),
    Weight("Pawn Structure (Endgame)", &EngineParams::weightPawnStructureEndgame),
    Weight("Passed Pawns", &EngineParams::weightPassedPawns),
    Weight("Passed Pawns (Endgame)", &EngineParams::weightPassedPawnsEndgame),
    Weight("Center Control", &EngineParams::weightCenterControl),
    Weight("Bishop Pair", &EngineParams::weightBishopPair),
    Weight("Bishop Pair (Endgame)", &EngineParams::weightBishopPairEndgame),
    Weight("Knowledge", &EngineParams::weightKnowledge),
    Spin("Draw Score", &EngineParams::drawScore, -300, 300, 0),
    Spin("Selectivity", &EngineParams::selectivity, -3, 99, -1),
    Spin("Forward Pruning", &EngineParams::forwardPruning, 0, 5, 2),
    EngineOption{"Style", OptionKind::Combo, 0, 3, 3, nullptr, &EngineParams::style, kStyleWords},
    EngineOption{"Combinations", OptionKind::Combo, 0, 3, 3, nullptr, &EngineParams::combinations,
                 kCombinationWords},
    // Hash sizes: the value is clamped (in kilobytes) rather than refused, and
    // the default comes from the size given at initialisation.
    EngineOption{"Hash", OptionKind::HashMegabytes, 4096, 4194304, 0, nullptr, nullptr, {}},
    EngineOption{"HashKB", OptionKind::HashKilobytes, 1024, 16384, 0, nullptr, nullptr, {}},
    EngineOption{"Clear Hash", OptionKind::Button, 0, 0, 0, nullptr, nullptr, {}},
    EngineOption{"Clear PosLearning", OptionKind::Button, 0, 0, 0, nullptr, nullptr, {}},
};

// Reads the sizes back after resizing, so the parameters show what the tables report rather than
// what was asked for.
void ResizeForKB(int64_t kb) {
    ResizeHashTables(kb);
    engineParams.mainHashKB = static_cast<int32_t>(MainTableKB());
    engineParams.evalHashKB = static_cast<int32_t>(EvalTableKB());
}

}  // namespace

std::span<const EngineOption> EngineOptions() {
    return kOptions;
}

// Names must match exactly, including case; the pointer refers to the constant table and stays
// valid.
const EngineOption* FindEngineOption(std::string_view name) {
    for (const EngineOption& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

void SetDefaultEngineParams() {
    for (const EngineOption& option : kOptions) {
        // Hash and button rows have both pointers null and are passed over here, which is what
        // keeps the current hash sizes.
        if (option.boolField) engineParams.*option.boolField = option.defaultValue != 0;
        if (option.intField) engineParams.*option.intField = option.defaultValue;
    }
}

int32_t ParseDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    // One above the 32-bit maximum, so that -2147483648 survives negation exactly while
    // +2147483648 is clamped to 2147483647. Capping at each digit keeps value * 10 + 9 far inside
    // 64 bits however long the text is.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool ApplyEngineOption(std::string_view name, std::string_view value) {
    const EngineOption* option = FindEngineOption(name);
    if (!option) return false;
    switch (option->kind) {
        case OptionKind::Check:
            // Only these exact lower-case words count; "True" or "1" is refused.
            if (value != "true" && value != "false") return false;
            engineParams.*option->boolField = value == "true";
            return true;
        case OptionKind::Spin: {
            int32_t v = ParseDecimal(value);
            // Out-of-range values are refused, not clamped: MultiPV 21 leaves the old number. Text
            // without digits reads as 0, so MultiPV refuses it but Draw Score becomes 0.
            if (v < option->minValue || v > option->maxValue) return false;
            engineParams.*option->intField = v;
            return true;
        }
        case OptionKind::Combo:
            for (size_t i = 0; i < option->words.size(); ++i) {
                if (value == option->words[i]) {
                    engineParams.*option->intField = static_cast<int32_t>(i);
                    return true;
                }
            }
            return false;
        case OptionKind::HashMegabytes:
            // The bounds are in kilobytes, so the megabytes are scaled first, in 64 bits because a
            // large value times 1024 exceeds 32. For example 64 gives 65536 KB, while 1 gives 1024
            // and is raised to 4096.
            ResizeForKB(std::clamp<int64_t>(int64_t{ParseDecimal(value)} * 1024, option->minValue,
                                            option->maxValue));
            return true;
        case OptionKind::HashKilobytes:
            ResizeForKB(
                std::clamp<int64_t>(ParseDecimal(value), option->minValue, option->maxValue));
            return true;
        case OptionKind::Button:
            return false;  // a button given a value does nothing
    }
    return false;
}
