#include "views/notation_layout.h"

#include <algorithm>

namespace velmora::views {
namespace {

// Room the text keeps from the area's right edge.
constexpr int kRightMargin = 4;
// Left edge of the text inside the view's client area.
constexpr int kLeftMargin = 2;

}  // namespace

int NotationLayout::TokenWidth(QStringView token) {
    // A move's number ("[123." or "45...") makes nearly every token of a
    // long game unique, so it is measured a character at a time (digits,
    // dots and brackets do not kern); the rest ("Nf3", "exd5)") repeats a
    // great deal and is measured whole, once.
    qsizetype split = 0;
    const auto numberChar = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
               c == QLatin1Char('[') || c == QLatin1Char('(');
    };
    while (split < token.size() && numberChar(token[split])) ++split;
    // "1-0" and the like have no move after their digits: measured whole.
    if (split > 0 && token[split - 1] != QLatin1Char('.') && split < token.size()) split = 0;
    int width = 0;
    for (qsizetype i = 0; i < split; ++i) {
        const char16_t c = token[i].unicode();
        if (charWidths_[c & 0x7f] < 0) charWidths_[c & 0x7f] = metrics_.horizontalAdvance(token[i]);
        width += charWidths_[c & 0x7f];
    }
    const QStringView rest = token.mid(split);
    if (rest.isEmpty()) return width;
    const QString key = rest.toString();
    const auto found = widths_.constFind(key);
    if (found != widths_.constEnd()) return width + *found;
    const int restWidth = metrics_.horizontalAdvance(key);
    widths_.insert(key, restWidth);
    return width + restWidth;
}

int NotationLayout::Width(QStringView piece) const {
    return metrics_.horizontalAdvance(piece.toString());
}

void NotationLayout::Run(const QString& text, int width, const QFont& font,
                         const CommentTest& inComment) {
    if (font.key() != fontKey_) {
        fontKey_ = font.key();
        font_ = font;
        metrics_ = QFontMetrics(font);
        blankWidth_ = metrics_.horizontalAdvance(QLatin1Char(' '));
        widths_.clear();
        charWidths_.fill(-1);
    }
    text_ = text;
    starts_.clear();
    starts_.push_back(0);
    const int limit = width - kRightMargin;
    const auto comment = [&](std::int32_t at) { return inComment && inComment(at); };

    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    std::int32_t lineStart = 0;
    std::int32_t lineEnd = 0;  // end of the line's last token
    int lineWidth = 0;
    bool lineHasToken = false;
    bool afterClosingBracket = false;
    qsizetype i = 0;
    while (i < n) {
        if (chars[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && chars[j] != QLatin1Char(' ')) ++j;
        const auto offset = static_cast<std::int32_t>(i);
        const auto end = static_cast<std::int32_t>(j);
        const int tokenWidth = TokenWidth(QStringView(chars + i, j - i));
        const bool opens = chars[i] == QLatin1Char('[') && !comment(offset);
        const bool closes = chars[j - 1] == QLatin1Char(']') && !comment(end - 1);

        if (!lineHasToken) {
            lineWidth = (offset - lineStart) * blankWidth_ + tokenWidth;  // leading blanks
        } else {
            const int gapWidth = (offset - lineEnd) * blankWidth_;
            const int lineChars = lineEnd - lineStart;
            bool newLine = false;
            bool indented = false;
            if (afterClosingBracket) {
                newLine = true;
            } else if (opens && lineChars >= 2) {
                newLine = indented = true;
            } else if (lineWidth + gapWidth + tokenWidth >= limit && lineChars >= 2) {
                newLine = indented = true;
            }
            if (newLine) {
                lineStart = indented ? offset - 1 : offset;
                starts_.push_back(lineStart);
                lineWidth = (indented ? blankWidth_ : 0) + tokenWidth;
            } else {
                lineWidth += gapWidth + tokenWidth;
            }
        }
        lineHasToken = true;
        lineEnd = end;
        afterClosingBracket = closes;
        i = j;
    }
}

std::int32_t NotationLayout::LineEnd(int line) const {
    if (line + 1 < LineCount()) return starts_[static_cast<std::size_t>(line) + 1];
    return static_cast<std::int32_t>(text_.size());
}

int NotationLayout::LineOf(std::int32_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    if (after == starts_.begin()) return 0;
    return static_cast<int>(after - starts_.begin()) - 1;
}

std::int32_t NotationLayout::OffsetAt(int line, int x) const {
    if (line < 0 || line >= LineCount()) return -1;
    const std::int32_t start = starts_[static_cast<std::size_t>(line)];
    const std::int32_t end = LineEnd(line);
    std::int32_t i = start;
    while (i < end) {
        if (text_[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        std::int32_t j = i;
        while (j < end && text_[j] != QLatin1Char(' ')) ++j;
        // A token reaches to the next one; left of the first token (its
        // indent, the margin) counts as that token.
        const int right =
            kLeftMargin + Width(QStringView(text_).mid(start, j - start)) + blankWidth_;
        if (x < right) return i;
        i = j;
    }
    return -1;
}

}  // namespace velmora::views
