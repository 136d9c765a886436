// online-tree HOST [FEN]: the moves the online service knows in a position,
// one tab-separated line each with the ten columns of the program's tree
// table (the move without its number), most played first.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "chess/fen_text.h"
#include "chess/text_encoding.h"
#include "online/download.h"
#include "online/online_protocol.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "online/service_host.h"
#include "online/tree_statistics.h"
#include "online/tree_table.h"
#include "online_commands.h"

namespace velmora::pgntool {

// Encodes a position, requests its move statistics into a temporary file, loads them back, and
// prints them sorted as tab-separated rows. The same board serves the request and the reading of
// the answer, so it must not change in between. An answer without entries is reported as a
// position not found, with its own exit status.
int RunOnlineTree(const Arguments& args) {
    const char* const name = "online-tree";
    if (args.size() > 2) {
        std::cerr << "usage: velmora-pgn online-tree HOST[:PORT] [FEN]\n";
        return ExitFailed;
    }
    const auto host = online::ParseServiceHost(args[0]);
    if (!host) {
        std::cerr << "velmora-pgn: " << name << ": not a service address (HOST[:PORT]): " << args[0]
                  << "\n";
        return ExitFailed;
    }
    chess::GuiPosition board;
    board.SetStartPosition();
    // The start position set above stays in force when no FEN is given.
    if (args.size() == 2 && !chess::ReadFen(board, args[1])) {
        std::cerr << "velmora-pgn: " << name << ": not a legal position: " << args[1] << "\n";
        return ExitFailed;
    }
    // The result is empty for a position that cannot be encoded, so it is tested before being
    // dereferenced for the request.
    const auto positionText = online::PositionTextBytes(board, online::PositionForm::Full);
    if (!positionText) {
        std::cerr << "velmora-pgn: " << name << ": the position has no code\n";
        return ExitFailed;
    }
    TerminalRequestUi ui(name);
    const std::string url =
        online::RequestUrl(*host, online::TreeRequestTarget(board.whiteToMove != 0, *positionText));
    // The process id in the name keeps two runs at the same time from writing to one file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmora-online-tree-" + std::to_string(::getpid()) + ".tmp"))
                                 .string();
    const online::DownloadResult answer =
        online::DownloadToFile(url, path, online::protocol::TreeEndMarker, &ui);
    if (!answer.ok) {
        ui.ShowMessage(app::MessageKey::CannotConnectOnline);
        std::cerr << "velmora-pgn: " << name << ": " << online::DownloadErrorText(answer.error)
                  << (answer.detail.empty() ? "" : ": " + answer.detail) << "\n";
        return ExitFailed;
    }
    online::TreeLoad load = online::LoadTreeStatistics(path, board, board.FullmoveNumber(), &ui);
    std::error_code ignored;
    // The statistics are in memory by now. A failed removal is put into ignored, so it neither
    // throws nor changes the exit status.
    std::filesystem::remove(path, ignored);
    if (load.statistics.entries.empty()) {
        ui.ShowMessage(app::MessageKey::PositionNotFoundOnline);
        return ExitNothingFound;
    }
    const chess::PieceLetters& letters = chess::EnglishPieceLetters();
    // Sorting comes before the output loop because TreeCellText is given row numbers, which refer
    // to the current order of the entries.
    online::SortTreeStatistics(load.statistics, online::TreeSortColumnAfterLoad, letters);
    for (std::size_t row = 0; row < load.statistics.entries.size(); ++row) {
        std::cout << online::TreeMoveSan(load.statistics, load.statistics.entries[row], letters);
        // Starts at 1 because TreeMoveSan has already printed column 0 as the bare move; with ten
        // columns this adds nine cells.
        for (int column = 1; column < online::TreeColumnCount; ++column)
            std::cout << '\t'
                      << chess::EncodeUtf8(
                             online::TreeCellText(load.statistics, row, column, letters));
        std::cout << '\n';
    }
    // Output may still be buffered, so the stream is flushed before its state decides the exit
    // status.
    std::cout.flush();
    return std::cout ? ExitOk : ExitFailed;
}

}  // namespace velmora::pgntool
