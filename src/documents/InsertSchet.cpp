/*
 * Implements the document editor's construction, the ways in that show and clear it, the close
 * question, and its reactions to buttons, keys and tabs. The constructor builds the controls
 * before it derives the field mapping from them, because the mapping keeps pointers to those
 * controls. Handlers that may throw run through guarded, which shows the error through the dialog
 * service so it does not leave the handler. Each party handler goes through party(), which pairs
 * the party's controls with its table, data source, card and picker caption. In change mode a
 * picker edits the party's card; in new mode it picks a client from the directory, copies that row
 * into the boxes and remembers the client id in picked_.
 */
#include "documents/InsertSchet.h"

#include "database/DMAuto.h"
#include "directories/SprAdress.h"
#include "directories/SprMat.h"
#include "documents/DoverCard.h"
#include "documents/InsertSchetRecord.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "documents/SprKlient.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

namespace {} // namespace

// The services are held by reference and the windows by value, but Windows holds only references,
// so every window it names must live as long as the editor.
TFInsertSchet::TFInsertSchet(DialogService &dialogs, TDMA &dma, Windows windows, QWidget *parent)
    : QWidget(parent), w_(std::make_unique<EditorWidgets>()), dialogs_(dialogs), dma_(dma),
      windows_(windows) {
    buildWidgets();
    // documentFields stores pointers to the controls, so it can only run after buildWidgets has
    // created them.
    fields_ = documentFields(*w_);
    setUpKeyboard();
    connectHandlers();
    w_->DateDoc->setDate(QDate::currentDate());
    // The timer drives CheckKeyBoardLang, which keeps the RU/EN indicators in step with the active
    // keyboard layout.
    w_->TimerCheckKeyBoardLang->start();
}

TFInsertSchet::~TFInsertSchet() {
    // The keyboard service outlives the editor: forget our boxes there.
    for (QWidget *w : findChildren<QWidget *>())
        windows_.keyboard.detach(w);
}

// Forwards to the free mv::guarded with this editor's dialog service and this window as parent.
// Its result is dropped here; FormCloseQuery calls mv::guarded directly because it needs that
// result.
template <typename F> void TFInsertSchet::guarded(F &&handler) {
    mv::guarded(dialogs_, this, std::forward<F>(handler));
}

// Returns the dialog's result code, which callers compare with QDialog::Accepted.
int TFInsertSchet::execAbove(QDialog &dialog) {
    return mv::execAbove(dialog, this);
}

// Maps a party to its table, data source and card in the data module, and to its picker caption.
// Buyer breaks out of the switch to the final return, and so does any value outside the three
// cases.
TFInsertSchet::PartyLinks TFInsertSchet::party(Party which) const {
    PartyWidgets &w = w_->party(which);
    switch (which) {
    case Party::Seller:
        return {w, &dma_.ADOTSprKlientProd, &dma_.DSSprKlientProd, &windows_.sellerCard, u"Выбор продавца"_s};
    case Party::Representative:
        return {w, &dma_.ADOTSprKlientDover, &dma_.DSSprKlientDover, &windows_.representativeCard,
                u"Выбор доверителя"_s};
    case Party::Buyer:
        break;
    }
    return {w, &dma_.ADOTSprKlientPokup, &dma_.DSSprKlientPokup, &windows_.buyerCard,
            u"Выбор покупателя (собственника)"_s};
}

