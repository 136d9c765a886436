// The comment and annotations of one move: three lists ("!, ?", "+-, =",
// "RR") and the comment text. A list shows nothing selected when the move's
// annotation is not one it offers; that annotation is then kept unless the
// user picks an entry.
#pragma once

#include <QDialog>
#include <array>

#include "app/message_catalog.h"
#include "game/comment_edit.h"
#include "game/move_node.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace velmora::dialogs {

class CCommentDlg : public QDialog {
  public:
    CCommentDlg(const game::MoveNode& node, const app::MessageCatalog& catalog,
                QWidget* parent = nullptr);

    // The dialog's answer; apply it with game::ApplyCommentEdit after OK.
    game::CommentEdit Edit() const;

    QComboBox* List(int group) const { return lists_[static_cast<std::size_t>(group)]; }
    QPlainTextEdit* TextEdit() const { return text_; }
    QLabel* MoveLabel() const { return move_; }

  private:
    game::CommentEdit start_;
    std::array<QComboBox*, 3> lists_{};
    QPlainTextEdit* text_;
    QLabel* move_;
};

}  // namespace velmora::dialogs
