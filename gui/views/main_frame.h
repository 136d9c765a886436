// The program's only top-level window: the menus, the tool bar and every
// command, and the one path every move takes into the game (the user's, the
// engine's and the replayed ones), with its sounds, arrows, the coach and
// the engine's next task.
//
// Messages. What a command or the engine posts is queued and handled on the
// GUI thread in order, never inside another handler: while a handler waits
// (a short painted wait) or shows a modal dialog, posted messages stay queued
// and run once it has returned. An engine move is played only when it belongs
// to the engine's current request.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "app/desktop_texts.h"
#include "views/command_sink.h"
#include "views/frame_context.h"
#include "views/main_view.h"
#include "views/move_path.h"

class QAction;
class QMenu;
class QToolBar;

namespace velmora::views {

class CMainFrame : public QMainWindow,
                   public MovePath,
                   public CommandSink,
                   public game::AddMoveDialog,
                   public game::GameEngineNotifications,
                   public game::GameViewNotifications,
                   public game::GameMessages {
    Q_OBJECT

  public:
    // The colour of the arrow that marks the computer's move.
    static inline const QColor kComputerMoveArrow{255, 255, 0};
    static inline const QColor kHintArrow{0, 255, 0};
    static inline const QColor kThreatArrow{255, 0, 0};
    // The engine searches this long for a hint or a threat.
    static constexpr int kSuggestionSearchMs = 1500;

    explicit CMainFrame(FrameContext& context);
    ~CMainFrame() override;

    // MovePath: a move the user entered, a move replayed from the tree.
    void SendUserMove(const chess::GuiMove& move) override;
    void SendReplay(game::MoveNode& node) override;
    // CommandSink: queues a command.
    void PostCommand(int id) override;
    // Any thread (the engine's worker): the engine's move for a request.
    void PostEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber);

    // GUI thread: the engine moves posted since the last call join the queue.
    Q_INVOKABLE void TakeEngineMoves();

    // A command from a menu, a tool button or a shortcut, handled now (or
    // queued when a handler is running).
    void OnCommand(int id);

    // Opens a ".pgn" (or its ".pgi") as the current database and lists its
    // games, as a path on the command line does. False when it cannot.
    bool OpenDatabaseAndList(const std::string& path);
    // The start-up's last step for the window: shown, laid out, painted.
    void ShowAndLayout();

    CMainView* MainView() const { return mainView_; }
    QAction* Action(int id) const;
    QMenu* Menu(int index) const;
    QToolBar* ToolBar() const { return toolBar_; }
    bool ReplayRunning() const { return replayRunning_; }
    // Sets every command's enabled and checked state and its text where it
    // changes; run after each command and move, and on a short timer.
    void UpdateCommandStates();

    // Back commands that still delete the move they take back (the coach).
    int UndoCounter = 0;

    // GameEngineNotifications, GameViewNotifications, GameMessages,
    // AddMoveDialog: what the game record asks of the windows.
    void StopEngine() override;
    void NewGameStarting() override;
    void RepaintMainWindow() override;
    void RepaintNotation() override;
    void ShowMessage(std::string_view key) override;
    void ShowLostOnTime(chess::Colour loser) override;
    game::AddMoveAnswer Ask(const game::MoveNode& current) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Counts a running handler; posted messages wait while it is above 0.
    class BusyScope {
      public:
        explicit BusyScope(CMainFrame& frame) : frame_(frame) { ++frame_.busy_; }
        ~BusyScope();

      private:
        CMainFrame& frame_;
    };
    // The waits and the other desktop services, as the views get them: a
    // wait counts as a running handler.
    class GuardedPlatform : public FramePlatform {
      public:
        GuardedPlatform(CMainFrame& frame, FramePlatform& platform)
            : frame_(frame), platform_(platform) {}
        void Wait(int ms) override;
        void Beep() override { platform_.Beep(); }
        void PlaySound(const std::string& name) override { platform_.PlaySound(name); }
        bool OpenHelp(const std::filesystem::path& page, const std::string& anchor) override {
            return platform_.OpenHelp(page, anchor);
        }
        std::string OnlineHost() const override { return platform_.OnlineHost(); }
        void SetOnlineHost(const std::string& authority) override {
            platform_.SetOnlineHost(authority);
        }

      private:
        CMainFrame& frame_;
        FramePlatform& platform_;
    };

    // A real move of a piece (not a pass, not the empty move).
    static bool IsValidMove(const chess::GuiMove& move);

    void BuildMenus();
    void BuildToolBar();
    QAction* AddAction(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut = {});
    QString CatalogText(app::MessageKey key) const;
    QString DesktopText(app::DesktopText text) const;

    void Post(std::function<void()> message);
    void ScheduleDrain();
    void Drain();
    void DispatchCommand(int id);

    // The move message, in its eleven steps.
    void PlayMoveMessage(const chess::GuiMove& move, MoveSource source, game::MoveNode* node);
    void OnEngineMove(const chess::GuiMove& move, std::uint32_t requestNumber);
    void PlayMoveSound(const chess::GuiMove& move);
    bool TacticsAllows(const chess::GuiMove& move) const;
    bool TraineeToMove() const;

    // The commands.
    void NewGame();
    void LoadGame();
    void LoadNextGame();
    void GameDetails(bool saveMode);
    void TacticsTraining();
    void SetupPosition();
    void SearchOnline();
    void GotoStart();
    void GotoEnd();
    void ReplayGame();
    void ReplayStep();
    void StopReplay();
    void Options();
    void Hint();
    void ShowThreat();
    void Help();
    void About();
    void Back();
    void Forward();
    void ComputerMove();
    void ToggleAnalysis();
    void SwitchLayout();
    void FlipBoard();
    void CopyPosition();
    void CopyGame();
    void Paste();

    // A hint or a threat: the move shown on the board, then its arrow.
    void ShowSuggestedMove(const chess::GuiMove& move, QColor colour);

    void Refresh(bool board);
    void RestartAnalysisInAnalyse();
    void Wait(int ms);
    void Beep();

    FrameContext& context_;
    GuardedPlatform platform_;
    FrameContext viewContext_;
    CMainView* mainView_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> menus_;
    QTimer replayTimer_;
    QTimer updateTimer_;
    bool replayRunning_ = false;
    bool analysisFromHumanHuman_ = false;
    int busy_ = 0;
    bool drainScheduled_ = false;
    bool closed_ = false;
    std::deque<std::function<void()>> pending_;

    struct PostedEngineMove {
        chess::GuiMove move;
        std::uint32_t requestNumber = 0;
    };
    std::mutex engineMovesMutex_;
    std::vector<PostedEngineMove> engineMoves_;
};

}  // namespace velmora::views
