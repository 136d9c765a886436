/*
 * Runs the start and the close of the program against the shell. The start makes sure a language
 * is there, loads catalogue and settings, builds the frame on them, starts the engine and shows
 * the window last, once the game and its clocks are back. The close leaves the position's key and
 * the used times in the settings and the game in its own file, where the next start picks them up.
 */
#include "app/chess_app.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/data_files.h"
#include "app/last_game.h"
#include "app/owner_name.h"
#include "chess/move_text.h"
#include "chess/text_encoding.h"

namespace velmora::app {
namespace {

char LetterByte(char16_t letter) {
    // Move text is 8-bit: the letter's low byte, as everywhere text narrows.
    return static_cast<char>(letter & 0xFF);
}

}  // namespace

// config_ is built from the member paths_, since the parameter has been moved from by then; paths_
// must therefore stay declared before config_ in the class.
CChessApp::CChessApp(AppPaths paths, AppShell& shell)
    : paths_(std::move(paths)), shell_(shell), config_(paths_.dataDirectory) {}

bool CChessApp::InitInstance(const CommandLine& commandLine) {
    if (!shell_.InitNetwork()) {
        shell_.ShowMessage(kNetworkFailedText);
        return false;
    }
    shell_.RegisterFileTypes();
    std::srand(shell_.TickCount());

    std::error_code ignored;
    std::filesystem::create_directories(paths_.dataDirectory, ignored);
    if (!InstallLanguageOnFirstStart()) return false;

    game_.NewGame();
    LoadCatalogAndSettings();
    if (!shell_.CreateMainFrame()) return false;
    // Runs after the settings are loaded, so a database named by the user is opened after the
    // remembered one, and after the frame is made, because PostLoadGame queues a command for it.
    OpenDatabaseOfCommandLine(commandLine);

    RefreshEngineBook(paths_.assetsDirectory, paths_.dataDirectory);
    if (shell_.StartEngine() == -1) {
        shell_.ShowMessage(kEngineFailedText);
        return false;
    }
    shell_.SendEngineParameters();

    RestoreLastGame(paths_.Data(kLastGameFileName), game_,
                    static_cast<std::uint32_t>(config_.positionHash));
    shell_.SetClockUsedMs(config_.clockSide1Ms, config_.clockSide0Ms);

    shell_.ShowMainWindow();
    shell_.RaiseGuiPriority();
    return true;
}

bool CChessApp::InstallLanguageOnFirstStart() {
    // Being able to open the installed file is the whole test, so the language dialog returns at
    // the next start if that file is gone.
    if (std::ifstream(paths_.Data(MessageCatalog::kInstalledFileName))) return true;
    const LanguageChoice choice = ListLanguages(paths_.assetsDirectory);
    const int chosen = shell_.ChooseLanguage(choice);
    // An empty language list ends the start here too, as no index is below a size of 0.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= choice.languages.size()) return false;
    chosenLanguageFile_ = choice.languages[static_cast<std::size_t>(chosen)].path;
    // A copy that fails (a data directory that cannot be written) is not
    // fatal: the catalogue is then read from the chosen file itself.
    InstallLanguage(chosenLanguageFile_, paths_.dataDirectory);
    languageInstalled_ = true;
    return true;
}

void CChessApp::LoadCatalogAndSettings() {
    std::filesystem::path messages = paths_.Data(MessageCatalog::kInstalledFileName);
    if (!std::ifstream(messages) && !chosenLanguageFile_.empty()) messages = chosenLanguageFile_;
    // Diagnostics are shown one by one but do not end the start.
    for (const std::u16string& diagnostic : catalog_.Load(messages)) shell_.ShowMessage(diagnostic);
    catalog_.ReplacePlayerName(ReadOwnerName(::getuid()));
    const PieceLetters letters = catalog_.Letters();
    game_.localLetters = chess::MakeLocalPieceLetters(
        LetterByte(letters.king), LetterByte(letters.queen), LetterByte(letters.rook),
        LetterByte(letters.bishop), LetterByte(letters.knight));

    config_.Load();
    game_.newMoveMode = config_.newMoveMode;
    // The database that was current when the program closed; one that is
    // gone leaves none open, without a message.
    if (!config_.databaseName.empty())
        currentDatabase_.OpenDatabase(chess::EncodeUtf8(config_.databaseName));
}

void CChessApp::OpenDatabaseOfCommandLine(const CommandLine& commandLine) {
    if (commandLine.database.empty()) return;
    const std::string database = DatabaseFromArgument(commandLine.database);
    if (database.empty()) return;
    // Kept absolute: the name is saved and opened again from wherever the
    // next start runs.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(database, error);
    // Without an absolute form the path is tried as it was given.
    if (error) path = database;
    if (currentDatabase_.OpenDatabase(path.string())) shell_.PostLoadGame();
}

void CChessApp::CloseSequence() {
    shell_.StopEngine();

    // The settings field is a signed 32-bit word; InitInstance casts it back to unsigned before
    // handing it to RestoreLastGame.
    config_.positionHash = static_cast<std::int32_t>(game_.position.PositionKey());
    config_.clockSide1Ms = shell_.ClockUsedMs(chess::White);
    config_.clockSide0Ms = shell_.ClockUsedMs(chess::Black);
    // Read before the last game's file is opened in currentDatabase_ below, so that the settings
    // name the user's database and not that file.
    config_.databaseName = chess::DecodeText(currentDatabase_.fileName);
    config_.Save();

    const std::filesystem::path lastGame = paths_.Data(kLastGameFileName);
    if (SaveLastGame(lastGame, game_)) currentDatabase_.OpenDatabase(lastGame.string());

    shell_.ShutdownEngine();
}

}  // namespace velmora::app
