/*
 * Puts widgets on a level page model and keeps the two in step. A user's choice goes to the model,
 * which works out the new state, and Show then copies that state, the lists and the visibility
 * back into the widgets. Show blocks the widgets' signals while it does so, so a refresh does not
 * come back as a new choice. Two maps tie the model's control ids to widgets: one for the number
 * fields, one for whatever stands for an id. The widgets must all exist before the first Show.
 */
#include "dialogs/prop_page_options_level.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/dialog_text.h"
#include "dialogs/level_value_edit.h"

namespace velmora::dialogs {

using namespace enginecontrol;

namespace {

// Each edit with the arrows the model names for it.
constexpr std::array<std::pair<LevelPageControl, LevelPageControl>, 8> kEdits = {{
    {UnitEdit, UnitUpDown},
    {IncrementEdit, IncrementUpDown},
    {Moves1Edit, Moves1UpDown},
    {Minutes1Edit, Minutes1UpDown},
    {Moves2Edit, Moves2UpDown},
    {Minutes2Edit, Minutes2UpDown},
    {Moves3Edit, Moves3UpDown},
    {Minutes3Edit, Minutes3UpDown},
}};

// Picks the model value that belongs to an edit. The zero is for ids that are not edits; Show
// passes only the keys of edits_, which are the eight edits of kEdits.
int StateValue(const LevelPageState& s, LevelPageControl edit) {
    switch (edit) {
        case UnitEdit:
            return s.unitValue;
        case IncrementEdit:
            return s.incrementValue;
        case Moves1Edit:
            return s.tcMoves1;
        case Minutes1Edit:
            return s.tcMinutes1;
        case Moves2Edit:
            return s.tcMoves2;
        case Minutes2Edit:
            return s.tcMinutes2;
        case Moves3Edit:
            return s.tcMoves3;
        case Minutes3Edit:
            return s.tcMinutes3;
        default:
            return 0;
    }
}

// The unit's range is read from the page object, so Show asks for it again at each refresh, while
// the other ranges are constants of the class. The default case serves the three minutes edits.
UpDownRange StepRange(const LevelPage& page, LevelPageControl edit) {
    switch (edit) {
        case UnitEdit:
            return page.unitRange;
        case IncrementEdit:
            return LevelPage::kIncrementRange;
        case Moves1Edit:
        case Moves2Edit:
        case Moves3Edit:
            return LevelPage::kMovesRange;
        default:
            return LevelPage::kMinutesRange;
    }
}

}  // namespace

CPropPageOptionsLevel::CPropPageOptionsLevel(const CLevel& gameLevel,
                                             const app::MessageCatalog& catalog, QWidget* parent)
    : QWidget(parent), model_(catalog, gameLevel) {
    setObjectName(QStringLiteral("optionsLevel"));
    // The model is opened on the level's type before its entries, labels and state are read for
    // the widgets below.
    model_.Open(LevelTypeText(catalog, gameLevel.levelType));

    typeList_ = new QComboBox(this);
    typeList_->setObjectName(QStringLiteral("levelType"));
    for (const std::u16string& entry : model_.levelTypeEntries)
        typeList_->addItem(ToQString(entry));
    presetList_ = new QComboBox(this);
    presetList_->setObjectName(QStringLiteral("presets"));
    presetList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    unitLabel_ = AddLabel(enginecontrol::UnitLabel);
    for (const auto& [edit, upDown] : kEdits) {
        LevelValueEdit* field = AddEdit(edit);
        // The field brings its own arrows, so the model's separate arrow id leads to the same
        // widget. AddEdit has already entered the edit id.
        controls_[upDown] = field;
    }
    allMoves2_ = new QCheckBox(ToQString(model_.LabelText(AllMoves2Check)), this);
    allMoves2_->setObjectName(QStringLiteral("allMoves2"));
    controls_[AllMoves2Check] = allMoves2_;
    allMoves3_ = new QCheckBox(ToQString(model_.LabelText(AllMoves3Check)), this);
    allMoves3_->setObjectName(QStringLiteral("allMoves3"));
    controls_[AllMoves3Check] = allMoves3_;

    auto* lists = new QFormLayout;
    lists->addRow(ToQString(model_.LabelText(PlayingLevelLabel)), typeList_);
    lists->addRow(ToQString(model_.LabelText(DefaultsLabel)), presetList_);
    auto* value = new QHBoxLayout;
    value->addWidget(unitLabel_);
    value->addWidget(edits_[UnitEdit]);
    value->addSpacing(12);
    value->addWidget(AddLabel(IncrementLabel));
    value->addWidget(edits_[IncrementEdit]);
    value->addStretch();

    // A time control: its group, the "all moves" box, moves "in" minutes "min".
    const auto group = [&](LevelPageControl id, QCheckBox* allMoves, LevelPageControl moves,
                           LevelPageControl in, LevelPageControl minutes, LevelPageControl min) {
        auto* box = new QGroupBox(ToQString(model_.LabelText(id)), this);
        box->setFont(typeList_->font());
        controls_[id] = box;
        // Widgets added to this layout become children of the group box, so hiding the box hides
        // its whole row.
        auto* row = new QHBoxLayout(box);
        // The first time control passes null here, as it has no "all moves" box.
        if (allMoves) row->addWidget(allMoves);
        row->addWidget(edits_[moves]);
        row->addWidget(AddLabel(in));
        row->addWidget(edits_[minutes]);
        row->addWidget(AddLabel(min));
        row->addStretch();
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(value);
    layout->addWidget(
        group(TimeControl1Group, nullptr, Moves1Edit, In1Label, Minutes1Edit, Min1Label));
    layout->addWidget(
        group(TimeControl2Group, allMoves2_, Moves2Edit, In2Label, Minutes2Edit, Min2Label));
    layout->addWidget(
        group(TimeControl3Group, allMoves3_, Moves3Edit, In3Label, Minutes3Edit, Min3Label));
    layout->addStretch();

    // Show reaches into each widget and both maps, so it can run only once the page is fully
    // built.
    Show();

    // The model may replace the presets, unit and values for the new type, so everything is shown
    // again.
    connect(typeList_, &QComboBox::currentIndexChanged, this, [this] {
        model_.LevelTypeChosen(typeList_->currentText().toStdU16String());
        Show();
    });
    // activated fires only for the user's choice, and also when the entry already shown is picked
    // again. A preset can so be applied a second time after its values were edited.
    connect(presetList_, &QComboBox::activated, this, [this] {
        model_.PresetChosen(presetList_->currentText().toStdU16String());
        Show();
    });
    connect(allMoves2_, &QCheckBox::clicked, this, [this](bool checked) {
        model_.AllMovesClicked(AllMoves2Check, checked);
        Show();
    });
    connect(allMoves3_, &QCheckBox::clicked, this, [this](bool checked) {
        model_.AllMovesClicked(AllMoves3Check, checked);
        Show();
    });
    for (const auto& [id, field] : edits_) {
        // The copy gives the lambda a plain variable to capture by value; a structured binding
        // cannot be captured before C++20.
        const LevelPageControl edit = id;
        // This reaction does not call Show, unlike the others, so the field is not rewritten while
        // the user is typing in it.
        connect(field, &QSpinBox::valueChanged, this,
                [this, edit](int v) { model_.EditChanged(edit, v); });
    }
}

// Enters the field in both maps: edits_ drives the loops over values and ranges, controls_ serves
// the lookup by id. The number in the object name is the id's enum value.
LevelValueEdit* CPropPageOptionsLevel::AddEdit(LevelPageControl id) {
    auto* field = new LevelValueEdit(this);
    field->setObjectName(QStringLiteral("edit%1").arg(static_cast<int>(id)));
    edits_[id] = field;
    controls_[id] = field;
    return field;
}

// The text is set to plain so that a catalogue text is never read as markup. The label is entered
// in controls_ so that Show can switch its visibility.
QLabel* CPropPageOptionsLevel::AddLabel(LevelPageControl id) {
    auto* label = new QLabel(ToQString(model_.LabelText(id)), this);
    label->setObjectName(QStringLiteral("label%1").arg(static_cast<int>(id)));
    label->setTextFormat(Qt::PlainText);
    controls_[id] = label;
    return label;
}

// Looks the id up without adding an entry, and gives null for one that has no widget here.
QWidget* CPropPageOptionsLevel::Control(LevelPageControl id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Copies the model's state into the widgets and changes nothing in the model. Each blocker
// silences one widget until the end of its scope, as setting an index, value or list would
// otherwise call the reactions that lead back here.
void CPropPageOptionsLevel::Show() {
    const LevelPageState& state = model_.state;
    {
        const QSignalBlocker quiet(typeList_);
        // A text that is not in the list gives index -1, which leaves the list with nothing
        // selected.
        typeList_->setCurrentIndex(typeList_->findText(ToQString(state.levelTypeText)));
    }
    {
        const QSignalBlocker quiet(presetList_);
        QStringList presets;
        for (const std::u16string& entry : model_.presetEntries) presets << ToQString(entry);
        QStringList shown;
        for (int i = 0; i < presetList_->count(); ++i) shown << presetList_->itemText(i);
        // The list is rebuilt only when its entries differ from the model's, so a refresh within
        // the same level type leaves the items alone.
        if (shown != presets) {
            presetList_->clear();
            presetList_->addItems(presets);
        }
        // An empty preset text means that no preset is selected, so the search is skipped and -1
        // clears the selection.
        presetList_->setCurrentIndex(
            state.presetText.empty() ? -1 : presetList_->findText(ToQString(state.presetText)));
    }
    unitLabel_->setText(ToQString(model_.unitLabel));
    for (const auto& [id, field] : edits_) {
        const QSignalBlocker quiet(field);
        const UpDownRange range = StepRange(model_, id);
        field->SetStepRange(range.low, range.high);
        field->setValue(StateValue(state, id));
    }
    {
        const QSignalBlocker quiet2(allMoves2_);
        const QSignalBlocker quiet3(allMoves3_);
        allMoves2_->setChecked(state.allMoves2);
        allMoves3_->setChecked(state.allMoves3);
    }
    // The model names the controls whose visibility can change. An id without a widget is passed
    // over.
    for (const LevelPageControl id : SwitchedLevelPageControls())
        if (QWidget* widget = Control(id)) widget->setVisible(model_.Visible(id));
}

// Works on a copy, so `current` stays as it is and whatever ApplyTo does not set keeps the value
// from it. When ApplyTo reports false the copy is dropped and nothing is returned.
std::optional<CLevel> CPropPageOptionsLevel::StoredLevel(const CLevel& current) const {
    CLevel level = current;
    if (!model_.ApplyTo(level)) return std::nullopt;
    return level;
}

}  // namespace velmora::dialogs
