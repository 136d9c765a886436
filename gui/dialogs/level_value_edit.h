// A number field of the Level page: any whole number may be typed into it
// (the options limit what is stored when OK is pressed), while its arrows and
// the Up and Down keys stay within the range the page sets for the value.
#pragma once

#include <QSpinBox>

namespace velmora::dialogs {

class LevelValueEdit : public QSpinBox {
  public:
    // The largest number the field takes as typed.
    static constexpr int kMaxTyped = 99999;

    explicit LevelValueEdit(QWidget* parent = nullptr);

    void SetStepRange(int low, int high);
    int StepLow() const { return low_; }
    int StepHigh() const { return high_; }

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int low_ = 0;
    int high_ = kMaxTyped;
};

}  // namespace velmora::dialogs
