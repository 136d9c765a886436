// Everything of the GUI's chess rules in one include.
#pragma once

#include "chess/chess_types.h"
#include "chess/fen_text.h"
#include "chess/gui_move.h"
#include "chess/gui_position.h"
#include "chess/move_list.h"
#include "chess/move_text.h"
#include "chess/text_narrowing.h"
