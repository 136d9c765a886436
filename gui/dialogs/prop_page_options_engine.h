// The Engine page of the options: the coach, thinking on the user's time,
// learning, open positions, saving energy, the opening book and the largest
// hash the engine may take.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/app_config.h"
#include "app/message_catalog.h"

class QCheckBox;

namespace velmora::dialogs {

class ChoiceCombo;

class CPropPageOptionsEngine : public QWidget {
  public:
    // Hash caps above the handheld's seven are offered up to
    // `affordableHashKB`; the current cap always is.
    CPropPageOptionsEngine(const app::AppConfig& config, std::int32_t affordableHashKB,
                           const app::MessageCatalog& catalog, QWidget* parent = nullptr);

    // The caps in MB the list offers.
    static std::vector<std::int32_t> HashChoicesMB(std::int32_t currentMB,
                                                   std::int32_t affordableHashKB);

    bool Changed() const { return changed_; }
    void StoreInto(app::AppConfig& config) const;

    QCheckBox& CoachBox() const { return *coach_; }
    QCheckBox& PermanentBrainBox() const { return *permanentBrain_; }
    QCheckBox& LearningBox() const { return *learning_; }
    QCheckBox& PreferOpenBox() const { return *preferOpen_; }
    QCheckBox& SaveEnergyBox() const { return *saveEnergy_; }
    ChoiceCombo& BookList() const { return *book_; }
    ChoiceCombo& HashList() const { return *hash_; }

  private:
    void MarkChanged() { changed_ = true; }

    bool changed_ = false;
    QCheckBox* coach_;
    QCheckBox* permanentBrain_;
    QCheckBox* learning_;
    QCheckBox* preferOpen_;
    QCheckBox* saveEnergy_;
    ChoiceCombo* book_;
    ChoiceCombo* hash_;
};

}  // namespace velmora::dialogs
