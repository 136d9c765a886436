/*
 * Lists the children of the current node and turns a button press into an AddMoveAnswer. The
 * constructor builds one row per child, in sibling order, and three choice buttons that lead to
 * Choose, which stores the button and the row before it accepts. Cancel goes to reject and leaves
 * answer_ as it was constructed.
 */
#include "dialogs/add_move_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "game/notation_text.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

// Drops the menus' mnemonic mark, which a button would otherwise show as an underlined letter.
QString Plain(const std::u16string& text) {
    return QString::fromStdU16String(text).remove(QLatin1Char('&'));
}

}  // namespace

CAddMoveDlg::CAddMoveDlg(const game::MoveNode& current, const app::MessageCatalog& catalog,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("addMoveDialog"));
    setWindowTitle(Plain(catalog.Text(MessageKey::AddMove)));
    lines_ = new QListWidget(this);
    lines_->setObjectName(QStringLiteral("lines"));
    const std::u16string& brackets = catalog.Text(MessageKey::MainLineBrackets);
    for (const game::MoveNode* child = current.firstChild; child; child = child->nextSibling)
        lines_->addItem(QString::fromStdU16String(game::LineSummary(*child, brackets)));
    // Without children the list is empty and the current row stays -1, which Choose would pass on.
    lines_->setCurrentRow(0);
    auto* label = new QLabel(Plain(catalog.Text(MessageKey::OldMoves)), this);
    label->setBuddy(lines_);

    const struct {
        game::AddMoveButton button;
        MessageKey text;
        const char* name;
    } choices[] = {{game::AddMoveNewLine, MessageKey::AddNewLine, "newLine"},
                   {game::AddMoveNewMainLine, MessageKey::AddNewMainLine, "newMainLine"},
                   {game::AddMoveOverwriteLine, MessageKey::Overwrite, "overwrite"}};
    auto* row = new QHBoxLayout;
    for (const auto& choice : choices) {
        auto* button = new QPushButton(Plain(catalog.Text(choice.text)), this);
        button->setObjectName(QString::fromLatin1(choice.name));
        const game::AddMoveButton which = choice.button;
        connect(button, &QPushButton::clicked, this, [this, which] { Choose(which); });
        // The button values start at 1, so overwrite (3) lands in buttons_[2]; Button subtracts
        // the same 1.
        buttons_[choice.button - 1] = button;
        row->addWidget(button);
    }
    cancel_ = new QPushButton(Plain(catalog.Text(MessageKey::Cancel)), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel_);
    buttons_[0]->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lines_);
    layout->addLayout(row);
}

// A value outside the three choices gives null instead of an index beyond buttons_.
QPushButton* CAddMoveDlg::Button(game::AddMoveButton button) const {
    if (button < game::AddMoveNewLine || button > game::AddMoveOverwriteLine) return nullptr;
    return buttons_[button - 1];
}

void CAddMoveDlg::Choose(game::AddMoveButton button) {
    answer_.button = button;
    // The row equals the child's position among its siblings, because the constructor adds the
    // rows in that order.
    answer_.selectedLine = lines_->currentRow();
    accept();
}

}  // namespace velmora::dialogs
