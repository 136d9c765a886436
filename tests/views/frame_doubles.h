// Doubles for the main frame's tests: an engine that records what it is
// asked, dialogs whose answers a test scripts, and desktop services that
// record sounds and beeps and wait no time.
#pragma once

#include <QCoreApplication>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_service.h"
#include "views/frame_engine.h"
#include "views/frame_platform.h"

namespace velmora::views::testing {

// Stands in for the engine, the desktop and the dialogs, so that a frame can run without a search,
// a modal window or a real delay. The doubles note requests in public lists and counters and
// answer from public fields that a test sets beforehand. Hooks run inside waits and questions,
// where a test can act as the user would in the middle of a command. The engine also numbers its
// requests, and that number decides whether a posted move still counts.
class FakeEngine : public FrameEngine {
  public:
    int State() const override { return state; }
    // No search starts: the type simply becomes the state, so both must use the same values. Type
    // 2 is recorded as Request2, or as Request2t with threat.
    bool Request(int type, bool threat) override {
        calls.push_back("Request" + std::to_string(type) + (threat ? "t" : ""));
        state = type;
        // The new number makes moves posted for earlier requests stale, and clearing answered lets
        // this request have its one move.
        ++request;
        answered = false;
        return true;
    }
    void Stop() override {
        calls.emplace_back("Stop");
        state = kEngineIdle;
    }
    void MoveNow() override { calls.emplace_back("MoveNow"); }
    // The state is tested too because expected keeps its move after pondering ends and could match
    // at the wrong time.
    bool PonderHitTest(const chess::GuiMove& move) const override {
        return state == kEnginePondering && chess::SameMove(move, expected);
    }
    void SetExpectedMove(const chess::GuiMove& move) override { expected = move; }
    // Keeps the request number, so a move from the pondering search is still accepted under the
    // number it began with.
    void PonderHit() override {
        calls.emplace_back("PonderHit");
        state = kEngineThinking;
    }
    // Takes one move per request. With request at 2, a move numbered 1 is refused, the first
    // numbered 2 is taken and leaves the engine idle, and another numbered 2 is refused.
    bool AcceptEngineMove(std::uint32_t number) override {
        if (number != request || answered) return false;
        answered = true;
        state = kEngineIdle;
        return true;
    }
    void ClearResults() override {}
    // The snapshot has a state of its own that no method here updates; a test that needs both to
    // agree sets both.
    EngineSnapshot Snapshot() const override { return snapshot; }
    std::int32_t HashKB() const override { return 12288; }
    void SendParameters() override { calls.emplace_back("SendParameters"); }
    void SetMaximumHash(std::int32_t kb) override {
        calls.push_back("SetMaximumHash" + std::to_string(kb));
    }
    int LevelType() const override { return levelType; }
    std::int32_t AffordableHashKB() const override { return affordableHashKB; }
    const enginecontrol::CLevel& Level() const override { return level; }
    // Leaves levelType alone: LevelType answers from that separate field, whatever level is
    // chosen.
    void SetLevel(const enginecontrol::CLevel& chosen) override {
        calls.emplace_back("SetLevel");
        level = chosen;
    }

    // Compares whole strings, so counting Request2 leaves out Request2t.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    int state = kEngineIdle;
    std::uint32_t request = 1;
    bool answered = false;
    int levelType = 2;
    std::int32_t affordableHashKB = 16384;
    enginecontrol::CLevel level;
    chess::GuiMove expected;
    EngineSnapshot snapshot;
    std::vector<std::string> calls;
};

class RecordingPlatform : public FramePlatform {
  public:
    // Records the time first, so a wait begun by an event or by the hook comes later in the list.
    void Wait(int ms) override {
        waits.push_back(ms);
        // A wait keeps the windows painted: posted calls arrive meanwhile.
        QCoreApplication::processEvents();
        // Runs after the posted calls, so the hook sees their effects.
        if (whileWaiting) whileWaiting(ms);
    }
    void Beep() override { ++beeps; }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    // Keeps the page's file name without its folder, so tests need not know the path; an empty
    // anchor leaves a trailing #.
    bool OpenHelp(const std::filesystem::path& page, const std::string& anchor) override {
        helpPages.push_back(page.filename().string() + "#" + anchor);
        return true;
    }
    std::string OnlineHost() const override { return onlineHost; }
    void SetOnlineHost(const std::string& authority) override { onlineHost = authority; }

