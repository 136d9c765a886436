// A drop-down list whose entries each stand for a number: the options' lists
// of catalogue texts (animation, replay speed, new move, players, book), the
// piece sets and boards, the hash sizes.
#pragma once

#include <QComboBox>
#include <optional>
#include <span>

#include "app/message_catalog.h"

namespace velmora::dialogs {

struct OptionChoice {
    app::MessageKey text;
    int value;
};

class ChoiceCombo : public QComboBox {
  public:
    explicit ChoiceCombo(QWidget* parent = nullptr);

    void AddChoice(const QString& text, int value);
    // The entries in list order, each the catalogue text of its key.
    void AddChoices(std::span<const OptionChoice> choices, const app::MessageCatalog& catalog);

    // Selects the entry of `value`, or when there is none that of
    // `fallback`. Emits no change.
    void SelectValue(int value, int fallback);
    // The chosen entry's number; nothing when no entry is chosen.
    std::optional<int> Value() const;
    // The entry of `value`, -1 when there is none.
    int IndexOfValue(int value) const { return findData(value); }
};

}  // namespace velmora::dialogs
