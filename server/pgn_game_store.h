// The games of one PGN file, served through its position index. The file is
// only ever read; a game's text is read from it by the offset the index
// holds, and only while the file is still the one that was indexed.
#pragma once

#include <memory>
#include <string>

#include "game_store.h"
#include "position_index.h"
#include "text_postings.h"

namespace velmora::server {

class PgnGameStore : public GameStore {
  public:
    // Takes the index of the file at `pgnPath`; false from IsOpen() when the
    // file cannot be opened for reading.
    PgnGameStore(std::string pgnPath, std::unique_ptr<PositionIndex> index);
    ~PgnGameStore() override;
    PgnGameStore(const PgnGameStore&) = delete;
    PgnGameStore& operator=(const PgnGameStore&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const PositionIndex& Index() const { return *index_; }
    const std::string& Path() const { return path_; }

    StoreStatus FindGames(const FilterNode* filter, std::size_t limit, Clock::time_point deadline,
                          std::vector<GameHit>& hits) override;
    bool GameTexts(const std::vector<GameHit>& hits, std::vector<std::string>& texts) override;
    StoreStatus CountTree(const TreeQuestion& question, Clock::time_point deadline,
                          TreeCounts& counts) override;

  private:
    // The file is still the one the index was made of.
    bool Unchanged() const;

    std::string path_;
    std::unique_ptr<PositionIndex> index_;
    TextPostings postings_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
};

}  // namespace velmora::server
