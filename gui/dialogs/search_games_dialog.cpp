/*
 * Turns a search filter into an editable form and the form back into a filter. The constructor
 * builds the fields from the request and fills them through Show; ClearAll fills them again from a
 * default filter, and Filter reads the fields afresh at each call. White and Black share one
 * sorted model of player names. OK and Statistics both close the form as accepted, and only the
 * statistics_ flag tells them apart.
 */
#include "dialogs/search_games_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

#include "chess/text_encoding.h"

namespace velmora::dialogs {
namespace {

using app::MessageKey;

QString Decoded(std::string_view bytes) {
    return QString::fromStdU16String(chess::DecodeText(bytes));
}

// Blanks around a name are dropped, so a field holding only spaces gives the same empty string as
// an untouched one.
std::string Encoded(const QString& text) {
    return chess::EncodeUtf8(text.trimmed().toStdU16String());
}

// The names of a list, sorted without regard to case as the combo boxes
// and their completion (a binary search on the sorted list) want them.
QStringList SortedNames(const std::vector<std::string>* names) {
    QStringList list;
    // Without a list the field still takes typed text; it just has nothing to suggest.
    if (!names) return list;
    list.reserve(static_cast<qsizetype>(names->size()));
    for (const std::string& name : *names) list.append(Decoded(name));
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Equality here minds case although the sort does not: "Smith", "Smith" shrinks to one entry,
    // while "Smith", "SMITH" stays two.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// An editable name field over a shared list of names: a typed prefix
// offers the names it begins. A list of a hundred thousand names costs
// nothing until it is opened.
QComboBox* NameField(QStringListModel* names, const QString& objectName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    // By default Enter would add the typed text to the model, which White and Black share and
    // which must stay sorted.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The width comes from the 22 characters set below, so the box need not measure every name in
    // the list.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(22);
    box->setModel(names);
    box->setMaxVisibleItems(16);
    auto* completer = new QCompleter(names, box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // This is a promise to the completer, which does not sort by itself: a model in another order
    // than that of SortedNames would make it miss names.
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    box->setCompleter(completer);
    // A combo box selects its first entry when it gets a model; without these two lines the form
    // would open with a name already chosen.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

QLineEdit* NumberField(int maxLength, const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The pattern has no minus sign, so the negative value that stands for "not set" cannot be
    // typed; an empty field is allowed.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaxLength(maxLength);
    // Room for eight digits and 12 pixels more: with digits 7 pixels wide this gives 7 * 8 + 12 =
    // 68.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12);
    return edit;
}

// A negative value means that the criterion is not set and shows as an empty field, which NumberOf
// turns back into -1. Zero is a real value and shows as 0.
QString NumberText(std::int32_t value) {
    return value < 0 ? QString() : QString::number(value);
}

// "The number formed by its first `digits` characters", -1 when empty.
std::int32_t NumberOf(const QString& text, int digits) {
    const QString part = text.trimmed().left(digits);
    if (part.isEmpty()) return -1;
    bool ok = false;
    const int value = part.toInt(&ok);
    // Text that is not a number counts as not set, like an empty field.
    return ok ? value : -1;
}

// The applies-to list in the order it shows: Both, One side, White, Black.
constexpr std::array<std::int32_t, 4> kAppliesCodes = {database::EloBoth, database::EloEitherSide,
                                                       database::EloWhite, database::EloBlack};

}  // namespace

// The name lists are copied into the two models here, so the vectors the request points to are not
// needed once the constructor returns.
SearchGamesDialog::SearchGamesDialog(const SearchGamesRequest& request,
                                     const app::MessageCatalog& catalog, QWidget* parent)
    : QDialog(parent),
      catalog_(catalog),
      offerCurrentPosition_(request.offerCurrentPosition),
      currentPositionKey_(request.currentPositionKey) {
    setObjectName(QStringLiteral("searchGamesDialog"));
    setWindowTitle(Text(MessageKey::SearchGames));
    players_ = new QStringListModel(SortedNames(request.players), this);
    events_ = new QStringListModel(SortedNames(request.events), this);

    white_ = NameField(players_, QStringLiteral("white"), this);
    black_ = NameField(players_, QStringLiteral("black"), this);
    event_ = NameField(events_, QStringLiteral("event"), this);
    ignoreColors_ = new QCheckBox(Text(MessageKey::IgnoreColors), this);
    ignoreColors_->setObjectName(QStringLiteral("ignoreColors"));
    yearFrom_ = NumberField(8, QStringLiteral("yearFrom"), this);
    yearTo_ = NumberField(8, QStringLiteral("yearTo"), this);
    eloFrom_ = NumberField(5, QStringLiteral("eloFrom"), this);
    eloTo_ = NumberField(5, QStringLiteral("eloTo"), this);
    eloApplies_ = new QComboBox(this);
    eloApplies_->setObjectName(QStringLiteral("eloApplies"));
    // The entries must stand in the order of kAppliesCodes: the row index is all that links a text
    // to its code.
    for (MessageKey key :
         {MessageKey::Both, MessageKey::OneSide, MessageKey::White, MessageKey::Black})
        eloApplies_->addItem(Text(key));
    // Show and Filter rely on this order: 0 is a win for White, 1 a draw, 2 a win for Black.
    const std::array<const char*, 3> resultTexts = {"1-0", "1/2", "0-1"};
    for (std::size_t i = 0; i < results_.size(); ++i) {
        results_[i] = new QCheckBox(QString::fromLatin1(resultTexts[i]), this);
        results_[i]->setObjectName(QStringLiteral("result%1").arg(i));
    }
    currentPosition_ = new QCheckBox(Text(MessageKey::CurrentPosition), this);
    currentPosition_->setObjectName(QStringLiteral("currentPosition"));
    currentPosition_->setVisible(request.offerCurrentPosition);
    clearAll_ = new QPushButton(Text(MessageKey::ClearAll), this);
    clearAll_->setObjectName(QStringLiteral("clearAll"));
    // Buttons in a dialog are automatic defaults unless told otherwise; Enter is meant for OK, not
    // for wiping the form.
    clearAll_->setAutoDefault(false);
    connect(clearAll_, &QPushButton::clicked, this, &SearchGamesDialog::ClearAll);
    statisticsButton_ = new QPushButton(Text(MessageKey::OnlineBookStatistics), this);
    statisticsButton_->setObjectName(QStringLiteral("statistics"));
    statisticsButton_->setAutoDefault(false);
    connect(statisticsButton_, &QPushButton::clicked, this, [this] {
        // Set before accept(), so that code reacting to the closing already sees which button was
        // used.
        statistics_ = true;
        accept();
    });

    auto* group = new QGroupBox(Text(MessageKey::SearchForGames), this);
    auto* form = new QFormLayout(group);
    form->addRow(Text(MessageKey::White), white_);
    form->addRow(Text(MessageKey::Black), black_);
    form->addRow(QString(), ignoreColors_);
    const QString eventLabel = QString::fromStdU16String(request.eventLabel).remove(u'&');
    form->addRow(eventLabel.isEmpty() ? Text(MessageKey::Event) : eventLabel, event_);
    auto* years = new QHBoxLayout;
    years->addWidget(yearFrom_);
    years->addWidget(new QLabel(QStringLiteral("–"), this));
    years->addWidget(yearTo_);
    years->addStretch();
    form->addRow(Text(MessageKey::Date), years);
    auto* elo = new QHBoxLayout;
    elo->addWidget(eloFrom_);
    elo->addWidget(new QLabel(QStringLiteral("–"), this));
    elo->addWidget(eloTo_);
    elo->addWidget(eloApplies_);
    elo->addStretch();
    form->addRow(QStringLiteral("Elo"), elo);
    auto* results = new QHBoxLayout;
    for (QCheckBox* box : results_) results->addWidget(box);
    results->addStretch();
    form->addRow(Text(MessageKey::Result), results);
    form->addRow(QString(), currentPosition_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(MessageKey::Cancel));
    // Neither ResetRole nor ActionRole closes the dialog or changes a field; the clicked
    // connections made above do the work.
    buttons->addButton(clearAll_, QDialogButtonBox::ResetRole);
    buttons->addButton(statisticsButton_, QDialogButtonBox::ActionRole);
    statisticsButton_->setVisible(request.offerStatistics);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // Comes after all fields exist, since Show writes to every one of them.
    Show(request.filter);
    white_->setFocus();
}

// Qt takes & in a label or button as a shortcut mark, and a window title would show it as it is,
// so it is removed.
QString SearchGamesDialog::Text(MessageKey key) const {
    return QString::fromStdU16String(catalog_.Text(key)).remove(QLatin1Char('&'));
}

void SearchGamesDialog::Show(const database::SearchFilter& filter) {
    white_->setEditText(Decoded(filter.white));
    black_->setEditText(Decoded(filter.black));
    event_->setEditText(Decoded(filter.event));
    ignoreColors_->setChecked(filter.ignoreColors != 0);
    yearFrom_->setText(NumberText(filter.yearFrom));
    yearTo_->setText(NumberText(filter.yearTo));
    eloFrom_->setText(NumberText(filter.eloFrom));
    eloTo_->setText(NumberText(filter.eloTo));
    // A code that is not in the table leaves index 0, which is Both.
    int applies = 0;
    for (std::size_t i = 0; i < kAppliesCodes.size(); ++i)
        if (kAppliesCodes[i] == filter.eloApplies) applies = static_cast<int>(i);
    eloApplies_->setCurrentIndex(applies);
    results_[0]->setChecked(filter.whiteWins != 0);
    results_[1]->setChecked(filter.draw != 0);
    results_[2]->setChecked(filter.blackWins != 0);
    // A filter kept from a search with a position must not tick the box where it is hidden, as the
    // user could not untick it.
    currentPosition_->setChecked(offerCurrentPosition_ && filter.currentPosition != 0);
}

// What an empty form holds is decided by the member defaults of SearchFilter; a change there
// changes this button too.
void SearchGamesDialog::ClearAll() {
    database::SearchFilter cleared;
    Show(cleared);
}

database::SearchFilter SearchGamesDialog::Filter() const {
    database::SearchFilter filter;
    filter.white = Encoded(white_->currentText());
    filter.black = Encoded(black_->currentText());
    filter.event = Encoded(event_->currentText());
    filter.ignoreColors = ignoreColors_->isChecked() ? 1 : 0;
    // The year fields take eight digits but only the first four count: 19720711 gives 1972, and 85
    // stays 85.
    filter.yearFrom = NumberOf(yearFrom_->text(), 4);
    filter.yearTo = NumberOf(yearTo_->text(), 4);
    filter.eloFrom = NumberOf(eloFrom_->text(), 5);
    filter.eloTo = NumberOf(eloTo_->text(), 5);
    // A combo box without a selection reports -1, which the clamp turns into 0, so the table is
    // never read outside its four entries.
    filter.eloApplies = kAppliesCodes[static_cast<std::size_t>(
        std::clamp(eloApplies_->currentIndex(), 0, static_cast<int>(kAppliesCodes.size()) - 1))];
    filter.whiteWins = results_[0]->isChecked() ? 1 : 0;
    filter.draw = results_[1]->isChecked() ? 1 : 0;
    filter.blackWins = results_[2]->isChecked() ? 1 : 0;
    // The key goes along only with a ticked box; otherwise both members keep their defaults.
    if (offerCurrentPosition_ && currentPosition_->isChecked()) {
        filter.currentPosition = 1;
        filter.positionKey = currentPositionKey_;
    }
    return filter;
}

}  // namespace velmora::dialogs
