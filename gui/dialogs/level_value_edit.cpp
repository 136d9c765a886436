/*
 * Keeps two ranges apart: the spin box's own range limits what can be typed, while low_ and high_
 * limit only the steps.
 */
#include "dialogs/level_value_edit.h"

#include <algorithm>

namespace velmora::dialogs {

LevelValueEdit::LevelValueEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(0, kMaxTyped);
    setAccelerated(true);
}

void LevelValueEdit::SetStepRange(int low, int high) {
    low_ = low;
    // std::clamp in stepBy needs low_ <= high_, so a smaller high is raised to low.
    high_ = std::max(low, high);
    setToolTip(QStringLiteral("%1 … %2").arg(low_).arg(high_));
}

void LevelValueEdit::stepBy(int steps) {
    // With steps from 1 to 60, a typed 500 goes to 60 on one step down: 499 is clamped.
    setValue(std::clamp(value() + steps, low_, high_));
    selectAll();
}

QAbstractSpinBox::StepEnabled LevelValueEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < high_) enabled |= StepUpEnabled;
    if (value() > low_) enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace velmora::dialogs
