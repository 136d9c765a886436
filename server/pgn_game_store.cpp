/*
 * Answers game searches and move counts from a PositionIndex, and reads game texts from the PGN
 * file. FindGames picks hits by the index's facts, GameTexts turns such hits into text by offset
 * and length, and CountTree sums results by move. The offsets fit the file only as it was at
 * construction, so its size and modification time are kept and compared before texts are read. A
 * search that passes its deadline returns TimedOut and adds no results.
 */
#include "pgn_game_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <queue>

#include "database/file_ops.h"
#include "facts_filter.h"

namespace velmora::server {

namespace {

// Items looked at between two readings of the clock; a scan of fewer than 4096 never times out.
constexpr std::size_t DeadlineStride = 4096;

}  // namespace

PgnGameStore::PgnGameStore(std::string pgnPath, std::unique_ptr<PositionIndex> index)
    : path_(std::move(pgnPath)), index_(std::move(index)), postings_(*index_) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (const auto info = database::SystemFileOps().StatOpen(fd_)) {
        size_ = info->size;
        modifiedNs_ = info->modifiedNs;
    }
}

PgnGameStore::~PgnGameStore() {
    if (fd_ >= 0) ::close(fd_);
}

bool PgnGameStore::Unchanged() const {
    const auto info = database::SystemFileOps().StatOpen(fd_);
    return info && info->size == size_ && info->modifiedNs == modifiedNs_;
}

StoreStatus PgnGameStore::FindGames(const FilterNode* filter, std::size_t limit,
                                    Clock::time_point deadline, std::vector<GameHit>& hits) {
    // With a limit of 0 the heap would stay empty, and best.top() on an empty heap is undefined.
    if (limit == 0) return StoreStatus::Ok;
    std::unique_ptr<FactsFilter> compiled;
    if (filter) compiled = std::make_unique<FactsFilter>(*filter, *index_, &postings_);
    // The `limit` newest matches so far, the oldest of them on top.
    std::priority_queue<GameHit, std::vector<GameHit>, decltype(&NewerThan)> best(&NewerThan);
    std::size_t looked = 0;
    const auto consider = [&](std::size_t game) {
        if (compiled && !compiled->Matches(game)) return;
        GameHit hit;
        hit.dateOrder = index_->Facts(game).dateOrder;
        hit.order = game;
        hit.game = game;
        // With limit 2 and date orders 5, 9 and 7, the 7 pushes out the 5.
        if (best.size() < limit) {
            best.push(hit);
        } else if (NewerThan(hit, best.top())) {
            best.pop();
            best.push(hit);
        }
    };
    const std::vector<std::uint32_t>* candidates =
        compiled && compiled->Candidates() ? &*compiled->Candidates() : nullptr;
    // Candidates only shorten the scan: consider still runs Matches on each of them.
    const std::size_t count = candidates ? candidates->size() : index_->GameCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (++looked % DeadlineStride == 0 && Clock::now() > deadline) return StoreStatus::TimedOut;
        consider(candidates ? (*candidates)[i] : i);
    }
    const std::size_t first = hits.size();
    while (!best.empty()) {
        hits.push_back(best.top());
        best.pop();
    }
    // The heap yields its oldest first, here 7 then 9, so the order is turned round. Hits the
    // caller already had in the vector keep their place.
    std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
    return StoreStatus::Ok;
}

bool PgnGameStore::GameTexts(const std::vector<GameHit>& hits, std::vector<std::string>& texts) {
    if (!Unchanged()) return false;
    texts.clear();
    for (const GameHit& hit : hits) {
        if (hit.game >= index_->GameCount()) return false;
        const GameFacts& facts = index_->Facts(hit.game);
        std::string& text = texts.emplace_back(facts.length, '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            // pread takes its own offset and leaves the file position alone, so calls can share
            // fd_. It may return fewer bytes than asked for, hence the loop; 0 means the file
            // ended before the text did.
            const ssize_t n = ::pread(fd_, text.data() + got, text.size() - got,
                                      static_cast<off_t>(facts.offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
    }
    return true;
}

StoreStatus PgnGameStore::CountTree(const TreeQuestion& question, Clock::time_point deadline,
                                    TreeCounts& counts) {
    // A hot position's moves come with their counts already summed, so neither a scan nor the
    // deadline is needed.
    if (index_->IsHot(question.key)) {
        const auto [first, last] = index_->HotMovesOf(question.key, question.state, question.check);
        for (const HotMove* m = first; m != last; ++m) counts[m->move].Add(m->counts);
        return StoreStatus::Ok;
    }
    const auto [begin, end] = index_->EntriesWithKey(question.key);
    // Counted in a table by move first (a position has few), then added.
    std::vector<std::int16_t> slot(NoNextMove + 1, -1);
    // slot gives a move's place in this list, or -1 until it is first seen: if move 12 turns up
    // first and 7 next, slot[12] is 0 and slot[7] is 1.
    std::vector<std::pair<std::uint16_t, MoveCounts>> moves;
    std::size_t looked = 0;
    for (const PositionEntry* e = begin; e != end; ++e) {
        if (++looked % DeadlineStride == 0 && Clock::now() > deadline) return StoreStatus::TimedOut;
        // Entries in this range share only the key; without this test another position's games
        // would be counted too.
        if (e->State() != question.state || e->Check() != question.check) continue;
        const std::uint16_t move = e->Move();
        if (move == NoNextMove) continue;
        if (slot[move] < 0) {
            slot[move] = static_cast<std::int16_t>(moves.size());
            moves.emplace_back(move, MoveCounts());
        }
        moves[static_cast<std::size_t>(slot[move])].second.Count(index_->Facts(e->game));
    }
    for (const auto& [move, c] : moves) counts[move].Add(c);
    return StoreStatus::Ok;
}

}  // namespace velmora::server