// Handlers that may throw are wrapped in guarded inside lambdas. The plain ones (close, the minus
// buttons, the timer and the transit date) are connected directly.
void TFInsertSchet::connectHandlers() {
    EditorWidgets &w = *w_;
    connect(w.closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The calibration button only re-emits calibrationRequested; the editor does nothing else with
    // it.
    connect(w.BitBtnOffsets, &QPushButton::clicked, this, &TFInsertSchet::calibrationRequested);
    connect(w.TimerCheckKeyBoardLang, &QTimer::timeout, this, &TFInsertSchet::CheckKeyBoardLang);
    connect(w.DateTranzit, &DateBox::dateAcceptedFromCalendar, this, &TFInsertSchet::DateTranzitAccepted);
    connect(w.Model, &LookupBox::ellipsisClicked, this,
            [this] { guarded([this] { ModelEllipsisClick(); }); });
    connect(w.Model, &LookupBox::minusClicked, this, &TFInsertSchet::ModelMinusClick);
    connect(w.Creator, &LookupBox::minusClicked, this, &TFInsertSchet::CreatorMinusClick);
    // Tab 1 (transit) refills the ownership defaults, and tab 2 (PTS) rebuilds its special marks,
    // each time that tab becomes current. Tab 0 triggers nothing.
    connect(w.pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            onTransitTabShown();
        else if (index == 2)
            onPtsTabShown();
    });

    // Fixes which list each add button feeds: the button stores that list's current text as a new
    // choice.
    const std::pair<QToolButton *, TextChoiceBox *> adders[] = {
        {w.addPtsIssuer, w.PTSVidan},
        {w.addOwnershipDocument, w.NameDocVladel},
        {w.addOwnershipIssuer, w.VidanDocVladel},
        {w.addRegistrationIssuer, w.VidanGBDD},
        {w.addOfficial, w.Otv},
        {w.addDeregistrationMark, w.SnatSUcheta},
    };
    for (const auto &[button, list] : adders) {
        button->setText(u"+"_s);
        button->setToolTip(u"Добавить текст в список"_s);
        // The list pointer is captured by value, so each lambda keeps its own list after the loop
        // ends.
        connect(button, &QToolButton::clicked, this,
                [this, list = list] { guarded([this, list] { AddTextChoice(list); }); });
    }

    for (const Party which : {Party::Seller, Party::Representative, Party::Buyer}) {
        const PartyWidgets &p = w.party(which);
        connect(p.picker, &QToolButton::clicked, this,
                [this, which] { guarded([this, which] { PartyPickerClick(which); }); });
        connect(p.addressButton, &QPushButton::clicked, this,
                [this, which] { guarded([this, which] { AddressClick(which); }); });
        // F3 pressed in a surname box reaches eventFilter, which starts that party's lookup.
        p.surname->installEventFilter(this);
    }
    // The model box is filtered for its focus loss, which runs the manufacturer lookup.
    w.Model->installEventFilter(this);

    // Each right-clicked box is remembered in contextTarget_ before the shared Contexts menu
    // opens. ContextItemClick then knows where to write when no box has focus.
    for (QLineEdit *box : w.contextBoxes)
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint &pos) {
            contextTarget_ = box;
            w_->Contexts->exec(box->mapToGlobal(pos));
        });
    // Each menu action passes its own caption as the text to put into the box.
    connect(w.absentAction, &QAction::triggered, this,
            [this] { ContextItemClick(w_->absentAction->text()); });
    connect(w.notSetAction, &QAction::triggered, this,
            [this] { ContextItemClick(w_->notSetAction->text()); });
}

// The mode is set before show(), because showEvent reads it for the caption when the window goes
// from hidden to shown. A minimised window is restored first. The clearing runs last, once the
// window is in front.
void TFInsertSchet::showCleared(int modeMarker) {
    setModeMarker(modeMarker);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    ClearFormFInsertSchet();
}

void TFInsertSchet::openNewDocument() {
    showCleared(0);
}

// The vehicle's values are written after the clearing, so they replace its defaults. The colour
// and every box not listed keep the state the clearing left.
void TFInsertSchet::openNewDocument(const VehicleDetails &d) {
    showCleared(0);
    EditorWidgets &w = *w_;
    w.DateDoc->setDate(d.date);
    w.Model->setText(d.make);
    w.DvigNo->setText(d.engineNo);
    w.SaccyNo->setText(d.chassisNo);
    w.KuzovNo->setText(d.bodyNo);
    w.RamaNo->setText(d.frameNo);
    w.YearCreate->setText(d.year);
    w.Vin->setText(d.vin);
    w.Price->setValue(d.price);
    w.Creator->setText(d.maker);
}

// Change mode: the seller and buyer cards are emptied before the register's current row fills the
// editor and then the two cards.
void TFInsertSchet::openForChange() {
    showCleared(1);
    windows_.sellerCard.ClearFormFProdCard();
    windows_.buyerCard.ClearFormFPokupCard();
    OpenSprSchet();
    OpenProdCard();
    OpenPokupCard();
}

void TFInsertSchet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Restoring a minimised window is not a showing.
    if (event->spontaneous())
        return;
    // A marker other than 0 or 1 leaves the caption as it was.
    if (modeMarker_ == 0)
        setWindowTitle(u"Ввод документов"_s);
    else if (modeMarker_ == 1)
        setWindowTitle(u"Изменение документов"_s);
    // Reopening runs guarded, so a failed query shows an error and the window still appears.
    guarded([this] { reopenPartyTables(); });
}

