/*
 * Groups the games of a position index by text id, one list per attribute, with a counting sort:
 * the constructor counts the games of each id, sums the counts into start offsets and then places
 * the games. A lookup is a slice between two neighbouring offsets, with no search. The returned
 * span points into the object's own storage, so it must not outlive the object.
 */
#include "text_postings.h"

namespace velmora::server {

namespace {

std::uint32_t TextOf(const GameFacts& f, std::size_t list) {
    switch (list) {
        case 0:
            return f.white;
        case 1:
            return f.black;
        case 2:
            return f.site;
        case 3:
            return f.event;
        default:
            return f.date;
    }
}

}  // namespace

bool TextPostings::Covers(Attribute a) {
    return a == Attribute::White || a == Attribute::Black || a == Attribute::Site ||
           a == Attribute::Event || a == Attribute::Date;
}

TextPostings::TextPostings(const PositionIndex& index) {
    const std::size_t texts = index.TextCount();
    for (std::size_t l = 0; l < lists_.size(); ++l) {
        List& list = lists_[l];
        list.starts.assign(texts + 1, 0);
        for (std::size_t g = 0; g < index.GameCount(); ++g) {
            const std::uint32_t id = TextOf(index.Facts(g), l);
            if (id != NoText) ++list.starts[id + 1];
        }
        // Counts 2, 0, 3 for ids 0 to 2 become starts 0, 2, 2, 5, so id 1 gets an empty slice.
        for (std::size_t t = 0; t < texts; ++t) list.starts[t + 1] += list.starts[t];
        list.games.resize(list.starts[texts]);
        std::vector<std::uint32_t> next(list.starts.begin(), list.starts.end() - 1);
        // Walking the games in ascending order keeps each slice ascending.
        for (std::size_t g = 0; g < index.GameCount(); ++g) {
            const std::uint32_t id = TextOf(index.Facts(g), l);
            if (id != NoText) list.games[next[id]++] = static_cast<std::uint32_t>(g);
        }
    }
}

std::span<const std::uint32_t> TextPostings::Games(Attribute attribute, std::uint32_t id) const {
    if (!Covers(attribute)) return {};
    const List& list = lists_[static_cast<std::size_t>(attribute)];
    if (id + 1 >= list.starts.size()) return {};
    return std::span<const std::uint32_t>(list.games)
        .subspan(list.starts[id], list.starts[id + 1] - list.starts[id]);
}

}  // namespace velmora::server
