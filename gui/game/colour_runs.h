// Colours of the notation text: one run per change of colour, and a
// highlight range (the current move) drawn over them.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::game {

struct RgbColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

inline constexpr RgbColour MainLineColour{0, 0, 0};
inline constexpr RgbColour VariationColour{96, 96, 96};         // nesting depth 1
inline constexpr RgbColour DeepVariationColour{128, 128, 128};  // depth 2 and deeper
inline constexpr RgbColour CommentColour{0, 0, 220};

// Colour of the moves at a nesting depth (0 = main line).
RgbColour DepthColour(int depth);

struct ColourRun {
    std::int32_t start = 0;
    RgbColour colour;
};

class ColourRuns {
  public:
    // Appends a run unless the last run already has that colour.
    void Add(std::int32_t start, RgbColour colour);
    void Clear() { runs_.clear(); }
    const std::vector<ColourRun>& Runs() const { return runs_; }

    void SetHighlight(std::int32_t first, std::int32_t last, RgbColour colour);
    void ClearHighlight() { SetHighlight(-1, -1, RgbColour{}); }

    // The highlight colour inside the highlight range, else the colour of
    // the last run starting at or before x.
    RgbColour ColourAt(std::int32_t x) const;
    // The next offset after x where the drawn colour may change (highlight
    // start, the character after the highlight, or the next run), with the
    // colour from there on; -1 when nothing follows.
    std::int32_t NextColourChange(std::int32_t x, RgbColour& colour) const;

  private:
    RgbColour RunColourAt(std::int32_t x) const;

    std::int32_t highlightFirst_ = -1, highlightLast_ = -1;
    RgbColour highlightColour_;
    std::vector<ColourRun> runs_;
};

}  // namespace velmora::game