    std::vector<int> waits;
    // What the user does while a wait runs.
    std::function<void(int ms)> whileWaiting;
    int beeps = 0;
    std::vector<std::string> sounds;
    std::vector<std::string> helpPages;
    std::string onlineHost = "127.0.0.1:8620";
};

// Messages, questions, unavailable commands and About go to lists of their own, not to calls, so
// Count does not see them.
class ScriptedDialogs : public dialogs::DialogService {
  public:
    dialogs::SelectGameResult SelectGame(const dialogs::SelectGameRequest& request) override {
        calls.emplace_back("SelectGame");
        dialogs::SelectGameResult result = selectGame;
        // An answer that is not accepted hands back the request's own flags and column widths, so
        // a caller that stores them loses nothing to the defaults in selectGame.
        if (!result.accepted) {
            result.flags = request.flags;
            result.columnWidths = request.columnWidths;
        }
        return result;
    }
    dialogs::SearchGamesResult SearchGames(const dialogs::SearchGamesRequest& r) override {
        calls.emplace_back("SearchGames");
        return {false, false, r.filter};
    }
    dialogs::GameDetailsResult GameDetails(const dialogs::GameDetailsRequest& request) override {
        calls.emplace_back(request.saveMode ? "GameDetailsSave" : "GameDetails");
        dialogs::GameDetailsResult result = gameDetails;
        // As in SelectGame, the caller's header replaces the scripted one unless the answer is
        // accepted.
        if (!result.accepted) result.header = request.header;
        return result;
    }
    dialogs::OptionsResult Options(const dialogs::OptionsRequest& request) override {
        calls.emplace_back("Options");
        return options ? options(request) : dialogs::OptionsResult{};
    }
    std::optional<chess::GuiPosition> SetupPosition(const chess::GuiPosition&) override {
        calls.emplace_back("SetupPosition");
        return setupPosition;
    }
    chess::PieceCode Promotion(bool white, const chess::GuiPosition&) override {
        calls.emplace_back("Promotion");
        // The scripted piece has no colour and Black's bit is added here. Zero must stay zero:
        // with the bit it would no longer read as no piece.
        return promotion == 0 ? 0 : (promotion | (white ? 0 : chess::BlackBit));
    }
    game::AddMoveAnswer AddMove(const game::MoveNode&) override {
        calls.emplace_back("AddMove");
        return addMove;
    }
    int SelectLine(const game::MoveNode&, const chess::GuiPosition&) override {
        calls.emplace_back("SelectLine");
        return selectLine;
    }
    bool EditComment(game::GameTree&, game::MoveNode&) override {
        calls.emplace_back("EditComment");
        return false;
    }
    void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }
    bool AskYesNo(std::u16string_view text, std::u16string_view) override {
        questions.emplace_back(text);
        // The user takes a moment to answer: the event loop runs meanwhile.
        if (whileAsking) whileAsking();
        // Read after the hook, which may therefore still push an answer; a question raised inside
        // the hook takes the front one first. With none left the reply is no, and the checks keep
        // front and pop_front off an empty deque.
        const bool yes = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    void NotAvailable(std::u16string_view command) override { notAvailable.emplace_back(command); }
    std::optional<std::string> OpenDatabaseFile(std::u16string_view) override {
        calls.emplace_back("OpenDatabaseFile");
        return openFile;
    }
    // Gives no file and, unlike OpenDatabaseFile, leaves no entry in calls.
    std::optional<std::string> SaveDatabaseFile(std::u16string_view) override {
        return std::nullopt;
    }
    void About(const dialogs::AboutInfo& info) override { about.push_back(info); }
    int ChooseLanguage(const app::LanguageChoice& choice) override { return choice.preselected; }

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    dialogs::SelectGameResult selectGame;
    // What the options answer; unset, they are cancelled.
    std::function<dialogs::OptionsResult(const dialogs::OptionsRequest&)> options;
    dialogs::GameDetailsResult gameDetails;
    std::optional<chess::GuiPosition> setupPosition;
    chess::PieceCode promotion = chess::Queen;
    game::AddMoveAnswer addMove{game::AddMoveNewLine, -1};
    int selectLine = -1;
    std::optional<std::string> openFile;
    // Used up from the front, one for each question: true, false answers yes, then no, and no from
    // then on.
    std::deque<bool> answers;
    std::function<void()> whileAsking;
    std::vector<std::string> calls;
    // Holds copies, because the text behind a string view need not outlive the call.
    std::vector<std::u16string> messages;
    std::vector<std::u16string> questions;
    std::vector<std::u16string> notAvailable;
    std::vector<dialogs::AboutInfo> about;
};

}  // namespace velmora::views::testing
