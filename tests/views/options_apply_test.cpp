// The Options command's apply step in the main frame: what Cancel and an
// untouched OK leave, and the order in which a changed sheet reaches the
// settings, the main board, the engine and the online address.
#include <gtest/gtest.h>

#include <algorithm>

#include "views/frame_fixture.h"

namespace velmora::views::testing {
namespace {

// The tests replace the Options sheet with a function that the frame calls when the command is
// triggered. AnswerOk installs one that notes what the frame passed in, builds an accepted answer
// and lets the test alter it. The effects are then read from the shared config, game and platform
// objects, from the engine's list of calls and from a pixel of the board. The call list is cleared
// before each Trigger whose engine calls are checked, so that positions in it count from the
// command itself.
class OptionsApply : public FrameFixture {
  protected:
    // The sheet answers OK with `settings` changed as `edit` says.
    void AnswerOk(const std::function<void(dialogs::OptionsResult&)>& edit) {
        dialogs.options = [this, edit](const dialogs::OptionsRequest& request) {
            // Stored before edit runs, because the edits below start from *seenRequest, which is
            // empty until the sheet has been opened.
            seenRequest.emplace(request.config);
            seenHost = request.onlineHost;
            seenAffordable = request.affordableHashKB;
            dialogs::OptionsResult result;
            result.accepted = true;
            result.startPage = 2;
            // Carries the current mode over, so that an edit which leaves it alone asks for no
            // change of mode.
            result.playMode = request.playMode;
            edit(result);
            return result;
        };
    }
    // Gives the place of the first matching call, or -1 if there is none. As -1 is below every
    // real index, a "less than" check alone would also pass for a call that was never made.
    int IndexOf(const std::string& call) const {
        const auto& calls = engine.calls;
        const auto found = std::find(calls.begin(), calls.end(), call);
        return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
    }
    QColor BoardColour(chess::Square square) const {
        // Samples the centre of the square, so it gives the square's own colour only where no
        // piece stands.
        return Board()->grab().toImage().pixelColor(Board()->SquareRect(square).center());
    }

    std::optional<app::AppConfig> seenRequest;
    std::string seenHost;
    std::int32_t seenAffordable = 0;
};

TEST_F(OptionsApply, CancelKeepsEverythingAndAnUntouchedOkOnlyThePage) {
    engine.calls.clear();
    // The serialized text stands for all stored settings at once, so a change to any of them shows
    // up as a difference.
    const std::string before = config.Serialize();
    dialogs.options = [](const dialogs::OptionsRequest&) {
        dialogs::OptionsResult result;
        result.startPage = 4;  // a cancelled sheet's page is not kept
        return result;
    };
    Trigger(ID_EDIT_OPTIONS);
    EXPECT_EQ(config.Serialize(), before);

    AnswerOk([](dialogs::OptionsResult&) {});
    Trigger(ID_EDIT_OPTIONS);
    EXPECT_EQ(config.optionsStartPage, 2);
    // Puts the page back to 0 so that the comparison covers everything else the text holds.
    config.optionsStartPage = 0;
    EXPECT_EQ(config.Serialize(), before);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(seenHost, platform.onlineHost);
    EXPECT_EQ(seenAffordable, engine.affordableHashKB);
}

TEST_F(OptionsApply, AChangedSheetStopsTheEngineStoresAllAndSendsTheParametersLast) {
    const QColor oldLight = BoardColour(chess::MakeSquare(4, 3));  // e4, empty
    engine.calls.clear();
    enginecontrol::CLevel blitz;
    blitz.SetBlitz(15, 5);
    AnswerOk([&](dialogs::OptionsResult& result) {
        app::AppConfig chosen = *seenRequest;
        // Inverting the current value guarantees a real change whatever the fixture starts with.
        chosen.permanentBrain = !chosen.permanentBrain;
        chosen.learning = !chosen.learning;
        chosen.openingBook = 4;
        // The engine is told the size in KB: 16 * 1024 = 16384, the number in the call name
        // expected below.
        chosen.maxHashMB = 16;
        chosen.newMoveMode = 3;
        chosen.boardTheme.SetIndex(6);  // red
        result.changed = true;
        result.settings = chosen;
        result.level = blitz;
        result.onlineHost = "chess.example.org:8620";
    });
    // A copy, since the command changes config in place and the inverted flags are compared with
    // their old values.
    const app::AppConfig before = config;
    Trigger(ID_EDIT_OPTIONS);

    EXPECT_EQ(IndexOf("Stop"), 0);
    EXPECT_LT(IndexOf("SetMaximumHash16384"), IndexOf("SendParameters"));
    EXPECT_LT(IndexOf("SetLevel"), IndexOf("SendParameters"));
    // Rules out -1, with which the order check above would pass even without a resize.
    EXPECT_GE(IndexOf("SetMaximumHash16384"), 0);
    EXPECT_EQ(engine.level, blitz);
    EXPECT_EQ(config.permanentBrain, !before.permanentBrain);
    EXPECT_EQ(config.learning, !before.learning);
    EXPECT_EQ(config.openingBook, 4);
    EXPECT_EQ(config.maxHashMB, 16);
    EXPECT_EQ(game.newMoveMode, 3);
    EXPECT_EQ(platform.onlineHost, "chess.example.org:8620");
    EXPECT_TRUE(dialogs.messages.empty());
    // The main board shows the red board at once.
    const QColor light = BoardColour(chess::MakeSquare(4, 3));
    EXPECT_NE(light, oldLight);
    EXPECT_EQ(light, ColorOf(app::kBoardThemes[6].light));
}

TEST_F(OptionsApply, OneTapWithLegalMovesIsStoredWithAWarningAndAnalyseRestartsTheAnalysis) {
    engine.calls.clear();
    AnswerOk([&](dialogs::OptionsResult& result) {
        app::AppConfig chosen = *seenRequest;
        chosen.oneTapInput = true;
        chosen.showLegalMoves = true;
        result.changed = true;
        result.settings = chosen;
        // Overrides the mode AnswerOk filled in, which works because edit runs last.
        result.playMode = game::Analyse;
    });
    Trigger(ID_EDIT_OPTIONS);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], catalog.Text(app::MessageKey::NoOneTapInputAndShowLegalMoves));
    EXPECT_TRUE(config.oneTapInput);
    EXPECT_TRUE(config.showLegalMoves);
    EXPECT_EQ(game.playMode, game::Analyse);
    // The hash cap did not change: no resize; the analysis starts last.
    EXPECT_EQ(IndexOf("SetMaximumHash" + std::to_string(config.maxHashMB * 1024)), -1);
    // The edit set no level, so none may be sent.
    EXPECT_EQ(IndexOf("SetLevel"), -1);
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.back(), "Request" + std::to_string(kEngineAnalysing));
}

}  // namespace
}  // namespace velmora::views::testing
