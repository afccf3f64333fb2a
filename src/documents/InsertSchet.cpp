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

namespace {

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace

TFInsertSchet::TFInsertSchet(DialogService &dialogs, TDMA &dma, Windows windows, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), dma_(dma), windows_(windows) {
    buildWidgets();
    setUpKeyboard();
    connectHandlers();
    DateDoc->setDate(QDate::currentDate());
    TimerCheckKeyBoardLang->start();
}

TFInsertSchet::~TFInsertSchet() {
    // The keyboard service outlives the editor: forget our boxes there.
    for (QWidget *w : findChildren<QWidget *>())
        windows_.keyboard.detach(w);
}

template <typename F> void TFInsertSchet::guarded(F &&handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        dialogs_.showError(errorText(e), this);
    }
}

int TFInsertSchet::execAbove(QDialog &dialog) {
    return mv::execAbove(dialog, this);
}

TFInsertSchet::PartyControls TFInsertSchet::party(Party which) const {
    switch (which) {
    case Party::Seller:
        return {FIOProd,
                NameProd,
                Oprod,
                DateRProd,
                DocULProd,
                ProdavecPasSer,
                ProdavecPasNo,
                ProdavecPasVid,
                AdressProd,
                const_cast<AddressParts *>(&VListProd),
                &dma_.ADOTSprKlientProd,
                &dma_.DSSprKlientProd,
                &windows_.sellerCard,
                u"Выбор продавца"_s};
    case Party::Representative:
        return {FIODover,
                NameDover,
                ODover,
                DateRDover,
                DocULDover,
                DoverPasSer,
                DoverPasNo,
                DoverPasVid,
                AdressDover,
                const_cast<AddressParts *>(&VListDover),
                &dma_.ADOTSprKlientDover,
                &dma_.DSSprKlientDover,
                &windows_.representativeCard,
                u"Выбор доверителя"_s};
    case Party::Buyer:
        break;
    }
    return {FIOPokup,
            NamePokup,
            OPokup,
            DateRPokup,
            DocULPokup,
            PassportSer,
            PassportNo,
            PassportVid,
            AdressPokup,
            const_cast<AddressParts *>(&VListPokup),
            &dma_.ADOTSprKlientPokup,
            &dma_.DSSprKlientPokup,
            &windows_.buyerCard,
            u"Выбор покупателя (собственника)"_s};
}

void TFInsertSchet::connectHandlers() {
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(TimerCheckKeyBoardLang, &QTimer::timeout, this, &TFInsertSchet::CheckKeyBoardLang);
    connect(DateTranzit, &DateBox::dateAcceptedFromCalendar, this, &TFInsertSchet::DateTranzitAccepted);
    connect(Model, &LookupBox::ellipsisClicked, this, [this] { guarded([this] { ModelEllipsisClick(); }); });
    connect(Model, &LookupBox::minusClicked, this, &TFInsertSchet::ModelMinusClick);
    connect(Creator, &LookupBox::minusClicked, this, &TFInsertSchet::CreatorMinusClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            TabSheet2Show();
        else if (index == 2)
            TabSheet3Show();
    });

    const std::pair<QToolButton *, TextChoiceBox *> adders[] = {
        {SpeedButton1, PTSVidan},  {SpeedButton2, NameDocVladel}, {SpeedButton3, VidanDocVladel},
        {SpeedButton4, VidanGBDD}, {SpeedButton5, Otv},           {SpeedButton6, SnatSUcheta},
    };
    for (const auto &[button, list] : adders) {
        button->setText(u"+"_s);
        button->setToolTip(u"Добавить текст в список"_s);
        connect(button, &QToolButton::clicked, this,
                [this, list = list] { guarded([this, list] { AddTextChoice(list); }); });
    }

    const std::pair<QToolButton *, Party> pickers[] = {
        {SpeedButton7, Party::Seller}, {SpeedButton8, Party::Representative}, {SpeedButton9, Party::Buyer}};
    for (const auto &[button, which] : pickers)
        connect(button, &QToolButton::clicked, this,
                [this, which = which] { guarded([this, which] { PartyPickerClick(which); }); });
    const std::pair<QPushButton *, Party> addressButtons[] = {{BitBtnAdressProd, Party::Seller},
                                                              {BitBtnAdressDover, Party::Representative},
                                                              {BitBtnAdressPokup, Party::Buyer}};
    for (const auto &[button, which] : addressButtons)
        connect(button, &QPushButton::clicked, this,
                [this, which = which] { guarded([this, which] { AddressClick(which); }); });

    for (QLineEdit *box : contextBoxes_)
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint &pos) {
            contextTarget_ = box;
            Contexts->exec(box->mapToGlobal(pos));
        });
    connect(N3, &QAction::triggered, this, [this] { ContextItemClick(N3->text()); });
    connect(N4, &QAction::triggered, this, [this] { ContextItemClick(N4->text()); });

    for (QWidget *box : {static_cast<QWidget *>(FIOProd), static_cast<QWidget *>(FIODover),
                         static_cast<QWidget *>(FIOPokup), static_cast<QWidget *>(Model)})
        box->installEventFilter(this);
}

