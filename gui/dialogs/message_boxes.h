// The program's message boxes: a title that is only the program's name (or
// the question's caption) and text shown as plain text, never as markup,
// since messages may carry names and tags read from files.
#pragma once

#include <QString>

class QWidget;

namespace velmora::dialogs {

inline constexpr const char* kProgramName = "Velmora";

void ShowProgramMessage(QWidget* parent, const QString& text);
// True for Yes.
bool AskProgramQuestion(QWidget* parent, const QString& text, const QString& caption);

}  // namespace velmora::dialogs
