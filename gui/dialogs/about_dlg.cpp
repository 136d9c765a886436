/*
 * Shows what the program is, how large the engine's hash is and whom it thanks. The constructor
 * builds everything once from the AboutInfo texts and the icon path; only the hash label is kept
 * in a member, so that HashLabel can hand it out. The icon stands to the left of a text column,
 * and OK accepts the dialog.
 */
#include "dialogs/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora::dialogs {
namespace {

QLabel* PlainLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would be drawn as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(const AboutInfo& info, const std::filesystem::path& icon, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QString::fromStdU16String(info.productName));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icon"));
    const QPixmap pixmap(QString::fromStdString(icon.string()));
    // A missing or unreadable icon gives a null pixmap; the label then stays empty and the rest
    // still shows. A 128 x 64 picture becomes 64 x 32, since the aspect ratio is kept.
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* name = PlainLabel(QString::fromStdU16String(info.productName), this, "productName");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    hash_ = PlainLabel(QString::fromStdU16String(info.hashText), this, "hashSize");
    auto* engine = PlainLabel(QString::fromStdU16String(info.engineName), this, "engineName");
    // A hidden label takes no room in the layout, so an empty engine name leaves no blank line.
    engine->setVisible(!info.engineName.empty());
    auto* thanks = PlainLabel(QString::fromStdU16String(info.thanksLabel), this, "thanksTo");
    auto* list = PlainLabel(
        QStringLiteral("The Qt Project, GoogleTest and Google Benchmark, libcurl and cpp-httplib,\n"
                       "the DejaVu fonts, Debian's chess engines and PGN tools,\n"
                       "and every player who shares games in PGN."),
        this, "thanksList");

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(hash_);
    text->addWidget(engine);
    text->addSpacing(8);
    text->addWidget(thanks);
    text->addWidget(list);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

}  // namespace velmora::dialogs