void TFInsertSchet::openNewDocument() {
    setModeMarker(0);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    ClearFormFInsertSchet();
}

void TFInsertSchet::openForChange() {
    setModeMarker(1);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    ClearFormFInsertSchet();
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
    if (modeMarker_ == 0)
        setWindowTitle(u"Ввод документов"_s);
    else if (modeMarker_ == 1)
        setWindowTitle(u"Изменение документов"_s);
    guarded([this] { reopenPartyTables(); });
}

void TFInsertSchet::reopenPartyTables() {
    for (DataSet *table : {&dma_.ADOTSprKlientProd, &dma_.ADOTSprKlientDover, &dma_.ADOTSprKlientPokup}) {
        // Without a database there is nothing to reopen.
        if (!table->isActive())
            continue;
        table->close();
        table->open();
    }
}

void TFInsertSchet::closeEvent(QCloseEvent *event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TFInsertSchet::FormCloseQuery() {
    const DialogService::Answer answer =
        dialogs_.message(DialogService::Kind::Confirmation, u"Записать данные в журнал?"_s,
                         DialogService::Buttons::YesNoCancel, this);
    switch (answer) {
    case DialogService::Answer::Yes:
        try {
            SaveSprSchet();
        } catch (const std::exception &e) {
            // Nothing of the document was stored: the user corrects it and closes again.
            dialogs_.showError(errorText(e), this);
            return false;
        }
        return true;
    case DialogService::Answer::No:
        return true;
    default:
        return false;
    }
}

bool TFInsertSchet::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        const std::pair<QObject *, Party> surnames[] = {
            {FIOProd, Party::Seller}, {FIODover, Party::Representative}, {FIOPokup, Party::Buyer}};
        for (const auto &[box, which] : surnames) {
            if (watched == box) {
                guarded([this, which = which] { SurnameLookup(which); });
                return true;
            }
        }
    }
    if (watched == Model && event->type() == QEvent::FocusOut) {
        // Opening the list or switching windows does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            guarded([this] { ModelExit(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TFInsertSchet::FillTextLists() {
    QStringList names;
    const DataSet &texts = dma_.ADOTSprText;
    if (texts.isActive()) {
        const int field = texts.fieldIndex(u"Name"_s);
        for (int row = std::max(texts.currentRow(), 0); field >= 0 && row < texts.recordCount(); ++row)
            names << texts.valueAt(row, field).toString();
    }
    for (TextChoiceBox *list : textLists_)
        list->setChoices(names);
}

void TFInsertSchet::AddTextChoice(TextChoiceBox *list) {
    DataSet &texts = dma_.ADOTSprText;
    texts.append();
    try {
        texts.setValue(u"Name"_s, Value(list->text()));
        texts.post();
    } catch (...) {
        // A text the database refuses leaves no half-made row behind.
        texts.cancel();
        throw;
    }
    texts.requery();
    FillTextLists();
}

void TFInsertSchet::ModelExit() {
    const QString model = Model->text();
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
    Creator->setKey(key);
}

void TFInsertSchet::ModelEllipsisClick() {
    if (execAbove(windows_.models) != QDialog::Accepted)
        return;
    const DataSet &models = dma_.ADOTSprModel;
    if (models.isActive() && !models.isEmpty())
        Model->setKey(static_cast<int>(models.value(u"KodModel"_s).toInt()));
}

void TFInsertSchet::ModelMinusClick() {
    Model->setKey(0);
}

void TFInsertSchet::CreatorMinusClick() {
    Creator->setKey(0);
}

