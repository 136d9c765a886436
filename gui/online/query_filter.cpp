/*
 * Turns search criteria and a board into one filter string. BuildQueryFilter gathers parenthesised
 * terms from the helpers and joins them; the year, rating and result helpers return an empty
 * string when their criterion is unset, and such terms are dropped. Names and the position text
 * pass through EscapeFilterValue before they are placed in a term, so that a bracket or star in
 * them stays part of the value. The functions share no state.
 */
#include "online/query_filter.h"

#include <initializer_list>
#include <vector>

#include "chess/text_encoding.h"
#include "chess/text_narrowing.h"
#include "online/position_code.h"

namespace velmora::online {

namespace {

using database::SearchFilter;

std::u16string Number(int value) {
    return chess::WidenText(std::to_string(value));
}

// Joins the pieces by appending (operator+ on a literal and a temporary
// trips a false overlap warning of GCC 12).
std::u16string Join(std::initializer_list<std::u16string_view> pieces) {
    // The pieces may view temporaries, such as the result of Number. These live until the calling
    // expression ends, so the text is copied here and no view is kept.
    std::u16string text;
    for (const std::u16string_view piece : pieces) text += piece;
    return text;
}

// The value of a name term: escaped, blanks turned into wildcards.
std::u16string NameValue(const std::string& name) {
    // Escaping comes first: a star put in for a blank beforehand would itself be escaped to "\2a".
    // "Smith, J" becomes "Smith,*J".
    std::u16string value = EscapeFilterValue(chess::DecodeText(name));
    for (char16_t& c : value)
        if (c == u' ') c = u'*';
    return value;
}

// The closing star makes a name match by its beginning: "Smith" for White gives "(white=Smith*)".
// With eitherColour the attribute is ignored and both colours are tried.
std::u16string NameTerm(std::u16string_view attribute, const std::string& name, bool eitherColour) {
    const std::u16string value = NameValue(name);
    if (eitherColour) return Join({u"(|(white=", value, u"*)(black=", value, u"*))"});
    return Join({u"(", attribute, u"=", value, u"*)"});
}

// A bound of -1 is open. The upper bound is written as the following year, so 1990 to 1999 gives
// "(&(date>=1990)(date<=2000))", while equal years give a prefix match such as "(date=1990.*)".
std::u16string YearTerm(const SearchFilter& f) {
    if (f.yearFrom == -1 && f.yearTo == -1) return {};
    if (f.yearTo == -1) return Join({u"(date>=", Number(f.yearFrom), u")"});
    if (f.yearFrom == -1) return Join({u"(date<=", Number(f.yearTo + 1), u")"});
    if (f.yearFrom == f.yearTo) return Join({u"(date=", Number(f.yearFrom), u".*)"});
    return Join({u"(&(date>=", Number(f.yearFrom), u")(date<=", Number(f.yearTo + 1), u"))"});
}

// `side` is "(elow...)" and "(elob...)" combined as eloApplies says.
std::u16string BySide(std::int32_t applies, const std::u16string& white,
                      const std::u16string& black) {
    switch (applies) {
        case database::EloWhite:
            return white;
        case database::EloBlack:
            return black;
        case database::EloEitherSide:
            return Join({u"(|", white, black, u")"});
        default:
            // Any other value of applies requires both players to meet the condition.
            return Join({u"(&", white, black, u")"});
    }
}

std::u16string EloTerm(const SearchFilter& f) {
    const int lo = f.eloFrom, hi = f.eloTo;
    if (lo == -1 && hi == -1) return {};
    const auto compare = [](std::u16string_view attribute, std::u16string_view op, int value) {
        return Join({u"(", attribute, op, Number(value), u")"});
    };
    if (hi == -1)
        return BySide(f.eloApplies, compare(u"elow", u">=", lo), compare(u"elob", u">=", lo));
    if (lo == -1)
        return BySide(f.eloApplies, compare(u"elow", u"<=", hi), compare(u"elob", u"<=", hi));
    if (lo == hi)
        return BySide(f.eloApplies, compare(u"elow", u"=", lo), compare(u"elob", u"=", lo));
    // The bounds are paired per colour before BySide combines the colours, so one player must meet
    // both. Otherwise a lower bound met by White and an upper bound met by Black could pass
    // together.
    return BySide(f.eloApplies,
                  Join({u"(&", compare(u"elow", u">=", lo), compare(u"elow", u"<=", hi), u")"}),
                  Join({u"(&", compare(u"elob", u">=", lo), compare(u"elob", u"<=", hi), u")"}));
}

std::u16string ResultTerm(const SearchFilter& f) {
    std::vector<std::u16string> parts;
    if (f.whiteWins) parts.push_back(u"(result=1-0)");
    if (f.draw) parts.push_back(u"(result=1/2-1/2)");
    if (f.blackWins) parts.push_back(u"(result=0-1)");
    // With no result selected there is no condition, rather than an empty "(|)".
    if (parts.empty()) return {};
    if (parts.size() == 1) return parts[0];
    std::u16string term = u"(|";
    for (const auto& part : parts) term += part;
    return term + u")";
}

}  // namespace

// Works in a single pass over the input, so the backslashes it writes are not escaped again: "a(b"
// becomes "a\28b".
std::u16string EscapeFilterValue(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (const char16_t c : value) {
        switch (c) {
            case u'*':
                out += u"\\2a";
                break;
            case u'(':
                out += u"\\28";
                break;
            case u')':
                out += u"\\29";
                break;
            case u'\\':
                out += u"\\5c";
                break;
            case u'\0':
                out += u"\\00";
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

std::u16string BuildQueryFilter(const SearchFilter& f, const chess::GuiPosition& board) {
    std::vector<std::u16string> terms;
    const bool either = f.ignoreColors != 0;
    if (!f.white.empty()) terms.push_back(NameTerm(u"white", f.white, either));
    if (!f.black.empty()) terms.push_back(NameTerm(u"black", f.black, either));
    if (!f.event.empty()) terms.push_back(NameTerm(u"site", f.event, false));
    for (std::u16string term : {YearTerm(f), EloTerm(f), ResultTerm(f)})
        if (!term.empty()) terms.push_back(std::move(term));
    if (f.currentPosition) {
        // The position text uses the characters '?' to '~', which include the backslash (group
        // value 29, 29 + 63 = 92). Without escaping it would be read as the start of an escape
        // sequence.
        if (const auto text = PositionText(board, PositionForm::Short))
            terms.push_back(Join({u"(ps=", EscapeFilterValue(*text), u")"}));
    }
    if (terms.empty()) return {};
    // A single term already has its own parentheses and needs no "(&...)" around it.
    if (terms.size() == 1) return terms[0];
    std::u16string filter = u"(&";
    for (const auto& term : terms) filter += term;
    return filter + u")";
}

}  // namespace velmora::online
