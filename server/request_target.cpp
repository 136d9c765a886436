/*
 * Turns a request target into a search, a tree request or a refusal with its HTTP status.
 * ParseRequestTarget splits at the first "?" and chooses a parser by the exact path. That parser
 * takes its fixed word off the front, checks the rest and returns at the first failure. Nothing is
 * kept between calls, and the results own their strings, so they may outlive the target.
 */
#include "request_target.h"

#include "chess/text_encoding.h"
#include "online/check_code.h"
#include "online/online_protocol.h"
#include "online/percent_encoding.h"
#include "online/position_code.h"

namespace velmora::server {

namespace {

namespace protocol = online::protocol;

BadRequest Bad(std::string reason) {
    return BadRequest{400, std::move(reason)};
}

// The query after its fixed word and the second "?" (or "%3F").
bool TakeWord(std::string_view& query, std::string_view wordWithMark) {
    // The last character is cut off unseen, so the constant passed in must end in its "?". The
    // query moves on only when true is returned.
    const std::string_view word = wordWithMark.substr(0, wordWithMark.size() - 1);
    if (!query.starts_with(word)) return false;
    std::string_view rest = query.substr(word.size());
    if (rest.starts_with("?")) {
        query = rest.substr(1);
        return true;
    }
    if (rest.starts_with("%3F") || rest.starts_with("%3f")) {
        query = rest.substr(3);
        return true;
    }
    return false;
}

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

Request ParseSearch(std::string_view query) {
    if (!TakeWord(query, protocol::SearchQueryPrefix)) return Bad("not a game search");
    // Checking the length first keeps code and suffix from overlapping, so the subtraction below
    // cannot wrap. An empty filter passes.
    if (query.size() < static_cast<std::size_t>(protocol::CheckCodeLength) +
                           protocol::SearchQuerySuffix.size() ||
        !query.ends_with(protocol::SearchQuerySuffix))
        return Bad("the search does not end with @@@");
    const std::string_view code = query.substr(0, protocol::CheckCodeLength);
    for (const char c : code)
        if (!IsLowerLetter(c)) return Bad("no check code");
    const std::string_view encoded =
        query.substr(code.size(), query.size() - code.size() - protocol::SearchQuerySuffix.size());
    const auto bytes = online::PercentDecode(encoded);
    if (!bytes) return Bad("bad percent-encoding");
    const std::u16string text = chess::DecodeText(*bytes);
    // The code is compared with one computed from the decoded text, so the same text passes in
    // either encoding.
    if (online::RequestCheckCode(text) != code) return Bad("wrong check code");
    return SearchRequest{chess::EncodeUtf8(text)};
}

Request ParseTree(std::string_view query) {
    if (!TakeWord(query, protocol::TreeQueryPrefix)) return Bad("not a tree request");
    // The empty test must come first, as query[0] is read next.
    if (query.empty() || (query[0] != '0' && query[0] != '1'))
        return Bad("no side to move (0 or 1)");
    const auto text = online::PercentDecode(query.substr(1));
    if (!text) return Bad("bad percent-encoding");
    if (text->empty() || text->size() > online::MaxFullTextLength)
        return Bad("a position text has 1 to " + std::to_string(online::MaxFullTextLength) +
                   " characters");
    return TreeRequest{query[0] == '0', *text};
}

}  // namespace

Request ParseRequestTarget(std::string_view target) {
    if (target.size() > MaxTargetLength) return Bad("request too long");
    const std::size_t mark = target.find('?');
    // Without a "?" mark is npos, and substr then gives the whole target.
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    if (path == protocol::SearchPath) return ParseSearch(query);
    if (path == protocol::TreePath) return ParseTree(query);
    return BadRequest{404, "no such request"};
}

}  // namespace velmora::server
