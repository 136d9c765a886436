// The few texts the desktop program shows beyond the message catalogue's
// fixed key list: the clipboard commands, the tool tips, the names screen
// readers announce for the views, and the word for a command this version
// does not have yet. Each is given in the seven shipped languages; the
// catalogue's MainMenu selection picks the language, as it picks the menus.
#pragma once

#include <string>

#include "app/message_catalog.h"

namespace velmora::app {

enum class DesktopText {
    CopyPosition,
    CopyGame,
    Paste,
    ToolBack,
    ToolForward,
    ToolComputerMove,
    ToolAnalysis,
    ToolLayout,
    ToolFlipBoard,
    ToolBar,
    BoardView,
    NotationView,
    ClockView,
    EngineInfoView,
    NotAvailableYet,  // one %s: the command's name
    OnlinePage,       // the options page of the online service
    OnlineHost,       // its one field
    OnlineHostInvalid,
};

const std::u16string& Text(DesktopText text, MenuBar language);

// NotAvailableYet filled with the command's name.
std::u16string NotAvailableText(std::u16string_view command, MenuBar language);

}  // namespace velmora::app
