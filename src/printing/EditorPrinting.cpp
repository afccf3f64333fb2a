#include "printing/EditorPrinting.h"

#include "documents/InsertSchet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "printing/PrintOffsets.h"
#include "printing/Reports.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace mv {

EditorContent editorContent(const TFInsertSchet &e) {
    EditorContent d;
    d.changeMode = e.modeMarker() == 1;
    d.Series = e.LabeledEdit1->text();
    d.Number = e.LabeledEdit2->text();
    d.DateDoc = e.DateDoc->date();

    d.FIOProd = e.FIOProd->text();
    d.NameProd = e.NameProd->text();
    d.Oprod = e.Oprod->text();
    d.AdressProd = e.AdressProd->text();
    d.ProdavecPasSer = e.ProdavecPasSer->text();
    d.ProdavecPasNo = e.ProdavecPasNo->text();
    d.ProdavecPasVid = e.ProdavecPasVid->text();

    d.FIODover = e.FIODover->text();
    d.NameDover = e.NameDover->text();
    d.ODover = e.ODover->text();
    d.DoverPasSer = e.DoverPasSer->text();
    d.DoverPasNo = e.DoverPasNo->text();
    d.DoverPasVid = e.DoverPasVid->text();

    d.FIOPokup = e.FIOPokup->text();
    d.NamePokup = e.NamePokup->text();
    d.OPokup = e.OPokup->text();
    d.AdressPokup = e.AdressPokup->text();
    d.PassportSer = e.PassportSer->text();
    d.PassportNo = e.PassportNo->text();
    d.PassportVid = e.PassportVid->text();

    d.Model = e.Model->text();
    d.ModelDvig = e.ModelDvig->text();
    d.DvigNo = e.DvigNo->text();
    d.SaccyNo = e.SaccyNo->text();
    d.ModelKuzov = e.ModelKuzov->text();
    d.KuzovNo = e.KuzovNo->text();
    d.RamaNo = e.RamaNo->text();
    d.ColorA = e.ColorA->text();
    d.YearCreate = e.YearCreate->text();
    d.Vin = e.Vin->text();
    d.GTD = e.GTD->text();
    d.Price = e.Price->value();
    d.PriceText = e.Price->text();
    d.SumKass = e.SumKass->value();
    d.PTSSer = e.PTSSer->text();
    d.PTSNo = e.PTSNo->text();
    d.PTSVidan = e.PTSVidan->text();
    d.PTSDate = e.PTSDate->date();

    d.TranzitSer = e.TranzitSer->text();
    d.TranzitNo = e.TranzitNo->text();
    d.DateTranzit = e.DateTranzit->date();
    d.DateTranzitOver = e.DateTranzitOver->date();
    d.Kategor = e.Kategor->text();
    d.Sila = e.Sila->text();
    d.Massa = e.Massa->text();
    d.MaxMassa = e.MaxMassa->text();
    d.Otmetki = e.Otmetki->text();
    d.FirmCreate = e.FirmCreate->text();
    d.NameDocVladel = e.NameDocVladel->text();
    d.SerDocVladel = e.SerDocVladel->text();
    d.NoDocVladel = e.NoDocVladel->text();
    d.VidanDocVladel = e.VidanDocVladel->text();
    d.TSGoTo = e.TSGoTo->text();
    d.Otv = e.Otv->text();
    d.DateDocVladel = e.DateDocVladel->date();

    d.OsobOtmet = e.OsobOtmet->text();
    d.Svid = e.Svid->text();
    d.SvidSer = e.SvidSer->text();
    d.SvidNo = e.SvidNo->text();
    d.RegZnak = e.RegZnak->text();
    d.VidanGBDD = e.VidanGBDD->text();
    d.SnatSUcheta = e.SnatSUcheta->text();
    d.DateReg = e.DateReg->date();
    d.DateSnatSUcheta = e.DateSnatSUcheta->date();

    if (const auto seller = e.pickedClient(Party::Seller))
        d.pickedSeller = clientDetails(*seller);
    if (const auto buyer = e.pickedClient(Party::Buyer))
        d.pickedBuyer = clientDetails(*buyer);
    return d;
}

void connectEditorPrinting(TFInsertSchet &editor, TFReports &reports, TFPrintOffsets &offsets,
                           DialogService &dialogs) {
    TFInsertSchet *e = &editor;
    TFReports *r = &reports;
    QObject::connect(e->BitBtn2, &QPushButton::clicked, e, [e, r] { r->PrintSprSchet(editorContent(*e)); });
    QObject::connect(e->BitBtn1, &QPushButton::clicked, e, [e, r, &dialogs] {
        const EditorContent doc = editorContent(*e);
        if (!doc.DateTranzit.isValid()) {
            e->PageControl1->setCurrentIndex(1);
            dialogs.message(DialogService::Kind::Warning, u"Введите дату выдачи транзита"_s,
                            DialogService::Buttons::Yes, e);
            return;
        }
        r->PrintTranzit(doc);
    });
    QObject::connect(e->BitBtn12, &QPushButton::clicked, e, [e, r, &dialogs] {
        const QRadioButton *areas[] = {e->RadioButton1, e->RadioButton2, e->RadioButton3, e->RadioButton4};
        for (int i = 0; i < 4; ++i) {
            if (areas[i]->isChecked()) {
                r->PrintPTS(editorContent(*e), i + 1);
                return;
            }
        }
        e->PageControl1->setCurrentIndex(2);
        dialogs.message(DialogService::Kind::Warning, u"Необходимо выбрать обрасть печати"_s,
                        DialogService::Buttons::Yes, e);
    });
    QObject::connect(e->BitBtn11, &QPushButton::clicked, e, [e, r] { r->PrintKvit(editorContent(*e)); });

    const struct {
        QAction *item;
        Paper paper;
        bool legalPerson;
    } papers[] = {
        {e->N1, Paper::PowerOfAttorney, true},           {e->N2, Paper::PowerOfAttorney, false},
        {e->MenuItem1, Paper::SaleContract, true},       {e->MenuItem2, Paper::SaleContract, false},
        {e->MenuItem3, Paper::CommissionContract, true}, {e->MenuItem4, Paper::CommissionContract, false},
        {e->MenuItem5, Paper::Application, true},        {e->MenuItem6, Paper::Application, false},
    };
    for (const auto &p : papers) {
        const Paper paper = p.paper;
        const bool legal = p.legalPerson;
        QObject::connect(p.item, &QAction::triggered, e,
                         [e, r, paper, legal] { r->PrintPaper(paper, legal, editorContent(*e)); });
    }

    // The printer calibration sits with the print buttons, under the last one.
    if (auto *panel = qobject_cast<QBoxLayout *>(e->BitBtn11->parentWidget()->layout())) {
        auto *calibrate = new QPushButton(u"Смещение печати..."_s, e->BitBtn11->parentWidget());
        calibrate->setObjectName(u"BitBtnOffsets"_s);
        panel->insertWidget(panel->indexOf(e->BitBtn3), calibrate);
        TFPrintOffsets *dialog = &offsets;
        QObject::connect(calibrate, &QPushButton::clicked, e, [e, dialog] { execAbove(*dialog, e); });
    }
}

} // namespace mv
