/*
 * Holds two constant tables: the symbol for each annotation number, indexed by that number, and
 * the dialog entries, stored as three groups back to back. Lookups scan from the front and the
 * first match wins, so table order decides between duplicates. Unknown numbers or symbols give an
 * empty view, 0, -1 or the first entry, never an error.
 */
#include "game/nag_table.h"

namespace velmora::game {

namespace {

// One more than the highest number in use, 146, so that number is still a valid index.
constexpr int NagSymbolCount = 147;

constexpr std::array<std::string_view, NagSymbolCount> MakeNagSymbols() {
    std::array<std::string_view, NagSymbolCount> s{};
    s[1] = "!";
    s[2] = "?";
    s[3] = "!!";
    s[4] = "??";
    s[5] = "!?";
    s[6] = "?!";
    s[8] = "\t";
    s[11] = "=";
    s[13] = "oo";
    s[14] = "+=";
    s[15] = "=+";
    s[16] = "+/-";
    s[17] = "-/+";
    s[18] = "+-";
    s[19] = "-+";
    s[22] = "ZZ";
    s[32] = "\xB0";
    s[36] = "^";
    s[40] = "->";
    s[44] = "=oo";
    s[132] = "<->";
    s[138] = "(+)";
    s[140] = "/\\";
    s[141] = "\\/";
    s[142] = ">=";
    s[143] = "<=";
    s[144] = "=";
    s[145] = "RR";
    s[146] = "N";
    return s;
}

constexpr auto NagSymbols = MakeNagSymbols();

// The order must agree with AnnotationGroupSizes: 9, 16 and 7 entries, starting at 0, 9 and 25.
// Each group opens with its own entry for 0, so a list can show that nothing is chosen.
constexpr std::array<AnnotationEntry, 32> Annotations{{
    {"", "CommentNone", 0},
    {"!!", "", 3},
    {"!", "", 1},
    {"!?", "", 5},
    {"?!", "", 6},
    {"?", "", 2},
    {"??", "", 4},
    {"", "CommentZugzwang", 22},
    {"", "CommentOnlyMove", 8},

    {"", "CommentNone", 0},
    {"+-", "", 18},
    {"+/-", "", 16},
    {"+=", "", 14},
    {"=", "", 11},
    {"", "CommentUnclear", 13},
    {"=+", "", 15},
    {"-/+", "", 17},
    {"-+", "", 19},
    {"", "CommentCompensation", 44},
    {"", "CommentWithAttack", 40},
    {"", "CommentInititative", 36},
    {"", "CommentCounterplay", 132},
    {"", "CommentZeitnot", 138},
    {"", "CommentDevelopAdvantage", 32},
    {"", "CommentNovelty", 146},

    {"", "CommentNone", 0},
    {"RR", "", 145},
    {"", "CommentBetterIs", 142},
    {"", "CommentWorseIs", 143},
    {"", "CommentEquivalentIs", 144},
    {"", "CommentWithTheIdea", 140},
    {"", "CommentAimedAgainst", 141},
}};

}  // namespace

std::string_view NagSymbol(int nag) {
    if (nag < 0 || nag >= NagSymbolCount) return {};
    return NagSymbols[static_cast<std::size_t>(nag)];
}

int NagField(int nag) {
    if ((nag >= 1 && nag <= 6) || nag == 8 || nag == 22) return 1;
    if (nag >= 140 && nag <= 145) return 3;
    return 2;
}

int SymbolToNag(std::string_view symbol) {
    // Without this check an empty symbol would match 7, the first number in the search that has no
    // symbol.
    if (symbol.empty()) return 0;
    // "=" stands at both 11 and 144; the lower range is searched first, so it gives 11.
    for (int n = 1; n <= 45; ++n)
        if (NagSymbols[static_cast<std::size_t>(n)] == symbol) return n;
    for (int n = 132; n <= 146; ++n)
        if (NagSymbols[static_cast<std::size_t>(n)] == symbol) return n;
    return 0;
}

const std::array<AnnotationEntry, 32>& AnnotationList() {
    return Annotations;
}

const AnnotationEntry& AnnotationForNag(int nag) {
    for (const AnnotationEntry& e : Annotations)
        if (e.nag == nag) return e;
    // Safe to use as a reference without a null check, because the entry for 0 also serves numbers
    // that aren't listed.
    return Annotations[0];
}

int AnnotationIndexInGroup(int group, int nag) {
    if (group < 0 || group > 2) return -1;
    // Skips the groups before this one. For group 1 and NAG 14 the start is 9 and the match is
    // entry 12, so the result is 3; the same number in group 0 gives -1.
    int start = 0;
    for (int g = 0; g < group; ++g) start += AnnotationGroupSizes[g];
    for (int i = 0; i < AnnotationGroupSizes[group]; ++i)
        if (Annotations[static_cast<std::size_t>(start + i)].nag == nag) return i;
    return -1;
}

}  // namespace velmora::game