void TFInsertSchet::DateTranzitAccepted(const QDate &date) {
    DateTranzitOver->setDate(TransitExpiry(date));
}

void TFInsertSchet::TabSheet2Show() {
    NameDocVladel->setText(u"Справка-счет"_s);
    SerDocVladel->setText(LabeledEdit1->text());
    NoDocVladel->setText(LabeledEdit2->text());
    DateDocVladel->setDate(DateDoc->date());
    Kategor->setText(Kateg->text());
    FirmCreate->setText(Creator->text());
}

void TFInsertSchet::TabSheet3Show() {
    OsobOtmet->setText(PtsSpecialMarks(LabeledEdit1->text(), LabeledEdit2->text(), DateDoc->date(),
                                       TranzitSer->text(), TranzitNo->text()));
}

void TFInsertSchet::ContextItemClick(const QString &caption) {
    QLineEdit *target = nullptr;
    for (QLineEdit *box : contextBoxes_) {
        if (box->hasFocus())
            target = box;
    }
    if (!target)
        target = qobject_cast<QLineEdit *>(contextTarget_);
    if (target)
        target->setText(caption);
}

void TFInsertSchet::PartyPickerClick(Party which) {
    const PartyControls c = party(which);
    if (modeMarker_ == 1) {
        // Change mode: the party's card, with the requisites the register loaded.
        TFPartyCard &card = *c.card;
        const std::pair<QLineEdit *, QLineEdit *> boxes[] = {{c.surname, card.Name},
                                                             {c.name, card.NName},
                                                             {c.patronymic, card.OName},
                                                             {c.address, card.Adress},
                                                             {c.docSeries, card.PassportSer},
                                                             {c.docNumber, card.PassportNo},
                                                             {c.docIssuedBy, card.PassportVidan}};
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

void TFInsertSchet::copyPickedClient(Party which) {
    const PartyControls c = party(which);
    const DataSet &t = *c.table;
    if (!t.isActive() || t.isEmpty())
        return;
    const auto text = [&t](const QString &field) {
        return t.value(field).toString();
    };
    c.surname->setText(text(u"NameKlient"_s));
    c.name->setText(text(u"NNameKlient"_s));
    c.patronymic->setText(text(u"ONameKlient"_s));
    c.birthDate->setDate(t.value(u"DateR"_s).toDate());

    AddressParts &a = *c.parts;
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
    c.address->setText(ComposeAddress(a));

    const Value kind = t.value(u"KodDocUL"_s);
    c.docKind->setKey(kind.isNull() ? 0 : static_cast<int>(kind.toInt()));
    c.docSeries->setText(text(u"PassportSer"_s));
    c.docNumber->setText(text(u"PassportNom"_s));
    c.docIssuedBy->setText(text(u"PassportVidan"_s));

    // The requisites stored with the document come from this client.
    const Value id = t.value(u"IDKlient"_s);
    auto &pick = picked_[static_cast<std::size_t>(which)];
    if (id.isNull())
        pick.reset();
    else
        pick = id.toInt();
}

void TFInsertSchet::SurnameLookup(Party which) {
    const PartyControls c = party(which);
    Database *db = dma_.ADOConnection();
    if (!db)
        return;
    const ResultSet found = db->query(u"SELECT * FROM SprKlient WHERE NameKlient=:Name ORDER BY IDKlient"_s,
                                      {{u"Name"_s, Value(c.surname->text())}});
    const int column = found.columnIndex(u"IDKlient"_s);
    if (found.rows.empty() || column < 0) {
        c.name->setFocus();
        return;
    }
    if (c.table->isActive())
        c.table->locate(u"IDKlient"_s, {found.rows.front().at(static_cast<std::size_t>(column))});
    PartyPickerClick(which);
}

void TFInsertSchet::AddressClick(Party which) {
    const PartyControls c = party(which);
    QString line = c.address->text();
    if (EditPartyAddress(windows_.addresses, *c.parts, line, this))
        c.address->setText(line);
}

void TFInsertSchet::CheckKeyBoardLang() {
    const QString layout = windows_.keyboard.activeLayoutName();
    if (layout == u"RU"_s) {
        Image2->show();
        Image1->hide();
    } else if (layout == u"EN"_s) {
        Image1->show();
        Image2->hide();
    }
}

} // namespace mv
