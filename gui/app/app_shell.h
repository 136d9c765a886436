// What the start-up and close sequences of CChessApp ask of the rest of the
// program: the network library, the desktop, the windows, the engine and its
// clock. The program implements it with Qt and the engine controller; tests
// give a double that records the order of the calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/language_files.h"
#include "chess/chess_types.h"

namespace velmora::app {

class AppShell {
  public:
    virtual ~AppShell() = default;

    // The online services' network library; false when it cannot start.
    virtual bool InitNetwork() = 0;
    // The desktop learns that the program opens ".pgn" and ".pgi" files.
    virtual void RegisterFileTypes() = 0;
    // The first start's language dialog, modal; the chosen entry's index in
    // choice.languages, or -1 when the user chose none.
    virtual int ChooseLanguage(const LanguageChoice& choice) = 0;
    // A message box with only the program's name as its title.
    virtual void ShowMessage(std::u16string_view text) = 0;

    // Builds the main frame with its views and menus from the loaded
    // catalogue and settings; false when it cannot be made.
    virtual bool CreateMainFrame() = 0;
    // Queues the Load Game command for the frame, to run once the window
    // is up.
    virtual void PostLoadGame() = 0;
    // Shows the main window, applies the saved layout and paints it.
    virtual void ShowMainWindow() = 0;
    // The GUI thread above the engine's worker, so the window stays
    // responsive while the engine searches.
    virtual void RaiseGuiPriority() = 0;

    // The engine controller: start (the hash size in KB, -1 on failure),
    // options, stop and shut down.
    virtual int StartEngine() = 0;
    virtual void SendEngineParameters() = 0;
    virtual void StopEngine() = 0;
    virtual void ShutdownEngine() = 0;

    // The game clock's used times in milliseconds.
    virtual void SetClockUsedMs(std::int32_t whiteMs, std::int32_t blackMs) = 0;
    virtual std::int32_t ClockUsedMs(chess::Colour side) = 0;

    // A millisecond tick count; seeds the random generator of the sounds
    // and the training queue.
    virtual std::uint32_t TickCount() = 0;
};

}  // namespace velmora::app
