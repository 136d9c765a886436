/*
 * Holds the table of options shown to the host and writes each entry as a UCI "option" line. Small
 * helpers fill in the fields for each type, and OptionLine prints only the fields that the type
 * uses.
 */
#include "uci_options.h"

namespace {

// Minimum and maximum stay 0 and are not printed, since OptionLine writes them only for "spin".
UciOption Check(const char* name, bool def) {
    return {name, "check", def ? "true" : "false", 0, 0, {}};
}
UciOption Spin(const char* name, int def, int lo, int hi) {
    return {name, "spin", std::to_string(def), lo, hi, {}};
}
// All weights share the default 100 and the range 25 to 400, so a change here reaches every one of
// them.
UciOption Weight(const char* name) {
    return Spin(name, 100, 25, 400);
}
UciOption Button(const char* name) {
    return {name, "button", "", 0, 0, {}};
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid. The session
// prints the entries in this order.
const std::vector<UciOption>& UciOptions() {
    // "Hash" and "HashKB" both take their default from kStartHashKB, so they agree: 16384 / 1024 =
    // 16.
    static const std::vector<UciOption> options = {
        Spin("Hash", kStartHashKB / 1024, 4, 4096),
        Spin("HashKB", kStartHashKB, 1024, 16384),
        Button("Clear Hash"),
        Check("Ponder", true),
        Spin("MultiPV", 1, 1, 20),
        Check("Save Energy", false),
        Spin("Opening Book", 0, 0, 4),
        Check("Keep Hash Tables", true),
        Check("Position Learning", true),
        Button("Clear PosLearning"),
        Check("Prefer Open Positions", true),
        Check("test1", false),
        Check("test2", false),
        Check("test3", false),
        Weight("Pawn"),
        Weight("Knight"),
        Weight("Bishop"),
        Weight("Rook"),
        Weight("Queen"),
        Weight("Pawn (Endgame)"),
        Weight("Knight (Endgame)"),
        Weight("Bishop (Endgame)"),
        Weight("Rook (Endgame)"),
        Weight("Queen (Endgame)"),
        Weight("King Safety"),
        Weight("Pawn Structure"),
        Weight("Pawn Structure (Endgame)"),
        Weight("Passed Pawns"),
        Weight("Passed Pawns (Endgame)"),
        Weight("Center Control"),
        Weight("Bishop Pair"),
        Weight("Bishop Pair (Endgame)"),
        Weight("Knowledge"),
        Spin("Draw Score", 0, -300, 300),
        Spin("Selectivity", -1, -3, 99),
        Spin("Forward Pruning", 2, 0, 5),
        {"Style", "combo", "Aggressive", 0, 0, {"Solid", "Normal", "Active", "Aggressive"}},
        {"Combinations", "combo", "All", 0, 0, {"None", "Some", "Most", "All"}},
    };
    return options;
}

// The "Hash" entry gives "option name Hash type spin default 16 min 4 max 4096"; a combo ends with
// one " var " part per choice.
std::string OptionLine(const UciOption& option) {
    std::string line = "option name " + option.name + " type " + option.type;
    // A button has no value, so its line ends before "default".
    if (option.type == "button") return line;
    line += " default " + option.defaultValue;
    if (option.type == "spin")
        line += " min " + std::to_string(option.min) + " max " + std::to_string(option.max);
    for (const std::string& var : option.vars) line += " var " + var;
    return line;
}
