// The online commands of velmora-pgn: the game search and the opening tree
// of the online service, through the program's own request code.
#pragma once

#include <string>

#include "commands.h"
#include "online/request_ui.h"

namespace velmora::pgntool {

int RunOnlineSearch(const Arguments& args);
int RunOnlineTree(const Arguments& args);

inline constexpr const char* OnlineSearchSynopsis =
    "HOST[:PORT] OUT.pgn [--white NAME] [--black NAME] [--ignore-colors] [--site NAME] "
    "[--year-from Y] [--year-to Y] [--elo-from E] [--elo-to E] "
    "[--elo-applies both|white|black|either] [--result 1-0,1/2,0-1] [--fen FEN]";

// Exit status of the online commands beyond ExitOk: no games or no moves
// found (1), no answer or a usage error (2).
inline constexpr int ExitNothingFound = 1;
inline constexpr int ExitFailed = 2;

// A request's progress on standard error (only on a terminal), Ctrl+C as
// Cancel, the messages on standard error in English.
class TerminalRequestUi : public online::RequestUi {
  public:
    explicit TerminalRequestUi(std::string command) : command_(std::move(command)) {}
    void RequestStarted() override;
    bool RequestRunning(std::uint64_t received) override;
    void RequestEnded() override;
    void ShowMessage(app::MessageKey key) override;
    void ShowText(std::u16string_view text) override;

  private:
    std::string command_;
    bool terminal_ = false;
    std::uint64_t shownKb_ = ~0ull;
};

}  // namespace velmora::pgntool
