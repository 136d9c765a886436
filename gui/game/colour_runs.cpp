#include "game/colour_runs.h"

#include <algorithm>

namespace velmora::game {

RgbColour DepthColour(int depth) {
    if (depth <= 0) return MainLineColour;
    return depth == 1 ? VariationColour : DeepVariationColour;
}

void ColourRuns::Add(std::int32_t start, RgbColour colour) {
    if (!runs_.empty() && runs_.back().colour == colour) return;
    runs_.push_back({start, colour});
}

void ColourRuns::SetHighlight(std::int32_t first, std::int32_t last, RgbColour colour) {
    highlightFirst_ = first;
    highlightLast_ = last;
    highlightColour_ = colour;
}

namespace {

// The first run starting after x. Runs are appended in text order, so a
// long game's thousands of runs are searched, not walked.
std::vector<ColourRun>::const_iterator FirstRunAfter(const std::vector<ColourRun>& runs,
                                                     std::int32_t x) {
    return std::upper_bound(runs.begin(), runs.end(), x,
                            [](std::int32_t at, const ColourRun& run) { return at < run.start; });
}

}  // namespace

RgbColour ColourRuns::RunColourAt(std::int32_t x) const {
    const auto after = FirstRunAfter(runs_, x);
    return after == runs_.begin() ? MainLineColour : std::prev(after)->colour;
}

RgbColour ColourRuns::ColourAt(std::int32_t x) const {
    if (highlightFirst_ >= 0 && x >= highlightFirst_ && x <= highlightLast_)
        return highlightColour_;
    return RunColourAt(x);
}

std::int32_t ColourRuns::NextColourChange(std::int32_t x, RgbColour& colour) const {
    std::int32_t best = -1;
    auto consider = [&](std::int32_t at, RgbColour c) {
        if (at > x && (best < 0 || at < best)) {
            best = at;
            colour = c;
        }
    };
    // The highlight first: where it starts together with a run, it wins.
    if (highlightFirst_ >= 0) {
        consider(highlightFirst_, highlightColour_);
        consider(highlightLast_ + 1, RunColourAt(highlightLast_ + 1));
    }
    if (const auto next = FirstRunAfter(runs_, x); next != runs_.end())
        consider(next->start, next->colour);
    return best;
}

}  // namespace velmora::game
