/*
 * Shows the board settings as controls beside a live preview and writes them back on request. The
 * page edits its own copy, working_: piece set, board and square colours go there at once and the
 * preview is reloaded from it, while the check boxes and the two speeds stay in their controls
 * until StoreInto() reads them. The caller's settings are therefore untouched until StoreInto() is
 * called. The constructor must fill the controls before connecting them, or its own selections
 * would count as changes.
 */
#include "dialogs/prop_page_options_board.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/custom_colours.h"
#include "dialogs/choice_combo.h"
#include "dialogs/dialog_text.h"
#include "dialogs/option_choices.h"
#include "views/board_wnd.h"

namespace velmora::dialogs {
namespace {

// King, queen, rook, bishop, knight and pawn: along ranks 8 and 7 from b to g
// (black, then white), and along ranks 2 and 1 from g to b.
constexpr std::array<chess::PieceCode, 6> kPreviewKinds = {
    chess::King, chess::Queen, chess::Rook, chess::Bishop, chess::Knight, chess::Pawn};

// Only red, green and blue are carried over; any alpha is dropped.
app::ColorRef ColorRefOf(const QColor& colour) {
    return app::PaletteRgb(colour.red(), colour.green(), colour.blue());
}

}  // namespace

// Running the lower ranks backwards puts each piece, in each colour, once on a light and once on a
// dark square. The black king, for example, stands on b8, a dark square, and on g2, a light one;
// the white king stands on b7 (light) and g1 (dark).
chess::GuiPosition CPropPageOptionsBoard::PreviewPosition() {
    chess::GuiPosition position;
    for (int i = 0; i < 6; ++i) {
        const chess::PieceCode kind = kPreviewKinds[static_cast<std::size_t>(i)];
        position.Put(chess::MakeSquare(1 + i, 7), kind | chess::BlackBit);
        position.Put(chess::MakeSquare(1 + i, 6), kind);
        position.Put(chess::MakeSquare(6 - i, 1), kind | chess::BlackBit);
        position.Put(chess::MakeSquare(6 - i, 0), kind);
    }
    return position;
}

CPropPageOptionsBoard::CPropPageOptionsBoard(const app::AppConfig& config,
                                             const app::MessageCatalog& catalog,
                                             views::BoardArt& art, QWidget* parent)
    : QWidget(parent), catalog_(catalog), working_(config), previewPosition_(PreviewPosition()) {
    setObjectName(QStringLiteral("optionsBoard"));
    const auto text = [&](app::MessageKey key) { return CatalogText(catalog, key); };

    moveSound_ = new QCheckBox(text(MessageKey::MoveSound), this);
    moveSound_->setObjectName(QStringLiteral("moveSound"));
    moveSound_->setChecked(config.moveSound);
    markLastMove_ = new QCheckBox(text(MessageKey::MarkLastMove), this);
    markLastMove_->setObjectName(QStringLiteral("markLastMove"));
    markLastMove_->setChecked(config.markLastMove);

    animation_ = new ChoiceCombo(this);
    animation_->setObjectName(QStringLiteral("moveAnimation"));
    animation_->AddChoices(kAnimationChoices, catalog);
    animation_->SelectValue(config.animationSpeed, kAnimationFallback);
    replay_ = new ChoiceCombo(this);
    replay_->setObjectName(QStringLiteral("replaySpeed"));
    replay_->AddChoices(kReplayChoices, catalog);
    // A stored number without an entry of its own shows the fallback: 1000 ms would appear as the
    // normal speed, 1200.
    replay_->SelectValue(config.replaySpeedMs, kReplayFallback);
    pieces_ = new ChoiceCombo(this);
    pieces_->setObjectName(QStringLiteral("pieces"));
    // Here the value of each entry is the set's index, so Value() can go straight to SetIndex().
    // The board list below works the same way.
    for (int i = 0; i < static_cast<int>(app::kPieceSets.size()); ++i)
        pieces_->AddChoice(ToQString(app::PieceSet::NameOf(i, catalog)), i);
    pieces_->SelectValue(config.pieceSet.Index(), 0);
    board_ = new ChoiceCombo(this);
    board_->setObjectName(QStringLiteral("board"));
    for (int i = 0; i < static_cast<int>(app::kBoardThemes.size()); ++i)
        board_->AddChoice(ToQString(app::BoardTheme::NameOf(i, catalog)), i);
    board_->SelectValue(config.boardTheme.Index(), 0);

    light_ = new QPushButton(text(MessageKey::LightSquares), this);
    light_->setObjectName(QStringLiteral("lightSquares"));
    dark_ = new QPushButton(text(MessageKey::DarkSquares), this);
    dark_->setObjectName(QStringLiteral("darkSquares"));
    // Needs both buttons to exist, and working_ to hold the board theme already.
    EnableColourButtons();

    // Given working_ and not the caller's config, so that later choices on this page show in the
    // preview before anything is stored.
    preview_ = new views::CBoardWnd(&previewPosition_, working_, art, this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setMinimumSize(240, 240);
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* lists = new QFormLayout;
    lists->addRow(text(MessageKey::MoveAnimation), animation_);
    lists->addRow(text(MessageKey::ReplaySpeed), replay_);
    lists->addRow(text(MessageKey::Pieces), pieces_);
    lists->addRow(text(MessageKey::Board), board_);
    auto* colours = new QHBoxLayout;
    colours->addWidget(light_);
    colours->addWidget(dark_);
    colours->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(moveSound_);
    layout->addWidget(markLastMove_);
    layout->addLayout(lists);
    layout->addLayout(colours);
    // The stretch factor hands spare height to the preview and not to the controls.
    layout->addWidget(preview_, 1);

    // Connected after the controls show the settings: only the user's
    // clicks and choices count as changes.
    connect(moveSound_, &QCheckBox::clicked, this, &CPropPageOptionsBoard::MarkChanged);
    connect(markLastMove_, &QCheckBox::clicked, this, &CPropPageOptionsBoard::MarkChanged);
    // Neither speed affects the preview, so these two only mark the page as changed; the piece and
    // board lists have handlers that also redraw it.
    connect(animation_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsBoard::MarkChanged);
    connect(replay_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsBoard::MarkChanged);
    connect(pieces_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsBoard::PiecesChosen);
    // The signal comes only when the index really changes, so picking the current board again
    // keeps the colours chosen for it.
    connect(board_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsBoard::BoardChosen);
    connect(light_, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(dark_, &QPushButton::clicked, this, [this] { ChooseColour(false); });
}

// Must run after each change of the board theme, since it reads the theme from working_ and not
// from the list.
void CPropPageOptionsBoard::EnableColourButtons() {
    // Picture boards have no square colours to choose.
    const bool plain = !working_.boardTheme.IsBitmap();
    light_->setEnabled(plain);
    dark_->setEnabled(plain);
}

void CPropPageOptionsBoard::PiecesChosen() {
    MarkChanged();
    // Without a selected value the working set stays as it was.
    if (const auto set = pieces_->Value()) working_.pieceSet.SetIndex(*set);
    // The pictures are reloaded before the repaint is requested, so that it draws the new set.
    preview_->ReloadPieces();
    preview_->update();
}

void CPropPageOptionsBoard::BoardChosen() {
    MarkChanged();
    // Choosing a board brings its own colours back.
    if (const auto board = board_->Value()) working_.boardTheme.SetIndex(*board);
    // Has to follow SetIndex(): moving from a plain board to a picture board disables both
    // buttons, and moving back enables them.
    EnableColourButtons();
    preview_->ReloadBoard();
    preview_->update();
}

// Serves both buttons; lightSquares picks the colour that is shown first, the caption and the
// colour that is set in the end.
void CPropPageOptionsBoard::ChooseColour(bool lightSquares) {
    MarkChanged();
    app::BoardTheme& theme = working_.boardTheme;
    // Qt keeps the custom colours in static storage shared by its colour dialogs, so they are
    // filled in for the current board each time, before the dialog is built.
    const std::array<app::ColorRef, 16> custom = app::CustomSquareColours(theme.Index());
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, views::ColorOf(custom[static_cast<std::size_t>(i)]));
    const app::ColorRef initial = lightSquares ? theme.LightColor() : theme.DarkColor();
    QColorDialog dialog(views::ColorOf(initial), this);
    dialog.setObjectName(QStringLiteral("squareColourDialog"));
    // Qt's own dialog, which shows the custom colours.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(lightSquares ? CatalogText(catalog_, MessageKey::LightSquares)
                                       : CatalogText(catalog_, MessageKey::DarkSquares));
    // Cancelling leaves the theme and the preview as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    const app::ColorRef chosen = ColorRefOf(dialog.currentColor());
    if (lightSquares)
        theme.SetLightColor(chosen);
    else
        theme.SetDarkColor(chosen);
    // Changing the theme alone does not redraw anything; the preview has to reload its board and
    // then repaint.
    preview_->ReloadBoard();
    preview_->update();
}

// Writes only this page's six settings, so the other pages can store theirs into the same object,
// as COptionsDlg::Result() does.
void CPropPageOptionsBoard::StoreInto(app::AppConfig& config) const {
    config.moveSound = moveSound_->isChecked();
    config.markLastMove = markLastMove_->isChecked();
    // A list without a value leaves the number already in config.
    if (const auto value = animation_->Value()) config.animationSpeed = *value;
    if (const auto value = replay_->Value()) config.replaySpeedMs = *value;
    config.pieceSet = working_.pieceSet;
    // Taken from working_ and not from the list, because the theme also carries the square colours
    // chosen by hand.
    config.boardTheme = working_.boardTheme;
}

}  // namespace velmora::dialogs
