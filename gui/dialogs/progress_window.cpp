/*
 * Lets a long loop on the GUI thread report through Step(), which opens the window after the
 * delay, updates it and runs pending events. Control returns to the work after each call, and a
 * false result asks it to stop. Cursor overrides form a stack: the constructor pushes the wait
 * cursor, Show() the arrow, and each push has its own pop.
 */
#include "dialogs/progress_window.h"

#include <QApplication>
#include <QProgressDialog>

#include "dialogs/message_boxes.h"

namespace velmora::dialogs {

namespace {
// Events are looked at this often while the work runs.
constexpr int EventsEveryMs = 20;
}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent, QString label, QString cancelText, int delayMs)
    : parent_(parent),
      label_(std::move(label)),
      cancelText_(std::move(cancelText)),
      delayMs_(delayMs) {
    started_.start();
    lastEvents_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ProgressWindow::~ProgressWindow() {
    // Deleted first, so that its destroyed handler pops the arrow before the wait cursor is
    // popped. Deleting null is harmless if the window never appeared.
    delete dialog_.data();
    QApplication::restoreOverrideCursor();
}

void ProgressWindow::Show() {
    dialog_ = new QProgressDialog(label_, cancelText_, 0, 1000, parent_);
    dialog_->setObjectName(QStringLiteral("progressWindow"));
    dialog_->setWindowTitle(QString::fromLatin1(kProgramName));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    // Otherwise reaching 1000 would reset and hide the window while the work may still be running.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The arrow over the window, so that Cancel can be aimed at.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { cancelled_ = true; });
    QObject::connect(dialog_, &QObject::destroyed, [] { QApplication::restoreOverrideCursor(); });
    dialog_->show();
}

bool ProgressWindow::Step(std::uint64_t done, std::uint64_t total) {
    if (cancelled_) return false;
    if (lastEvents_.elapsed() < EventsEveryMs && dialog_) return true;
    lastEvents_.restart();
    if (!dialog_ && started_.elapsed() >= delayMs_) Show();
    if (dialog_) {
        if (total == 0) {
            // An empty range makes the bar a busy indicator.
            dialog_->setRange(0, 0);
        } else {
            dialog_->setRange(0, 1000);
            // Scaled to thousandths: 3 of 8 gives 375, and done beyond total stays at 1000.
            dialog_->setValue(
                static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total));
        }
        QApplication::processEvents();
    } else {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Cancel may have been pressed during the events just processed, so the flag is read again.
    return !cancelled_;
}

}  // namespace velmora::dialogs
