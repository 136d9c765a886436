// The progress window of long work that runs on the GUI thread: it appears
// only once the work has taken a moment, shows how far it is and a Cancel
// button, and keeps every window painted. Until it appears the user's input
// waits; once it is there it is modal, so only Cancel can be pressed.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>

class QWidget;

namespace velmora::dialogs {

class ProgressWindow {
  public:
    ProgressWindow(QWidget* parent, QString label, QString cancelText, int delayMs = 400);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // How far the work is (total 0: unknown); processes pending events.
    // False once Cancel has been pressed (or the window closed).
    bool Step(std::uint64_t done, std::uint64_t total);
    bool Cancelled() const { return cancelled_; }
    // The window, once it has appeared.
    QProgressDialog* Dialog() const { return dialog_; }

  private:
    void Show();

    QPointer<QWidget> parent_;
    QString label_, cancelText_;
    int delayMs_;
    QElapsedTimer started_, lastEvents_;
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
};

}  // namespace velmora::dialogs
