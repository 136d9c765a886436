/*
 * Answers one request from several stores as if they were one. Handle parses the target and passes
 * it on. Search gathers the hits of each store, keeps the newest of all and only then fetches
 * their texts; Tree lets the stores add to one table of counts and writes a record per playable
 * move. A store that fails ends the request with an error, so a partial result is not passed off
 * as a whole one.
 */
#include "service.h"

#include <algorithm>
#include <cmath>

#include "chess/move_text.h"
#include "game_facts.h"
#include "online/online_protocol.h"
#include "online/position_code.h"

namespace velmora::server {

namespace {

namespace protocol = online::protocol;

Reply Error(int status, std::string text) {
    return Reply{status, std::move(text) + "\r\n"};
}

// Rounded to the nearest whole number: 5001 over 2 games gives 2501. Without games it is 0, which
// also avoids the division by zero.
std::int64_t Average(std::int64_t sum, std::int64_t count) {
    return count > 0 ? static_cast<std::int64_t>(std::llround(static_cast<double>(sum) / count))
                     : 0;
}

// The rating at which the results would be expected: the opponents' average
// and 400 points for each win more than losses, per game.
std::int64_t Performance(std::int64_t opponentSum, std::int64_t wins, std::int64_t losses,
                         std::int64_t games) {
    if (games <= 0) return 0;
    // Draws count only through `games`. Two wins and a draw against opponents summing to 7500 give
    // (7500 + 800) / 3, rounded to 2767. One loss to a 300 player would give -100, which becomes
    // 0.
    const double value = (static_cast<double>(opponentSum) + 400.0 * (wins - losses)) / games;
    return std::max<std::int64_t>(0, std::llround(value));
}

// The game's text closed by one empty line.
void AppendGame(std::string& body, std::string_view text) {
    text = AnswerTextOf(text);
    // A text of blanks alone adds nothing, not even the empty line.
    if (text.empty()) return;
    body += text;
    body += "\r\n\r\n";
}

}  // namespace

std::string_view AnswerTextOf(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string TreeRecord(const std::string& san, const std::string& coordinates,
                       const MoveCounts& c) {
    // The order is the record's format. White's performance is reckoned from Black's ratings, and
    // for Black's the wins and losses change places.
    const std::int64_t numbers[] = {
        Performance(c.ratedBlackEloSum, c.ratedWhiteWins, c.ratedBlackWins, c.ratedGames),
        Performance(c.ratedWhiteEloSum, c.ratedBlackWins, c.ratedWhiteWins, c.ratedGames),
        c.whiteWins,
        c.draws,
        c.blackWins,
        Average(c.whiteEloSum, c.whiteEloGames),
        Average(c.blackEloSum, c.blackEloGames),
    };
    std::string record = san;
    record += ' ';
    record += coordinates;
    for (const std::int64_t n : numbers) {
        record += ' ';
        record += std::to_string(n);
    }
    record += "\r\n";
    return record;
}

Service::Service(std::vector<std::unique_ptr<GameStore>> stores, ServiceOptions options)
    : stores_(std::move(stores)), options_(options) {}

Reply Service::Handle(std::string_view target) const {
    const Request request = ParseRequestTarget(target);
    if (const auto* bad = std::get_if<BadRequest>(&request)) return Error(bad->status, bad->reason);
    if (const auto* search = std::get_if<SearchRequest>(&request)) return Search(*search);
    // With the other two alternatives ruled out, this get cannot throw.
    return Tree(std::get<TreeRequest>(request));
}

Reply Service::Search(const SearchRequest& request) const {
    const FilterParse parse = ParseFilter(request.filter, options_.filterLimits);
    if (!parse.Ok()) return Error(400, "bad filter: " + parse.error);
    // Null stands for a request without a filter. The pointer leads into `parse`, which must live
    // as long as the stores use it.
    const FilterNode* filter = parse.filter ? &*parse.filter : nullptr;
    // Set once before the loop, so the time is shared by all stores and not granted to each.
    const Clock::time_point deadline = Clock::now() + options_.requestTime;
    std::vector<GameHit> hits;
    for (std::size_t s = 0; s < stores_.size(); ++s) {
        // The stores share one vector, and the hits from `first` on are taken as this store's.
        // That holds only if FindGames appends and leaves earlier entries alone.
        const std::size_t first = hits.size();
        const StoreStatus status =
            stores_[s]->FindGames(filter, options_.maxResults, deadline, hits);
        if (status == StoreStatus::TimedOut) return Error(503, "the search took too long");
        if (status != StoreStatus::Ok) return Error(500, "a database could not be searched");
        for (std::size_t i = first; i < hits.size(); ++i) hits[i].store = s;
    }
    // Each store is asked for up to maxResults, as the newest games may all lie in one. Two stores
    // with a limit of 1000 can give 2000 hits, of which the newest 1000 are sorted to the front
    // and kept.
    const std::size_t keep = std::min(hits.size(), options_.maxResults);
    std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(keep), hits.end(),
                      NewerThan);
    hits.resize(keep);
    // Each store's texts in one go, then the answer in the hits' order.
    std::vector<std::string> texts(hits.size());
    for (std::size_t s = 0; s < stores_.size(); ++s) {
        std::vector<GameHit> own;
        std::vector<std::size_t> places;
        // places[k] is where own[k] stands among the hits. If these come from stores 0, 1, 0,
        // store 0 gets places 0 and 2, so ownTexts must come back in the order of `own`.
        for (std::size_t i = 0; i < hits.size(); ++i)
            if (hits[i].store == s) own.push_back(hits[i]), places.push_back(i);
        if (own.empty()) continue;
        std::vector<std::string> ownTexts;
        if (!stores_[s]->GameTexts(own, ownTexts))
            return Error(503, "a database changed; the service must index it again");
        for (std::size_t k = 0; k < places.size(); ++k) texts[places[k]] = std::move(ownTexts[k]);
    }
    Reply reply;
    // 2 bytes for the marker's line end and 4 for the two line ends after each game. This only
    // sizes the reservation.
    std::size_t total = protocol::SearchEndMarker.size() + 2;
    for (const std::string& text : texts) total += text.size() + 4;
    reply.body.reserve(std::min(total, options_.maxAnswerBytes + 64));
    for (const std::string& text : texts) {
        // Stops at the first game that does not fit, so what is lost is the oldest end of the
        // list. The end marker is added regardless.
        if (reply.body.size() + text.size() > options_.maxAnswerBytes) break;
        AppendGame(reply.body, text);
    }
    reply.body += protocol::SearchEndMarker;
    reply.body += "\r\n";
    return reply;
}

Reply Service::Tree(const TreeRequest& request) const {
    auto position = online::DecodeFullPositionText(request.positionText, request.whiteToMove);
    if (!position || !position->IsValidSetup() || !position->LastMoveLegal())
        return Error(400, "not a position");
    TreeQuestion question;
    question.position = *position;
    const auto codes = online::BothPositionCodes(*position);
    if (!codes) return Error(400, "not a position");
    // PlacementKey also makes the key a position filter looks for in SqlCondition, so both kinds
    // of request must keep using the same function.
    question.key = PlacementKey(codes->shortForm);
    question.state = PositionState(*position);
    question.check = FullCodeCheck(codes->fullForm);
    const Clock::time_point deadline = Clock::now() + options_.requestTime;
    TreeCounts counts;
    for (const auto& store : stores_) {
        const StoreStatus status = store->CountTree(question, deadline, counts);
        if (status == StoreStatus::TimedOut) return Error(503, "the lookup took too long");
        if (status != StoreStatus::Ok) return Error(500, "a database could not be read");
    }
    struct Line {
        std::string san, coordinates;
        // Points into `counts`, which must not change while the lines are in use.
        const MoveCounts* counts;
    };
    std::vector<Line> lines;
    const chess::Colour side = position->SideToMove();
    for (const auto& [packed, moveCounts] : counts) {
        if (moveCounts.Games() == 0) continue;
        chess::Square from, to;
        chess::PieceCode promotion;
        UnpackMove(packed, side, from, to, promotion);
        chess::GuiMove move;
        // The stored move is tried on the position asked about, which also fills `move` for the
        // notation. One that cannot be played there gets no line.
        if (!position->TryMove(from, to, promotion, move) || !position->LeavesKingSafe(move))
            continue;
        lines.push_back({chess::WriteSan(*position, move, chess::EnglishPieceLetters()),
                         chess::CoordinateText(move), &moveCounts});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        // Equal counts are ordered by SAN, so the answer does not depend on the order of the
        // table.
        if (a.counts->Games() != b.counts->Games()) return a.counts->Games() > b.counts->Games();
        return a.san < b.san;
    });
    Reply reply;
    for (const Line& line : lines)
        reply.body += TreeRecord(line.san, line.coordinates, *line.counts);
    reply.body += protocol::TreeEndMarker;
    reply.body += "\r\n";
    return reply;
}

}  // namespace velmora::server
