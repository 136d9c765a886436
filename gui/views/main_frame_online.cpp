// Edit › Search Online and the opening tree: the toolkit-free flows of the
// online client, with the frame's dialogs, progress window and move path.
#include "app/desktop_texts.h"
#include "online/online_search.h"
#include "online/service_host.h"
#include "views/main_frame.h"

namespace velmora::views {

// Adapter through which the toolkit-free search flow reaches the frame: the overrides pass its
// requests to the engine, the dialogs, the text catalogue and the frame's move path. It keeps
// references to the frame and its context, so it must not outlive them; SearchOnline holds one on
// its stack for the length of the call.
class CMainFrame::OnlineCommands : public online::OnlineFrame {
  public:
    explicit OnlineCommands(CMainFrame& frame) : frame_(frame), context_(frame.context_) {}

    void StopEngine() override { context_.engine.Stop(); }

    online::SearchFormChoice RunSearchForm(online::SearchForm& form) override {
        dialogs::SearchGamesRequest request;
        request.filter = form.filter;
        // Without names the request's two lists keep their defaults. With them it borrows pointers
        // into form.names, which has to stay in place until the dialog returns.
        if (form.names) {
            request.players = &form.names->players;
            request.events = &form.names->sites;
        }
        request.eventLabel = context_.catalog.Text(form.thirdNameLabel);
        request.offerCurrentPosition = form.offerCurrentPosition;
        request.offerStatistics = form.offerStatistics;
        request.currentPositionKey = form.currentPositionKey;
        const dialogs::SearchGamesResult result = context_.dialogs.SearchGames(request);
        // A cancelled dialog leaves form.filter as it was, because the result is copied back after
        // this test.
        if (!result.accepted) return online::SearchFormChoice::Cancel;
        form.filter = result.filter;
        return result.statistics ? online::SearchFormChoice::Statistics
                                 : online::SearchFormChoice::Search;
    }

    // repaint() paints before it returns, whereas update() would leave the paint event waiting for
    // the event loop.
    void RepaintNow() override { frame_.repaint(); }

    std::optional<chess::GuiMove> RunTreeStatisticsDialog(online::TreeTable& table) override {
        return context_.dialogs.TreeStatistics(table);
    }

    void PlayUserMove(const chess::GuiMove& move) override {
        frame_.PlayMoveMessage(move, MOVE_USER, nullptr);
    }

    void ShowGameList() override { frame_.LoadGame(); }

    void RequestStarted() override {
        context_.dialogs.BeginProgress(
            app::Text(app::DesktopText::AskingOnlineService, context_.catalog.SelectedMenuBar()));
    }
    bool RequestRunning(std::uint64_t received) override {
        return context_.dialogs.StepProgress(received, 0);
    }
    void RequestEnded() override { context_.dialogs.EndProgress(); }

    void ShowMessage(app::MessageKey key) override {
        context_.dialogs.ShowMessage(context_.catalog.Text(key));
    }
    void ShowText(std::u16string_view text) override { context_.dialogs.ShowMessage(text); }

  private:
    CMainFrame& frame_;
    FrameContext& context_;
};

namespace {

online::OnlineSettings SettingsOf(const FrameContext& context, const std::string& host) {
    online::OnlineSettings settings;
    // A host that ParseServiceHost does not accept yields no value, and the default host takes its
    // place.
    settings.host = online::ParseServiceHost(host).value_or(online::DefaultServiceHost());
    settings.dataDirectory = context.dataDirectory;
    return settings;
}

}  // namespace

void CMainFrame::SearchOnline() {
    OnlineCommands commands(*this);
    online::SearchOnline(commands, SettingsOf(context_, platform_.OnlineHost()), context_.database,
                         context_.game);
    // Runs after the flow returns whatever its outcome, cancelled or not, as no result is examined
    // here.
    Refresh(true);
}

game::LoadOptions CMainFrame::LoadOptionsFor(const database::GameDatabase& db) const {
    return online::OnlineLoadOptions(db, SettingsOf(context_, std::string()));
}

}  // namespace velmora::views
