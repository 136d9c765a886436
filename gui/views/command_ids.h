// The main frame's commands by their ids: the menus, the tool bar, the keys
// and the notation's context menu all send these.
#pragma once

namespace velmora::views {

enum CommandId : int {
    // File
    ID_FILE_NEW_GAME = 57600,
    ID_FILE_LOAD_GAME = 32781,
    ID_FILE_LOAD_NEXT_GAME = 32785,
    ID_FILE_SAVE_GAME = 32782,
    ID_FILE_TACTICS_TRAINING = 32794,
    ID_FILE_EXIT = 57665,
    // Edit
    ID_EDIT_GAME_DETAILS = 32780,
    ID_EDIT_SETUP_POSITION = 32790,
    ID_EDIT_SEARCH_ONLINE = 32792,
    ID_EDIT_GOTO_START = 32786,
    ID_EDIT_GOTO_END = 32787,
    ID_EDIT_REPLAY_GAME = 32844,
    ID_EDIT_OPTIONS = 32779,
    // Help
    ID_HELP_HINT = 32788,
    ID_HELP_SHOW_THREAT = 32789,
    ID_HELP_HELP = 32793,
    ID_HELP_ABOUT = 57664,
    // Tool bar, in its order
    ID_TOOL_BACK = 32772,
    ID_TOOL_FORWARD = 32773,
    ID_TOOL_COMPUTER_MOVE = 32775,
    ID_TOOL_ANALYSIS = 32791,
    ID_TOOL_LAYOUT = 32774,
    ID_TOOL_FLIP_BOARD = 32776,
    // The notation's context menu, handled by the main view
    ID_NOTATION_DELETE_LINE = 32839,
    ID_NOTATION_DELETE_REMAINING = 32840,
    ID_NOTATION_PROMOTE_LINE = 32841,
    ID_NOTATION_ENTER_COMMENT = 32842,
    ID_NOTATION_HUMAN_HUMAN = 32843,
    // Desktop additions to Edit: the clipboard.
    ID_EDIT_COPY_POSITION = 33001,
    ID_EDIT_COPY_GAME = 33002,
    ID_EDIT_PASTE = 33003,
};

// The seven tool buttons in the tool bar's order.
inline constexpr CommandId kToolBarCommands[] = {
    ID_TOOL_BACK,   ID_TOOL_FORWARD,    ID_TOOL_COMPUTER_MOVE, ID_TOOL_ANALYSIS,
    ID_TOOL_LAYOUT, ID_TOOL_FLIP_BOARD, ID_HELP_HINT,
};

}  // namespace velmora::views
