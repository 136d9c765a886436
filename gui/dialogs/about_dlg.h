// The About box: the program's icon, name and version, the engine's hash
// size, and the thanks.
#pragma once

#include <QDialog>
#include <filesystem>

#include "dialogs/dialog_service.h"

class QLabel;

namespace velmora::dialogs {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    CAboutDlg(const AboutInfo& info, const std::filesystem::path& icon, QWidget* parent = nullptr);

    QLabel* HashLabel() const { return hash_; }

  private:
    QLabel* hash_;
};

}  // namespace velmora::dialogs
