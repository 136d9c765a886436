// Word wrap of the notation text: which character each line starts at.
// Tokens are the text between blanks. A line takes tokens while they fit
// (and always at least two characters); a top-level variation ("[" ... "]")
// stands on lines of its own; a line that continues a wrapped text starts
// with the blank in front of its first token, so it reads indented.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora::views {

class NotationLayout {
  public:
    // Tells whether the character at an offset belongs to a comment, whose
    // brackets are plain text and place no line break.
    using CommentTest = std::function<bool(std::int32_t)>;

    // Lays `text` out for a text area `width` pixels wide, measured in
    // `font`. Only a blank (' ') separates tokens: the caller maps other
    // white space to blanks first.
    void Run(const QString& text, int width, const QFont& font, const CommentTest& inComment = {});

    const std::vector<std::int32_t>& LineStarts() const { return starts_; }
    int LineCount() const { return static_cast<int>(starts_.size()); }
    // The characters of line `line`: from its start to the next line's.
    std::int32_t LineEnd(int line) const;
    // The line holding `offset` (the last line starting at or before it).
    int LineOf(std::int32_t offset) const;
    // The offset of the token under `x` (pixels from the text area's left
    // edge) on line `line`, or -1 when `x` lies beyond the line's last token
    // or the line does not exist.
    std::int32_t OffsetAt(int line, int x) const;

    // The width of a piece of text as the layout measured it.
    int Width(QStringView piece) const;

  private:
    int TokenWidth(QStringView token);

    QString text_;
    std::vector<std::int32_t> starts_;
    QFont font_;
    QFontMetrics metrics_{QFont()};
    int blankWidth_ = 0;
    QString fontKey_;
    QHash<QString, int> widths_;         // tokens repeat a great deal ("Nf3", "e5")
    std::array<int, 128> charWidths_{};  // of the characters of move numbers
};

}  // namespace velmora::views
