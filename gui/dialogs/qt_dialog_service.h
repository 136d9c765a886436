// The dialogs as the program shows them. The file dialogs are here in a
// simple form; the database dialogs and online search say that
// they are not in this version yet until their windows replace these
// methods' bodies.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>

#include "app/app_config.h"
#include "app/message_catalog.h"
#include "dialogs/dialog_service.h"

namespace velmora::views {
class BoardArt;
}

namespace velmora::dialogs {

class QtDialogService : public DialogService {
  public:
    // The board dialogs draw with the settings' pieces and the shared art.
    QtDialogService(const app::MessageCatalog& catalog, const app::AppConfig& config,
                    views::BoardArt& art, std::filesystem::path assetsDirectory);

    // The window the dialogs are modal to (the main frame once it exists).
    void SetParent(QWidget* parent) { parent_ = parent; }

    SelectGameResult SelectGame(const SelectGameRequest& request) override;
    SearchGamesResult SearchGames(const SearchGamesRequest& request) override;
    GameDetailsResult GameDetails(const GameDetailsRequest& request) override;
    OptionsResult Options(const OptionsRequest& request) override;
    std::optional<chess::GuiPosition> SetupPosition(const chess::GuiPosition& current) override;
    chess::PieceCode Promotion(bool white, const chess::GuiPosition& position) override;
    game::AddMoveAnswer AddMove(const game::MoveNode& current) override;
    int SelectLine(const game::MoveNode& current, const chess::GuiPosition& position) override;
    bool EditComment(game::GameTree& tree, game::MoveNode& node) override;
    void ShowMessage(std::u16string_view text) override;
    bool AskYesNo(std::u16string_view text, std::u16string_view caption) override;
    void NotAvailable(std::u16string_view command) override;
    std::optional<std::string> OpenDatabaseFile(std::u16string_view title) override;
    std::optional<std::string> SaveDatabaseFile(std::u16string_view title) override;
    void About(const AboutInfo& info) override;
    int ChooseLanguage(const app::LanguageChoice& choice) override;

  private:
    QString Text(app::MessageKey key) const;

    const app::MessageCatalog& catalog_;
    const app::AppConfig& config_;
    views::BoardArt& art_;
    std::filesystem::path assetsDirectory_;
    QPointer<QWidget> parent_;
};

}  // namespace velmora::dialogs
