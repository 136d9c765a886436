/*
 * Shows the engine settings as five check boxes and two lists filled from a configuration, and
 * writes the widgets' state into a configuration when StoreInto is called. HashChoicesMB decides
 * which sizes the hash list offers. The constructor sets each widget to its stored value before
 * the list signals are connected, so opening the page does not count as a change. Until StoreInto
 * runs, the user's choices live only in the widgets.
 */
#include "dialogs/prop_page_options_engine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/choice_combo.h"
#include "dialogs/dialog_text.h"
#include "dialogs/option_choices.h"

namespace velmora::dialogs {
namespace {

// The handheld's caps; a desktop is offered larger ones as its memory allows.
constexpr std::int32_t kAlwaysOfferedMB = 16;

}  // namespace

// Keeps a table size when it is at most 16 MB, is the current cap, or fits the affordable amount.
// With 65536 KB affordable, an entry of 64 passes because 64 * 1024 = 65536, and a larger one is
// left out unless it is current. The product is taken in 64 bits, since it would overflow 32 bits
// from 2097152 MB on.
std::vector<std::int32_t> CPropPageOptionsEngine::HashChoicesMB(std::int32_t currentMB,
                                                                std::int32_t affordableHashKB) {
    std::vector<std::int32_t> sizes;
    for (const std::int32_t mb : app::AppConfig::kHashSizesMB)
        if (mb <= kAlwaysOfferedMB || mb == currentMB ||
            static_cast<std::int64_t>(mb) * 1024 <= affordableHashKB)
            sizes.push_back(mb);
    // A current cap that is not in the table is still added, and sorting then puts it in its place
    // by size. The constructor relies on this to find an entry for the stored value.
    if (std::find(sizes.begin(), sizes.end(), currentMB) == sizes.end()) {
        sizes.push_back(currentMB);
        std::sort(sizes.begin(), sizes.end());
    }
    return sizes;
}

CPropPageOptionsEngine::CPropPageOptionsEngine(const app::AppConfig& config,
                                               std::int32_t affordableHashKB,
                                               const app::MessageCatalog& catalog, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("optionsEngine"));
    const auto text = [&](app::MessageKey key) { return CatalogText(catalog, key); };
    const auto box = [&](app::MessageKey key, const char* name, bool checked) {
        auto* check = new QCheckBox(text(key), this);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(checked);
        // clicked comes from the user's action and not from setChecked, so the box may be
        // connected as soon as it is made.
        connect(check, &QCheckBox::clicked, this, &CPropPageOptionsEngine::MarkChanged);
        return check;
    };
    coach_ = box(MessageKey::CoachIsWatching, "coach", config.coach);
    permanentBrain_ = box(MessageKey::PermanentBrain, "permanentBrain", config.permanentBrain);
    learning_ = box(MessageKey::Learning, "learning", config.learning);
    preferOpen_ = box(MessageKey::PreferOpen, "preferOpen", config.preferOpen);
    saveEnergy_ = box(MessageKey::SaveEnergy, "saveEnergy", config.saveEnergy);

    book_ = new ChoiceCombo(this);
    book_->setObjectName(QStringLiteral("openingBook"));
    book_->AddChoices(kBookChoices, catalog);
    book_->SelectValue(config.openingBook, kBookFallback);
    hash_ = new ChoiceCombo(this);
    hash_->setObjectName(QStringLiteral("maxHashSize"));
    for (const std::int32_t mb : HashChoicesMB(config.maxHashMB, affordableHashKB))
        hash_->AddChoice(QStringLiteral("%1 MB").arg(mb), mb);
    // The value can serve as its own fallback because HashChoicesMB puts it in the list in every
    // case.
    hash_->SelectValue(config.maxHashMB, config.maxHashMB);

    auto* lists = new QFormLayout;
    lists->addRow(text(MessageKey::OpeningBook), book_);
    lists->addRow(text(MessageKey::MaxHashSize), hash_);
    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* check : {coach_, permanentBrain_, learning_, preferOpen_, saveEnergy_})
        layout->addWidget(check);
    layout->addLayout(lists);
    layout->addStretch();

    // currentIndexChanged also fires when code changes the selection. Connecting before the lists
    // are filled and selected would mark the page changed on opening.
    connect(book_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsEngine::MarkChanged);
    connect(hash_, &QComboBox::currentIndexChanged, this, &CPropPageOptionsEngine::MarkChanged);
}

void CPropPageOptionsEngine::StoreInto(app::AppConfig& config) const {
    config.coach = coach_->isChecked();
    config.permanentBrain = permanentBrain_->isChecked();
    config.learning = learning_->isChecked();
    config.preferOpen = preferOpen_->isChecked();
    config.saveEnergy = saveEnergy_->isChecked();
    // A list without a value leaves the field in `config` as it was.
    if (const auto value = book_->Value()) config.openingBook = *value;
    if (const auto value = hash_->Value()) config.maxHashMB = *value;
}

}  // namespace velmora::dialogs
