// A dialog service for the database dialogs' tests: the questions, messages
// and file dialogs the dialogs open are recorded and answered from a script,
// and the progress of long work is counted.
#pragma once

#include <QAbstractButton>
#include <QTest>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_service.h"

namespace velmora::dialogs::testing {

// A click on a check box's own text (a stretched row may leave the middle
// of the box outside it).
inline void ClickBox(QAbstractButton& box) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

class ScriptedServices : public DialogService {
  public:
    SelectGameResult SelectGame(const SelectGameRequest&) override { return {}; }
    SearchGamesResult SearchGames(const SearchGamesRequest& request) override {
        searchRequests.push_back(request.filter);
        if (searchAnswer) return {true, false, *searchAnswer};
        return {false, false, request.filter};
    }
    GameDetailsResult GameDetails(const GameDetailsRequest&) override { return {}; }
    OptionsResult Options(const OptionsRequest&) override { return {}; }
    std::optional<chess::GuiPosition> SetupPosition(const chess::GuiPosition&) override {
        return std::nullopt;
    }
    chess::PieceCode Promotion(bool, const chess::GuiPosition&) override { return 0; }
    game::AddMoveAnswer AddMove(const game::MoveNode&) override { return {}; }
    int SelectLine(const game::MoveNode&, const chess::GuiPosition&) override { return -1; }
    bool EditComment(game::GameTree&, game::MoveNode&) override { return false; }
    void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }
    bool AskYesNo(std::u16string_view text, std::u16string_view) override {
        questions.emplace_back(text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    std::optional<std::string> OpenDatabaseFile(std::u16string_view) override { return openFile; }
    std::optional<std::string> SaveDatabaseFile(std::u16string_view) override { return saveFile; }
    void BeginProgress(std::u16string_view label) override { progressLabels.emplace_back(label); }
    bool StepProgress(std::uint64_t, std::uint64_t) override {
        ++steps;
        return !cancelAfterSteps || steps < *cancelAfterSteps;
    }
    void EndProgress() override { ++progressEnded; }
    void About(const AboutInfo&) override {}
    int ChooseLanguage(const app::LanguageChoice&) override { return -1; }

    std::optional<database::SearchFilter> searchAnswer;  // OK with this filter
    std::vector<database::SearchFilter> searchRequests;
    std::deque<bool> answers;
    std::optional<std::string> openFile, saveFile;
    std::optional<int> cancelAfterSteps;
    std::vector<std::u16string> messages, questions, progressLabels;
    int steps = 0;
    int progressEnded = 0;
};

}  // namespace velmora::dialogs::testing
