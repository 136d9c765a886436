// The Level page of the options: the widgets on the page model of the engine
// control (the level type, its presets, the value with its unit and the
// blitz increment, three time controls with their "all moves" boxes). Each
// reaction goes to the model, and the page then shows the model's values and
// visibility again.
#pragma once

#include <QWidget>
#include <map>
#include <optional>

#include "app/message_catalog.h"
#include "enginecontrol/level.h"
#include "enginecontrol/level_page.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmora::dialogs {

class LevelValueEdit;

class CPropPageOptionsLevel : public QWidget {
  public:
    // Opens on the type of `gameLevel`; both must outlive the page.
    CPropPageOptionsLevel(const enginecontrol::CLevel& gameLevel,
                          const app::MessageCatalog& catalog, QWidget* parent = nullptr);

    bool Changed() const { return model_.changed; }
    // What OK stores: `current` with the page's values for the chosen type,
    // each limited to its range; nothing when the page was not changed.
    std::optional<enginecontrol::CLevel> StoredLevel(const enginecontrol::CLevel& current) const;

    const enginecontrol::LevelPage& Model() const { return model_; }
    QComboBox& TypeList() const { return *typeList_; }
    QComboBox& PresetList() const { return *presetList_; }
    QLabel& UnitLabel() const { return *unitLabel_; }
    LevelValueEdit& Edit(enginecontrol::LevelPageControl id) const { return *edits_.at(id); }
    QCheckBox& AllMovesBox(int control) const { return control == 2 ? *allMoves2_ : *allMoves3_; }
    // The widget that stands for a control of the model (an edit stands for
    // its arrows too).
    QWidget* Control(enginecontrol::LevelPageControl id) const;

  private:
    LevelValueEdit* AddEdit(enginecontrol::LevelPageControl id);
    QLabel* AddLabel(enginecontrol::LevelPageControl id);
    // Shows the model's values, lists and visibility.
    void Show();

    enginecontrol::LevelPage model_;
    QComboBox* typeList_;
    QComboBox* presetList_;
    QLabel* unitLabel_;
    QCheckBox* allMoves2_;
    QCheckBox* allMoves3_;
    std::map<enginecontrol::LevelPageControl, LevelValueEdit*> edits_;
    std::map<enginecontrol::LevelPageControl, QWidget*> controls_;
};

}  // namespace velmora::dialogs
