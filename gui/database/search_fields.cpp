/*
 * Fills the header fields a search needs straight from the tag lines. ReadSearchFields() resets
 * those fields, splits the text into lines and hands each parsed tag to Apply(), which picks by
 * name length first, so that a name of another length costs no comparison. When a tag is repeated,
 * the later one wins.
 */
#include "database/search_fields.h"

#include "database/tag_line.h"

namespace velmora::database {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

void SetText(std::string& field, const TagLine& tag) {
    if (tag.escaped)
        field = tag.Value();
    else
        field.assign(tag.rawValue);
    if (field == "?" || field.starts_with("????")) field.clear();
}

void Apply(game::GameHeader& h, const TagLine& tag) {
    const std::string_view name = tag.name;
    switch (name.size()) {
        case 4:
            if (TagNameIs(name, "Date")) SetText(h.date, tag);
            // The short names fill the same fields as WhiteElo and BlackElo below; whichever comes
            // later in the header stands.
            if (TagNameIs(name, "elow")) h.whiteElo = game::EloFromText(tag.Value());
            if (TagNameIs(name, "elob")) h.blackElo = game::EloFromText(tag.Value());
            break;
        case 5:
            if (TagNameIs(name, "White")) SetText(h.white, tag);
            if (TagNameIs(name, "Black")) SetText(h.black, tag);
            if (TagNameIs(name, "Event")) SetText(h.event, tag);
            break;
        case 6:
            if (TagNameIs(name, "Result")) h.result = game::ResultFromText(Trim(tag.Value()));
            break;
        case 8:
            if (TagNameIs(name, "WhiteElo")) h.whiteElo = game::EloFromText(tag.Value());
            if (TagNameIs(name, "BlackElo")) h.blackElo = game::EloFromText(tag.Value());
            break;
        default:
            break;
    }
}

}  // namespace

bool ReadSearchFields(std::string_view text, game::GameHeader& h) {
    h.white.clear();
    h.black.clear();
    h.event.clear();
    h.date.clear();
    h.whiteElo = h.blackElo = 0;
    h.result = game::ResultUnknown;
    bool anyTag = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(at, end - at);
        // Steps over CR LF as one line end. After a last line without line end, `at` is one past
        // the size, which simply ends the loop.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        std::size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size() || line[i] == '%') continue;
        if (line[i] != '[') return anyTag;  // the movetext begins
        TagLine tag;
        // One line may hold several tags, each starting where the one before ended; anything else
        // after a tag makes the reading fail.
        for (;;) {
            // Fields set by earlier tags keep their values here, so after false the header is only
            // partly read.
            if (!ParseTagAt(line, i, tag)) return false;
            Apply(h, tag);
            anyTag = true;
            i = tag.end;
            while (i < line.size() && IsBlank(line[i])) ++i;
            if (i == line.size()) break;
            if (line[i] != '[') return false;
        }
    }
    return anyTag;
}

}  // namespace velmora::database