void TFInsertSchet::reopenPartyTables() {
    for (DataSet *table : {&dma_.ADOTSprKlientProd, &dma_.ADOTSprKlientDover, &dma_.ADOTSprKlientPokup}) {
        // Without a database there is nothing to reopen. Read anew in place:
        // a read that fails (a lost connection) leaves the table open, to be
        // read again once the connection is back.
        if (!table->isActive())
            continue;
        table->requery();
    }
}

// A false answer from FormCloseQuery vetoes the close, so the window and its content stay.
void TFInsertSchet::closeEvent(QCloseEvent *event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Yes allows the close only when the save neither threw nor declined. No closes without saving.
// Cancel, and any other answer, keeps the window open.
bool TFInsertSchet::FormCloseQuery() {
    const DialogService::Answer answer =
        dialogs_.message(DialogService::Kind::Confirmation, u"Записать данные в журнал?"_s,
                         DialogService::Buttons::YesNoCancel, this);
    switch (answer) {
    case DialogService::Answer::Yes: {
        // On failure nothing of the document was stored: the user corrects it
        // and closes again. So after No to a number already in the journal.
        bool stored = false;
        // mv::guarded gives false when SaveSprSchet threw. stored stays false when SaveSprSchet
        // returned false, as when the user refuses a duplicate number.
        return mv::guarded(dialogs_, this, [this, &stored] { stored = SaveSprSchet(); }) && stored;
    }
    case DialogService::Answer::No:
        return true;
    default:
        return false;
    }
}

// F3 in a party's surname box is consumed (returns true), so the box never sees it. Every other
// event is passed on, including the Model focus-out after its lookup.
bool TFInsertSchet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        for (const Party which : {Party::Seller, Party::Representative, Party::Buyer}) {
            if (watched == w_->party(which).surname) {
                guarded([this, which] { SurnameLookup(which); });
                return true;
            }
        }
    }
    if (watched == w_->Model && event->type() == QEvent::FocusOut) {
        // Opening the list or switching windows does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            guarded([this] { ModelExit(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Collects the Name column from the text table's current row (row 0 when there is none) to its
// last row. The same list goes to every text-choice box. An inactive table or a missing Name
// column gives every box an empty list.
void TFInsertSchet::FillTextLists() {
    QStringList names;
    const DataSet &texts = dma_.ADOTSprText;
    if (texts.isActive()) {
        const int field = texts.fieldIndex(u"Name"_s);
        for (int row = std::max(texts.currentRow(), 0); field >= 0 && row < texts.recordCount(); ++row)
            names << texts.valueAt(row, field).toString();
    }
    for (TextChoiceBox *list : w_->textLists)
        list->setChoices(names);
}

// Appends a row holding the list's current text and posts it. The table is then read again and all
// lists are refilled, so the new text appears in each of them, not only the one whose button was
// pressed.
void TFInsertSchet::AddTextChoice(TextChoiceBox *list) {
    DataSet &texts = dma_.ADOTSprText;
    texts.append();
    try {
        texts.setValue(u"Name"_s, Value(list->text()));
        texts.post();
    } catch (...) {
        // A text the database refuses leaves no half-made row behind.
        texts.cancel();
        // The error is rethrown after the cancel, so guarded still shows it to the user.
        throw;
    }
    texts.requery();
    FillTextLists();
}

// Takes the part of the model text chosen by ManufacturerLookupPart and finds the manufacturer
// whose EngNameCreator equals it; that KodCreator becomes the Creator key. With no match, or no
// KodCreator column, the key becomes 0. An empty model or a missing connection leaves Creator
// untouched.
void TFInsertSchet::ModelExit() {
    const QString model = w_->Model->text();
    if (model.isEmpty())
        return;
    Database *db = dma_.ADOConnection();
    if (!db)
        return;
    const ResultSet found = db->query(u"SELECT * FROM SprCreator WHERE EngNameCreator=:Part"_s,
                                      {{u"Part"_s, Value(ManufacturerLookupPart(model))}});
    int key = 0;
    const int column = found.columnIndex(u"KodCreator"_s);
    if (!found.rows.empty() && column >= 0)
        key = static_cast<int>(found.rows.front().at(static_cast<std::size_t>(column)).toInt());
    w_->Creator->setKey(key);
}

// Only an accepted picker changes the key. The key is read as KodModel from the model table's
// current row after the dialog closes. An inactive or empty table leaves the key unchanged.
void TFInsertSchet::ModelEllipsisClick() {
    if (execAbove(windows_.models) != QDialog::Accepted)
        return;
    const DataSet &models = dma_.ADOTSprModel;
    if (models.isActive() && !models.isEmpty())
        w_->Model->setKey(static_cast<int>(models.value(u"KodModel"_s).toInt()));
}

// Key 0 means no entry: savedValue stores nothing for a key of 0 or less.
void TFInsertSchet::ModelMinusClick() {
    w_->Model->setKey(0);
}

void TFInsertSchet::CreatorMinusClick() {
    w_->Creator->setKey(0);
}

// Runs on a date accepted from DateTranzit's calendar. TransitExpiry derives from it the end date
// put into DateTranzitOver.
void TFInsertSchet::DateTranzitAccepted(const QDate &date) {
    w_->DateTranzitOver->setDate(TransitExpiry(date));
}

// Each time the transit tab opens, the ownership document is set to this certificate-invoice: its
// name, series, number and date. The category and the maker are copied from the first tab. Text
// typed earlier in these boxes is overwritten.
void TFInsertSchet::onTransitTabShown() {
    EditorWidgets &w = *w_;
    w.NameDocVladel->setText(u"Справка-счет"_s);
    w.SerDocVladel->setText(w.documentSeries->text());
    w.NoDocVladel->setText(w.documentNumber->text());
    w.DateDocVladel->setDate(w.DateDoc->date());
    w.Kategor->setText(w.Kateg->text());
    w.FirmCreate->setText(w.Creator->text());
}

// The PTS marks are rebuilt whenever the tab opens, from the document's series, number and date
// and from the transit series and number. Any typed text is replaced.
void TFInsertSchet::onPtsTabShown() {
    const EditorWidgets &w = *w_;
    w.OsobOtmet->setText(PtsSpecialMarks(w.documentSeries->text(), w.documentNumber->text(),
                                         w.DateDoc->date(), w.TranzitSer->text(), w.TranzitNo->text()));
}

// A context box that has focus wins. Otherwise the box remembered when the menu opened is used. If
// that is not a line edit, qobject_cast gives null and nothing is written.
void TFInsertSchet::ContextItemClick(const QString &caption) {
    QLineEdit *target = nullptr;
    for (QLineEdit *box : w_->contextBoxes) {
        if (box->hasFocus())
            target = box;
    }
    if (!target)
        target = qobject_cast<QLineEdit *>(contextTarget_);
    if (target)
        target->setText(caption);
}

// In change mode the seven requisite boxes are copied onto the party's card and the card is shown;
// on OK they are copied back, and on Cancel the editor keeps its text. In new mode the client
// directory is bound to the party's data source, and on OK the chosen client is copied in.
void TFInsertSchet::PartyPickerClick(Party which) {
    const PartyLinks c = party(which);
    if (modeMarker_ == 1) {
        // Change mode: the party's card, with the requisites the register loaded.
        TFPartyCard &card = *c.card;
        const std::pair<QLineEdit *, QLineEdit *> boxes[] = {{c.w.surname, card.Name},
                                                             {c.w.name, card.NName},
                                                             {c.w.patronymic, card.OName},
                                                             {c.w.address, card.Adress},
                                                             {c.w.docSeries, card.PassportSer},
                                                             {c.w.docNumber, card.PassportNo},
                                                             {c.w.docIssuedBy, card.PassportVidan}};
        for (const auto &[editor, onCard] : boxes)
            onCard->setText(editor->text());
        if (execAbove(card) == QDialog::Accepted) {
            for (const auto &[editor, onCard] : boxes)
                editor->setText(onCard->text());
        }
        return;
    }

    windows_.clients.bindTo(*c.source, c.pickCaption);
    const bool chosen = execAbove(windows_.clients) == QDialog::Accepted;
    if (chosen)
        copyPickedClient(which);
    // Edits made in the directory show in the party table.
    if (c.table->isActive())
        c.table->refresh();
}

// Copies the party table's current row into the party's boxes and address parts; an inactive or
// empty table changes nothing. The address line is rebuilt from the parts by ComposeAddress. A
// null document kind becomes key 0.
void TFInsertSchet::copyPickedClient(Party which) {
    const PartyLinks c = party(which);
    PartyWidgets &p = c.w;
    const DataSet &t = *c.table;
    if (!t.isActive() || t.isEmpty())
        return;
    const auto text = [&t](const QString &field) {
        return t.value(field).toString();
    };
    p.surname->setText(text(u"NameKlient"_s));
    p.name->setText(text(u"NNameKlient"_s));
    p.patronymic->setText(text(u"ONameKlient"_s));
    p.birthDate->setDate(t.value(u"DateR"_s).toDate());

    AddressParts &a = p.parts;
    // An address level keeps its code only when the stored code is positive. For KodReg 77 the
    // code becomes "77" and the name comes from NameREG. A null or zero code clears both the code
    // and the name.
    const auto level = [&](const QString &codeField, const QString &nameField, QString &code, QString &name) {
        const Value stored = t.value(codeField);
        if (!stored.isNull() && stored.toInt() > 0) {
            code = QString::number(stored.toInt());
            name = text(nameField);
        } else {
            code.clear();
            name.clear();
        }
    };
    level(u"KodReg"_s, u"NameREG"_s, a.KodREG, a.NameREG);
    level(u"KodRaion"_s, u"NameRaion"_s, a.KodRaion, a.NameRaion);
    level(u"KodNasel"_s, u"NameNasel"_s, a.KodNasel, a.NameNasel);
    level(u"KodStreet"_s, u"NameStreet"_s, a.KodStreet, a.NameStreet);
    a.Home = text(u"Home"_s);
    a.Korpus = text(u"Korpus"_s);
    a.Kv = text(u"KV"_s);
    p.address->setText(ComposeAddress(a));

    const Value kind = t.value(u"KodDocUL"_s);
    p.docKind->setKey(kind.isNull() ? 0 : static_cast<int>(kind.toInt()));
    p.docSeries->setText(text(u"PassportSer"_s));
    p.docNumber->setText(text(u"PassportNom"_s));
    p.docIssuedBy->setText(text(u"PassportVidan"_s));

    // The requisites stored with the document come from this client.
    const Value id = t.value(u"IDKlient"_s);
    // picked_ is indexed by the Party value, so the three parties must map to slots 0, 1 and 2. A
    // null IDKlient forgets any earlier pick.
    auto &pick = picked_[static_cast<std::size_t>(which)];
    if (id.isNull())
        pick.reset();
    else
        pick = id.toInt();
}

// Finds clients whose surname equals the box text exactly. With none, or with no IDKlient column,
// focus moves to the name box. Otherwise the party table is moved to the lowest matching IDKlient
// and the picker runs as after a click.
void TFInsertSchet::SurnameLookup(Party which) {
    const PartyLinks c = party(which);
    Database *db = dma_.ADOConnection();
    if (!db)
        return;
    const ResultSet found = db->query(u"SELECT * FROM SprKlient WHERE NameKlient=:Name ORDER BY IDKlient"_s,
                                      {{u"Name"_s, Value(c.w.surname->text())}});
    const int column = found.columnIndex(u"IDKlient"_s);
    if (found.rows.empty() || column < 0) {
        c.w.name->setFocus();
        return;
    }
    if (c.table->isActive())
        c.table->locate(u"IDKlient"_s, {found.rows.front().at(static_cast<std::size_t>(column))});
    PartyPickerClick(which);
}

// The address dialog edits the party's parts in place. The line box changes only when
// EditPartyAddress reports success.
void TFInsertSchet::AddressClick(Party which) {
    PartyWidgets &p = w_->party(which);
    QString line = p.address->text();
    if (EditPartyAddress(windows_.addresses, p.parts, line, this))
        p.address->setText(line);
}

// Only the names RU and EN switch the indicators; any other layout leaves them as they were.
void TFInsertSchet::CheckKeyBoardLang() {
    const QString layout = windows_.keyboard.activeLayoutName();
    if (layout == u"RU"_s) {
        w_->russianIndicator->show();
        w_->englishIndicator->hide();
    } else if (layout == u"EN"_s) {
        w_->englishIndicator->show();
        w_->russianIndicator->hide();
    }
}

} // namespace mv
