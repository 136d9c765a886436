/*
 * Offers two check boxes and two lists and gives the choices back by two routes. StoreInto writes
 * the boxes and the new-move list into a configuration, while the player list is not part of that
 * and is read through PlayMode. A caller that wants the whole page must therefore use both.
 */
#include "dialogs/prop_page_options_input.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "dialogs/choice_combo.h"
#include "dialogs/dialog_text.h"
#include "dialogs/option_choices.h"

namespace velmora::dialogs {

CPropPageOptionsInput::CPropPageOptionsInput(const app::AppConfig& config, game::PlayMode playMode,
                                             const app::MessageCatalog& catalog, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("optionsInput"));
    const auto text = [&](app::MessageKey key) { return CatalogText(catalog, key); };

    oneTap_ = new QCheckBox(text(MessageKey::OneTapInput), this);
    oneTap_->setObjectName(QStringLiteral("oneTapInput"));
    oneTap_->setChecked(config.oneTapInput);
    legalMoves_ = new QCheckBox(text(MessageKey::ShowLegalMoves), this);
    legalMoves_->setObjectName(QStringLiteral("showLegalMoves"));
    legalMoves_->setChecked(config.showLegalMoves);
    newMove_ = new ChoiceCombo(this);
    newMove_->setObjectName(QStringLiteral("newMove"));
    newMove_->AddChoices(kNewMoveChoices, catalog);
    newMove_->SelectValue(config.newMoveMode, kNewMoveFallback);
    players_ = new ChoiceCombo(this);
    players_->setObjectName(QStringLiteral("players"));
    players_->AddChoices(kPlayerChoices, catalog);
    players_->SelectValue(playMode, kPlayerFallback);

    auto* lists = new QFormLayout;
    lists->addRow(text(MessageKey::NewMove), newMove_);
    lists->addRow(text(MessageKey::Players), players_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oneTap_);
    layout->addWidget(legalMoves_);
    layout->addLayout(lists);
    layout->addStretch();

    // The connections come last because selecting an entry above changes the list's index, which
    // would otherwise set the changed flag before the user did anything.
    connect(oneTap_, &QCheckBox::clicked, this, &CPropPageOptionsInput::MarkChanged);
    connect(legalMoves_, &QCheckBox::clicked, this, &CPropPageOptionsInput::MarkChanged);
    connect(newMove_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsInput::MarkChanged);
    connect(players_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsInput::MarkChanged);
}

void CPropPageOptionsInput::StoreInto(app::AppConfig& config) const {
    config.oneTapInput = oneTap_->isChecked();
    config.showLegalMoves = legalMoves_->isChecked();
    // With no value in the list the configuration keeps its earlier mode.
    if (const auto value = newMove_->Value()) config.newMoveMode = *value;
}

// Compares the list's number with the known modes instead of casting it. An empty list or any
// other number thus gives CompHuman and never an enum value the game does not expect.
game::PlayMode CPropPageOptionsInput::PlayMode() const {
    const int value = players_->Value().value_or(game::CompHuman);
    if (value == game::HumanHuman) return game::HumanHuman;
    if (value == game::Analyse) return game::Analyse;
    return game::CompHuman;
}

}  // namespace velmora::dialogs
