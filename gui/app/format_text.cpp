/*
 * Parses and fills printf-style texts whose format comes from data rather than from the source
 * code. ParseOne is the single parser: ParseConversions uses it to list the argument kinds, and
 * FormatText uses it again to fill the text once ConversionsMatch has compared those kinds with
 * the arguments. The format itself never reaches snprintf; FormatInt builds a new directive from
 * the parsed fields.
 */
#include "app/format_text.h"

#include <algorithm>
#include <cstdio>

#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"

namespace velmora::app {
namespace {

// Limits width and precision, and thereby also the size of the buffer in FormatInt.
constexpr int kMaxFieldSize = 255;

struct Conversion {
    bool literalPercent = false;
    std::string flags;
    int width = -1;
    int precision = -1;
    char kind = 0;        // 'd' or 's'
    std::size_t end = 0;  // index just past the conversion
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads a decimal field at format[i]; -1 when there is none, -2 when too large.
int ReadNumber(std::u16string_view format, std::size_t& i) {
    if (i >= format.size() || !IsDigit(format[i])) return -1;
    int value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i] - u'0');
        // Testing after each digit stops long digit runs before the int can overflow: "256" goes
        // 2, 25, 256 and is refused.
        if (value > kMaxFieldSize) return -2;
        ++i;
    }
    return value;
}

// Parses the conversion that starts with the '%' at format[start].
std::optional<Conversion> ParseOne(std::u16string_view format, std::size_t start) {
    Conversion conv;
    std::size_t i = start + 1;
    if (i < format.size() && format[i] == u'%') {
        conv.literalPercent = true;
        conv.end = i + 1;
        return conv;
    }
    // A leading 0 is taken as a flag here, so "%05d" gives the flag 0 and the width 5.
    while (i < format.size() &&
           std::u16string_view(u"-+ 0").find(format[i]) != std::u16string_view::npos) {
        if (conv.flags.size() >= 8) return std::nullopt;
        conv.flags.push_back(static_cast<char>(format[i]));
        ++i;
    }
    conv.width = ReadNumber(format, i);
    if (conv.width == -2) return std::nullopt;
    if (i < format.size() && format[i] == u'.') {
        ++i;
        conv.precision = ReadNumber(format, i);
        if (conv.precision == -2) return std::nullopt;
        // As in printf, a point without digits means precision 0, which differs from no precision
        // at all (-1).
        if (conv.precision == -1) conv.precision = 0;
    }
    if (i >= format.size()) return std::nullopt;
    switch (format[i]) {
        case u'd':
        case u'i':
            conv.kind = 'd';
            break;
        case u's':
            // Only left alignment means something for a text.
            if (conv.flags.find_first_not_of('-') != std::string::npos) return std::nullopt;
            conv.kind = 's';
            break;
        // Length modifiers, '*' and the '$' of positional arguments end up here as well, since
        // none of them is a kind letter.
        default:
            return std::nullopt;
    }
    conv.end = i + 1;
    return conv;
}

// Rebuilds the directive in narrow characters and leaves the layout to snprintf: flag 0, width 5
// and the value 42 give "%05d" and then "00042".
std::u16string FormatInt(const Conversion& conv, int value) {
    std::string directive(1, '%');
    directive += conv.flags;
    if (conv.width >= 0) directive += std::to_string(conv.width);
    if (conv.precision >= 0) {
        directive += '.';
        directive += std::to_string(conv.precision);
    }
    directive += 'd';
    // Width and precision are at most 255 each, so the longest result, 255 digits and a sign,
    // fits.
    char buffer[2 * kMaxFieldSize + 16];
    const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0) return {};
    return chess::WidenText(std::string_view(buffer, std::min<std::size_t>(n, sizeof buffer - 1)));
}

// Cuts to the precision first and pads to the width afterwards: "%-5.2s" turns "abcd" into "ab"
// and three spaces. Both count UTF-16 units.
std::u16string FormatString(const Conversion& conv, std::u16string_view text) {
    if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
        text = text.substr(0, conv.precision);
    std::u16string out(text);
    if (conv.width > 0 && out.size() < static_cast<std::size_t>(conv.width)) {
        const std::size_t pad = conv.width - out.size();
        if (conv.flags.find('-') != std::string::npos)
            out.append(pad, u' ');
        else
            out.insert(0, pad, u' ');
    }
    return out;
}

}  // namespace

// "%d of %s, 50%%" gives "ds".
std::optional<std::string> ParseConversions(std::u16string_view format) {
    std::string kinds;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            ++i;
            continue;
        }
        const auto conv = ParseOne(format, i);
        if (!conv) return std::nullopt;
        if (!conv->literalPercent) kinds.push_back(conv->kind);
        // The end lies past the '%' just parsed, so the loop always advances.
        i = conv->end;
    }
    return kinds;
}

bool ConversionsMatch(std::u16string_view format, std::string_view kinds) {
    const auto found = ParseConversions(format);
    return found && *found == kinds;
}

std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args) {
    std::string kinds;
    for (const auto& arg : args) kinds.push_back(arg.Kind());
    if (!ConversionsMatch(format, kinds)) return std::u16string(format);

    std::u16string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        // Parsing cannot fail here because ConversionsMatch has already parsed the same format;
        // the equal kinds also keep next within args and make Int or Text the right accessor.
        const Conversion conv = *ParseOne(format, i);
        if (conv.literalPercent) {
            out.push_back(u'%');
        } else {
            const FormatArg& arg = args[next++];
            out += conv.kind == 'd' ? FormatInt(conv, arg.Int()) : FormatString(conv, arg.Text());
        }
        i = conv.end;
    }
    return out;
}

}  // namespace velmora::app
