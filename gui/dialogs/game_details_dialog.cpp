/*
 * Edits a game's header and, in save mode, the choice of the database that receives it. The
 * constructor fills the fields and tags_ from the request; one edit, tagValue_, serves Round, the
 * two ratings and the other tags in turn, so its text has to be stored before the selection moves.
 * OK runs accept, which can refuse and keep the dialog open. Header then builds the result on a
 * copy of original_, so whatever has no field here passes through unchanged.
 */
#include "dialogs/game_details_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/desktop_texts.h"
#include "chess/text_encoding.h"
#include "database/game_io.h"
#include "dialogs/database_work.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

QString Decoded(std::string_view bytes) {
    return QString::fromStdU16String(chess::DecodeText(bytes));
}

// What a field gives back: the bytes it was filled from while its text is
// unchanged (a Latin-1 name stays Latin-1), else the typed text as UTF-8.
std::string Back(const std::string& original, const QString& text) {
    if (Decoded(original) == text) return original;
    return chess::EncodeUtf8(text.toStdU16String());
}

QComboBox* PlayerField(const QString& objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    // Enter in an editable combo box would otherwise add the typed name to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(22);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QLineEdit* TextField(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

}  // namespace

GameDetailsDialog::GameDetailsDialog(const GameDetailsRequest& request,
                                     const app::MessageCatalog& catalog, DialogService& services,
                                     QWidget* parent)
    : QDialog(parent),
      original_(request.header),
      saveMode_(request.saveMode),
      database_(request.database),
      catalog_(catalog),
      services_(services) {
    setObjectName(QStringLiteral("gameDetailsDialog"));
    setWindowTitle(Text(MessageKey::GameDetails));
    const game::GameHeader& header = request.header;

    // Empty names become those of the players title; the lists offer both
    // names, the engine's and the player's.
    const QString engineName = QString::fromStdU16String(request.engineName).remove(u'&');
    const QString playerName = QString::fromStdU16String(request.playerName).remove(u'&');
    QString whiteName = Decoded(header.white);
    QString blackName = Decoded(header.black);
    // The replacement is real field text, not a hint: Back later finds it different from the empty
    // original, so Header returns the filled-in name even when the user types nothing.
    if (whiteName.isEmpty()) whiteName = request.engineWhite ? engineName : playerName;
    if (blackName.isEmpty()) blackName = request.engineWhite ? playerName : engineName;
    QStringList names{whiteName};
    // Names already in the list are left out. Stored players A and B with engine E and player P
    // give four entries; two empty fields give only E and P.
    if (blackName != whiteName) names.append(blackName);
    if (!names.contains(engineName)) names.append(engineName);
    if (!names.contains(playerName)) names.append(playerName);
    white_ = PlayerField(QStringLiteral("white"), this);
    black_ = PlayerField(QStringLiteral("black"), this);
    white_->addItems(names);
    black_->addItems(names);
    white_->setEditText(whiteName);
    black_->setEditText(blackName);

    event_ = TextField(QStringLiteral("event"), this);
    event_->setText(Decoded(header.event));
    site_ = TextField(QStringLiteral("site"), this);
    site_->setText(Decoded(header.site));
    date_ = TextField(QStringLiteral("date"), this);
    date_->setText(Decoded(header.date));
    result_ = new QComboBox(this);
    result_->setObjectName(QStringLiteral("result"));
    for (const char* text : {"1-0", "1/2", "0-1", "*"}) result_->addItem(QString::fromLatin1(text));
    // The list order has to match the values of GameResult, since the index is cast from it here
    // and back to it in Header. A value outside 0 to 3 is pulled to the nearest end.
    result_->setCurrentIndex(std::clamp(static_cast<int>(header.result), 0, 3));

    // Slots 0 to 2 are fixed, as Header reads them by number; the other tags follow from 3. The
    // selector gets its entries in the same order, so its index is also the index into tags_.
    tags_.emplace_back("Round", Decoded(header.round));
    tags_.emplace_back("WhiteElo", QString::fromStdString(game::EloText(header.whiteElo)));
    tags_.emplace_back("BlackElo", QString::fromStdString(game::EloText(header.blackElo)));
    for (const auto& [name, value] : header.otherTags) tags_.emplace_back(name, Decoded(value));
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("tagSelector"));
    selector_->addItem(Text(MessageKey::Round));
    selector_->addItem(Text(MessageKey::EloWhite));
    selector_->addItem(Text(MessageKey::EloBlack));
    for (std::size_t i = 3; i < tags_.size(); ++i) selector_->addItem(Decoded(tags_[i].first));
    tagValue_ = TextField(QStringLiteral("tagValue"), this);
    tagValue_->setText(tags_[0].second);
    // Connected only now that the entries are in and tagValue_ exists: adding the first entry
    // moves the index from -1 to 0, and SelectorChanged would have used an edit not yet created.
    connect(selector_, &QComboBox::currentIndexChanged, this, &GameDetailsDialog::SelectorChanged);
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(selector_);
    tagRow->addWidget(tagValue_, 1);

    databaseLabel_ = new QLabel(Text(MessageKey::SaveInDatabase), this);
    databaseName_ = TextField(QStringLiteral("databaseName"), this);
    databaseName_->setReadOnly(true);
    databaseButton_ = new QPushButton(QStringLiteral("…"), this);
    databaseButton_->setObjectName(QStringLiteral("chooseDatabase"));
    // Push buttons in a QDialog are auto-default, so Enter would press this one while it has the
    // focus.
    databaseButton_->setAutoDefault(false);
    connect(databaseButton_, &QPushButton::clicked, this, &GameDetailsDialog::ChooseDatabase);
    auto* databaseRow = new QHBoxLayout;
    databaseRow->addWidget(databaseName_, 1);
    databaseRow->addWidget(databaseButton_);
    replace_ = new QCheckBox(Text(MessageKey::ReplaceGame), this);
    replace_->setObjectName(QStringLiteral("replace"));

    auto* form = new QFormLayout;
    form->addRow(Text(MessageKey::White), white_);
    form->addRow(Text(MessageKey::Black), black_);
    form->addRow(Text(MessageKey::Event), event_);
    form->addRow(Text(MessageKey::Site), site_);
    form->addRow(Text(MessageKey::Date), date_);
    form->addRow(Text(MessageKey::Result), result_);
    form->addRow(tagRow);
    form->addRow(databaseLabel_, databaseRow);
    form->addRow(QString(), replace_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(MessageKey::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &GameDetailsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GameDetailsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The save widgets are built in both modes and only hidden, so ShowDatabase can use them
    // without a check.
    databaseLabel_->setVisible(saveMode_);
    databaseName_->setVisible(saveMode_);
    databaseButton_->setVisible(saveMode_);
    // Replacing needs a game already loaded from this database; a currentGame of 0 rules it out.
    replaceOffered_ = saveMode_ && database_ && database_->currentGame != 0;
    replace_->setVisible(replaceOffered_);
    ShowDatabase();
    // Room for a database's path and long names.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 64);
    white_->setFocus();
}

QString GameDetailsDialog::Text(MessageKey key) const {
    return QString::fromStdU16String(catalog_.Text(key)).remove(QLatin1Char('&'));
}

void GameDetailsDialog::ShowDatabase() {
    databaseName_->setText(database_ ? QString::fromStdString(database_->fileName) : QString());
}

// Writes the edit back to the slot that selected_ names, so it must run before selected_ moves on.
void GameDetailsDialog::StoreTagValue() {
    if (selected_ >= 0 && selected_ < static_cast<int>(tags_.size()))
        tags_[static_cast<std::size_t>(selected_)].second = tagValue_->text();
}

// Going from Round (0) to EloWhite (1) first stores the edit's text in tags_[0], then shows
// tags_[1].
void GameDetailsDialog::SelectorChanged(int index) {
    StoreTagValue();
    selected_ = index;
    if (index >= 0 && index < static_cast<int>(tags_.size()))
        tagValue_->setText(tags_[static_cast<std::size_t>(index)].second);
}

// Yes to the question opens an existing file, No creates one. Either way the switch is made on the
// database object the request handed in. Backing out of the file chooser returns early and keeps
// the replace offer as it was.
void GameDetailsDialog::ChooseDatabase() {
    if (!database_) return;
    const std::u16string label =
        app::Text(app::DesktopText::IndexingDatabase, catalog_.SelectedMenuBar());
    if (services_.AskYesNo(catalog_.Text(MessageKey::SaveInOldDatabase),
                           catalog_.Text(MessageKey::GameDetails))) {
        const auto file = services_.OpenDatabaseFile(u"Select Database");
        if (!file) return;
        bool opened = false;
        const bool done = RunDatabaseWork(services_, *database_, label,
                                          [&] { opened = database_->OpenDatabase(*file); });
        // A cancelled run gets no message, because the user ended it; a run that finished without
        // opening the file is an error.
        if (done && !opened) services_.ShowMessage(catalog_.Text(MessageKey::CannotOpenFiles));
    } else {
        const auto file = services_.SaveDatabaseFile(u"New Database");
        if (!file) return;
        // The new file is opened only if creating it succeeded; a failure of either step shows the
        // same message.
        if (!database_->CreateDatabase(*file) || !database_->OpenDatabase(*file))
            services_.ShowMessage(catalog_.Text(MessageKey::CannotCreateNewDatabase));
    }
    // A game of another database cannot be replaced.
    replaceOffered_ = false;
    replace_->setChecked(false);
    replace_->setVisible(false);
    ShowDatabase();
}

bool GameDetailsDialog::Replace() const {
    // The tick alone is not enough, because the offer ends once the database is switched or the
    // loaded game is found to be gone.
    return replaceOffered_ && replace_->isChecked();
}

void GameDetailsDialog::accept() {
    if (saveMode_ && (!database_ || database_->fileName.empty())) {
        services_.ShowMessage(catalog_.Text(MessageKey::PleaseEnterDBName));
        return;
    }
    // Takes in the tag still being edited, which no selector change has stored yet.
    StoreTagValue();
    if (Replace()) {
        game::GameHeader loaded;
        // The index is renewed before currentGame is looked at, so the check and the header read
        // both use the state after the renewal.
        if (database_->ChangedSinceIndexed()) database_->RenewIndexIfChanged();
        if (database_->currentGame == 0 ||
            !database::ReadGameHeader(*database_, database_->currentGame, loaded)) {
            // The game last loaded is gone (the file was changed elsewhere).
            services_.ShowMessage(catalog_.Text(MessageKey::CannotReplaceGame));
            replaceOffered_ = false;
            replace_->setChecked(false);
            replace_->setVisible(false);
            return;
        }
        // The names come from the stored game and not from the fields, so the user sees which game
        // would be overwritten.
        const QString question =
            Text(MessageKey::ReplaceThisGame) +
            QStringLiteral("\n%1 - %2").arg(Decoded(loaded.white), Decoded(loaded.black));
        if (!services_.AskYesNo(question.toStdU16String(), catalog_.Text(MessageKey::GameDetails)))
            return;
    }
    QDialog::accept();
}

game::GameHeader GameDetailsDialog::Header() const {
    game::GameHeader header = original_;
    header.white = Back(original_.white, white_->currentText());
    header.black = Back(original_.black, black_->currentText());
    header.event = Back(original_.event, event_->text());
    header.site = Back(original_.site, site_->text());
    header.date = Back(original_.date, date_->text());
    header.result = static_cast<game::GameResult>(std::clamp(result_->currentIndex(), 0, 3));
    // The selector's values: the one being edited as the edit shows it.
    std::vector<std::pair<std::string, QString>> tags = tags_;
    // Header is const, so the open edit is merged into a copy instead of through StoreTagValue.
    if (selected_ >= 0 && selected_ < static_cast<int>(tags.size()))
        tags[static_cast<std::size_t>(selected_)].second = tagValue_->text();
    header.round = Back(original_.round, tags[0].second);
    // An unchanged text leaves both the number and the kept text alone. When the field showed 2400
    // and now reads 2450, the number is parsed anew and the kept text dropped, so the two cannot
    // disagree.
    const auto elo = [](const QString& text, std::int16_t old, std::optional<std::string>& kept,
                        std::int16_t& elo) {
        if (text == QString::fromStdString(game::EloText(old))) return;
        elo = game::EloFromText(text.trimmed().toStdString());
        kept.reset();
    };
    elo(tags[1].second, original_.whiteElo, header.whiteEloText, header.whiteElo);
    elo(tags[2].second, original_.blackElo, header.blackEloText, header.blackElo);
    for (std::size_t i = 3; i < tags.size(); ++i) {
        // A tag that is not found counts as empty, so Back still has an old value to compare with.
        const std::string* old = original_.otherTags.Find(tags[i].first);
        header.otherTags.Set(tags[i].first, Back(old ? *old : std::string(), tags[i].second));
    }
    return header;
}

}  // namespace velmora::dialogs
