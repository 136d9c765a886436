/*
 * Keeps each entry's number as the item's user data, so selecting and reading go by value and not
 * by row.
 */
#include "dialogs/choice_combo.h"

#include <QSignalBlocker>

#include "dialogs/dialog_text.h"

namespace velmora::dialogs {

ChoiceCombo::ChoiceCombo(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void ChoiceCombo::AddChoice(const QString& text, int value) {
    addItem(text, value);
}

void ChoiceCombo::AddChoices(std::span<const OptionChoice> choices,
                             const app::MessageCatalog& catalog) {
    for (const OptionChoice& choice : choices)
        AddChoice(CatalogText(catalog, choice.text), choice.value);
}

void ChoiceCombo::SelectValue(int value, int fallback) {
    // Signals are blocked until this call returns, so listeners do not take it for a user's
    // choice.
    const QSignalBlocker quiet(this);
    int index = findData(value);
    if (index < 0) index = findData(fallback);
    // With neither value in the list the index is -1, and Value then returns nullopt.
    setCurrentIndex(index);
}

std::optional<int> ChoiceCombo::Value() const {
    if (currentIndex() < 0) return std::nullopt;
    return currentData().toInt();
}

}  // namespace velmora::dialogs
