// The report objects with the preview replaced: which template each
// print-out loads from the data folder, what it hands to it, how the
// printer calibration moves the forms, and the editor's print buttons.

#include "../documents/InsertSchetFixture.h"

#include "platform/report/Expression.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "printing/DefaultTemplates.h"
#include "printing/EditorPrinting.h"
#include "printing/PrintOffsets.h"
#include "printing/Reports.h"
#include "support/PdfText.h"
#include "tool/TemplateCommands.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// What the preview would have been given.
struct Shown {
    // The Report object the presenter received; tests compare this address with a TFReports member
    // to learn which of its report objects was shown.
    const report::Report *report = nullptr;
    // Each entry holds its own prepared pages, so a later print through the same Report object
    // leaves the pages of earlier entries as they were.
    report::PreparedReport prepared;
};

// Each test starts with an editor holding a filled new document, default templates in the data
// folder, and a TFReports whose presenter records what it gets instead of opening a preview.
class ReportsFixture : public test::EditorFixture {
protected:
    void SetUp() override {
        test::EditorFixture::SetUp();
        // Returns early after a fatal failure in the base setup, so no member is used when the
        // base objects may be missing.
        if (HasFatalFailure())
            return;
        // The dialog stub answers boxes that offer a single button; the tests still read every box
        // back through calls() and messages().
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        // Writes the template files into the data folder; the tests below rename, overwrite or
        // delete them afterwards.
        installDefaultTemplates(dma_->DataDir());
        reports_ = std::make_unique<TFReports>(dialogs_, *dma_);
        // Each presentation appends exactly one entry and prepares the report at once, so a print
        // that stops before presenting leaves shown_ unchanged.
        reports_->setPresenter([this](const report::Report &report) {
            shown_.push_back({&report, report.prepare()});
        });
        editor().openNewDocument();
        // Filled with the fixture's data set 0; the expected values in the tests (VIN, transit
        // date, certificate number) come from it.
        test::fillDocument(editor(), 0);
    }
    void TearDown() override {
        // reports_ is destroyed before the base fixture tears down dialogs_ and dma_, the objects
        // it was constructed with.
        reports_.reset();
        test::EditorFixture::TearDown();
    }

    // A snapshot of what the editor currently shows, as the print methods take it.
    EditorContent content() const { return editorContent(*editor_); }
    QString dataFile(const QString &name) const { return QDir(dma_->DataDir()).filePath(name); }
    void renameDataFile(const QString &from, const QString &to) const {
        // The message names the file that could not be renamed; ASSERT_TRUE here leaves only this
        // helper, which is why it returns void.
        ASSERT_TRUE(QFile::rename(dataFile(from), dataFile(to))) << from.toStdString();
    }

    // The prepared item whose text is exactly `text`, or null.
    static const report::PreparedItem *item(const report::PreparedReport &prepared, int page,
                                            const QString &text) {
        // A page past the end gives null rather than an out-of-range access, so callers can just
        // ASSERT_NE the result.
        if (page >= int(prepared.pages.size()))
            return nullptr;
        // Matches the evaluated text exactly and returns the first such item on the page.
        for (const report::PreparedItem &i : prepared.pages[page].items)
            if (i.text == text)
                return &i;
        return nullptr;
    }

    // Held through a pointer so TearDown can destroy it before the base fixture's objects.
    std::unique_ptr<TFReports> reports_;
    // One entry per presentation, in the order the prints happened.
    std::vector<Shown> shown_;
};

using Print = std::function<void(TFReports &, const EditorContent &)>;

// The folder spelling is expected back from fileName(), so each report finds its template by name
// in the folder regardless of letter case, extension case included.
TEST_F(ReportsFixture, EachPrintOutLoadsItsTemplateAndSetsItsVariables) {
    // The folder spells some names differently from the print code.
    renameDataFile(u"Schet.rkt"_s, u"SCHET.rkt"_s);
    // Upper-case extension as well as a lower-case name: both must still be found.
    renameDataFile(u"PTS.rkt"_s, u"pts.RKT"_s);
    renameDataFile(u"doverUL.rkt"_s, u"DoverUL.rkt"_s);
    renameDataFile(u"dogovPoruchFL.rkt"_s, u"DogovPoruchFL.rkt"_s);

    // The apostrophe in the buyer's name must reach the variables unchanged.
    const QString buyer = u"О'Коннор Пётр Иванович"_s;
    const QString seller = u"Петров Иван Сергеевич"_s;
    // report is a pointer to member, naming which TFReports report object must have been presented
    // and must hold the variable.
    struct Case {
        const char *label;
        Print print;
        report::Report TFReports::*report;
        QString file; // as it lies in the folder
        QString variable;
        Value expected;
    };
    // Variable names here differ in case from those used elsewhere (vis here, Vis in other tests),
    // so variable() is expected to match names regardless of case; the certificate's buyer is
    // joined to a second name, the transit and passport hand over the buyer alone.
    const Case cases[] = {
        {"certificate", [](TFReports &r, const EditorContent &d) { r.PrintSprSchet(d); }, &TFReports::RSchet,
         u"SCHET.rkt"_s, u"pokup"_s, Value(buyer + u" ЧЕРЕЗ Кузнецов Андрей Петрович"_s)},
        {"certificate firm", [](TFReports &r, const EditorContent &d) { r.PrintSprSchet(d); },
         &TFReports::RSchet, u"SCHET.rkt"_s, u"FIRMNAME"_s, Value(u"ООО \"Лорвена\""_s)},
        {"transit", [](TFReports &r, const EditorContent &d) { r.PrintTranzit(d); }, &TFReports::RTranzit,
         u"Tranzit.rkt"_s, u"Pokup"_s, Value(buyer)},
        {"transit until", [](TFReports &r, const EditorContent &d) { r.PrintTranzit(d); },
         &TFReports::RTranzit, u"Tranzit.rkt"_s, u"TranzitDo"_s, Value(QDate(2024, 3, 20))},
        {"passport", [](TFReports &r, const EditorContent &d) { r.PrintPTS(d, 3); }, &TFReports::RPTS,
         u"pts.RKT"_s, u"vis"_s, Value(3)},
        {"passport owner", [](TFReports &r, const EditorContent &d) { r.PrintPTS(d, 3); }, &TFReports::RPTS,
         u"pts.RKT"_s, u"Pokup"_s, Value(buyer)},
        {"power of attorney",
         [](TFReports &r, const EditorContent &d) { r.PrintPaper(Paper::PowerOfAttorney, true, d); },
         &TFReports::templateReport, u"DoverUL.rkt"_s, u"Prod"_s, Value(seller)},
        {"commission contract",
         [](TFReports &r, const EditorContent &d) { r.PrintPaper(Paper::CommissionContract, false, d); },
         &TFReports::templateReport, u"DogovPoruchFL.rkt"_s, u"Prod"_s, Value(seller)},
        {"sale contract",
         [](TFReports &r, const EditorContent &d) { r.PrintPaper(Paper::SaleContract, true, d); },
         &TFReports::templateReport, u"dogovProdUL.rkt"_s, u"Pokup"_s, Value(buyer)},
    };
    // Taken once; every case prints the same content.
    EditorContent doc = content();
    // Without change mode the papers would refuse a seller typed by hand, as
    // PowerOfAttorneyNeedsTheSellerFromTheDirectory shows.
    doc.changeMode = true; // a document from the register: no directory check
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared per case so a size of 1 means this print alone presented once.
        shown_.clear();
        c.print(*reports_, doc);
        ASSERT_EQ(shown_.size(), 1u);
        // Applies the pointer to member to the live TFReports to reach the report object the case
        // names.
        const report::Report &report = (*reports_).*c.report;
        EXPECT_EQ(shown_[0].report, &report);
        // Only the file name is compared; the directory part is the data folder.
        EXPECT_EQ(QFileInfo(report.fileName()).fileName(), c.file);
        // A non-empty layout shows the template was actually read, unlike the missing-template
        // case where the layout stays empty.
        EXPECT_FALSE(report.layout().pages.empty());
        EXPECT_FALSE(shown_[0].prepared.pages.empty());
        EXPECT_EQ(report.variable(c.variable), c.expected)
            << report.variable(c.variable).toString().toStdString();
    }
    // Across all nine prints not one message box may appear.
    EXPECT_TRUE(dialogs_.messages().isEmpty()) << dialogs_.messages().join(u" | "_s).toStdString();
}

// An organisation name that is null, blank or the placeholder counts as missing: each print that
// names the organisation warns once and shows nothing, and the passport still prints.
TEST_F(ReportsFixture, PrintOutsNamingTheOrganisationAskForItsDetailsFirst) {
    const Print namingTheOrganisation[] = {
        [](TFReports &r, const EditorContent &d) { r.PrintSprSchet(d); },
        [](TFReports &r, const EditorContent &d) { EXPECT_TRUE(r.PrintTranzit(d)); },
        [](TFReports &r, const EditorContent &d) { r.PrintPaper(Paper::SaleContract, true, d); },
        [](TFReports &r, const EditorContent &d) { r.PrintKvit(d); },
    };
    EditorContent doc = content();
    doc.changeMode = true;
    // Written directly through the connection, bypassing the editor.
    Database &db = *dma_->ADOConnection();
    // As a new database leaves it, emptied by the user, and the placeholder
    // older databases were given.
    for (const Value &name : {Value(), Value(u"  "_s), Value(u"Наименование организации"_s)}) {
        SCOPED_TRACE(name.toString().toStdString());
        // No WHERE clause: every Firm row gets the name.
        db.execute(u"UPDATE Firm SET Name = :N"_s, {{u"N"_s, name}});
        // Requeried so ADOTFirm holds the name just written rather than the one before.
        dma_->ADOTFirm.requery();
        for (const Print &print : namingTheOrganisation) {
            shown_.clear();
            dialogs_.clearCalls();
            print(*reports_, doc);
            EXPECT_TRUE(shown_.empty());
            // Exactly one box per print, and only its start is checked, so the rest of the text
            // may vary.
            ASSERT_EQ(dialogs_.calls().size(), 1u);
            EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Warning);
            EXPECT_TRUE(dialogs_.calls()[0].text.startsWith(u"Заполните реквизиты организации"_s))
                << dialogs_.calls()[0].text.toStdString();
        }
        // The vehicle passport does not name the organisation.
        shown_.clear();
        dialogs_.clearCalls();
        // Passport area 1 prints with any of the three names and raises no box at all.
        reports_->PrintPTS(doc, 1);
        EXPECT_EQ(shown_.size(), 1u);
        EXPECT_TRUE(dialogs_.calls().empty());
    }
}

// Each calibration value must shift every item of one form page by exactly that amount, and the
// plain-paper forms not at all.
TEST_F(ReportsFixture, PrinterOffsetsMoveOnlyTheirForms) {
    struct Case {
        const char *label;
        Print print;
        int page;
        QPointF shift;
    };
    // With offsets {1.5, 2.5, 3.5, 4.5, -2.0} the expected shifts show the order: certificate
    // front down 1.5, back down 2.5, transit right 3.5, passport down 4.5 and left 2.0.
    const Case cases[] = {
        {"certificate front", [](TFReports &r, const EditorContent &d) { r.PrintSprSchet(d); }, 0, {0, 1.5}},
        {"certificate back", [](TFReports &r, const EditorContent &d) { r.PrintSprSchet(d); }, 1, {0, 2.5}},
        {"transit", [](TFReports &r, const EditorContent &d) { r.PrintTranzit(d); }, 0, {3.5, 0}},
        {"passport", [](TFReports &r, const EditorContent &d) { r.PrintPTS(d, 4); }, 0, {-2.0, 4.5}},
        // The accompanying papers are printed on plain paper: never moved.
        {"power of attorney",
         [](TFReports &r, const EditorContent &d) { r.PrintPaper(Paper::PowerOfAttorney, false, d); },
         0,
         {0, 0}},
        {"receipt", [](TFReports &r, const EditorContent &d) { r.PrintKvit(d); }, 0, {0, 0}},
    };
    // Change mode skips the directory check that the power of attorney would otherwise apply.
    EditorContent doc = content();
    doc.changeMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The baseline print runs with an empty offsets list; only the difference between the two
        // prints is checked.
        writePrintOffsets(dma_->ADOTConfig, {});
        shown_.clear();
        c.print(*reports_, doc);
        // Same content printed again; the first entry is the baseline, the second the shifted
        // print.
        writePrintOffsets(dma_->ADOTConfig, {1.5, 2.5, 3.5, 4.5, -2.0});
        c.print(*reports_, doc);
        // Both prints must have been presented for the comparison below to mean anything.
        ASSERT_EQ(shown_.size(), 2u);
        const auto &before = shown_[0].prepared.pages.at(c.page).items;
        const auto &after = shown_[1].prepared.pages.at(c.page).items;
        // Items are compared by index, so the offsets must neither drop nor reorder items.
        ASSERT_EQ(before.size(), after.size());
        ASSERT_FALSE(before.empty());
        // Every item on the page moves by the same amount within 1e-6; the power of attorney and
        // the receipt must show 0 even though every offset is non-zero.
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(after[i].rect.left() - before[i].rect.left(), c.shift.x(), 1e-6)
                << before[i].text.toStdString();
            EXPECT_NEAR(after[i].rect.top() - before[i].rect.top(), c.shift.y(), 1e-6)
                << before[i].text.toStdString();
        }
    }
}

// A missing template still presents the report, with an empty layout and no box.
TEST_F(ReportsFixture, MissingTemplatePrintsEmptyLayoutWithoutAWord) {
    // Only the passport template is removed; the others stay in the folder.
    ASSERT_TRUE(QFile::remove(dataFile(u"PTS.rkt"_s)));
    // Uses the document as shown, without change mode; the passport does not need it.
    reports_->PrintPTS(content(), 1);
    ASSERT_EQ(shown_.size(), 1u);
    // The passport's own report object is presented even without a template.
    EXPECT_EQ(shown_[0].report, &reports_->RPTS);
    EXPECT_TRUE(reports_->RPTS.layout().pages.empty());
    // No warning or error box is raised for the missing file.
    EXPECT_TRUE(dialogs_.calls().empty());
    // Values are still handed over, for a layout the user may design later.
    EXPECT_EQ(reports_->RPTS.variable(u"Vis"_s), Value(1));
}

// Both a truncated file and an over-deep expression must end in one error box naming the file,
// with nothing presented.
TEST_F(ReportsFixture, DamagedTemplateIsReportedByNameAndNothingIsShown) {
    struct Case {
        QString file;
        Print print;
    };
    // Each case names the file as it lies in the folder and the print that loads it.
    const Case cases[] = {
        {u"Schet.rkt"_s,
         [](TFReports &r, const EditorContent &d) {
             r.PrintSprSchet(d);
         }},
        {u"Tranzit.rkt"_s,
         [](TFReports &r, const EditorContent &d) {
             r.PrintTranzit(d);
         }},
        {u"doverFL.rkt"_s,
         [](TFReports &r, const EditorContent &d) {
             r.PrintPaper(Paper::PowerOfAttorney, false, d);
         }},
    };
    // A truncated file, and one that reads but nests an expression deeper
    // than a template may.
    report::ReportTemplate deep;
    // One page with one object is enough to carry the over-deep expression.
    deep.pages.resize(1);
    deep.pages[0].objects.resize(1);
    // The text is "[1" followed by kMaxExpressionDepth + 1 copies of " + 1" and "]", one addition
    // more than the depth limit.
    deep.pages[0].objects[0].text = u"[1"_s + u" + 1"_s.repeated(report::kMaxExpressionDepth + 1) + u']';
    // The first bytes are XML cut off inside a page element; the second are a well-formed file
    // from writeTemplate, so its failure can come only from the expression.
    const QByteArray contents[] = {R"(<?xml version="1.0"?><report version="1"><page)",
                                   report::writeTemplate(deep)};
    EditorContent doc = content();
    doc.changeMode = true;
    // Every file gets each kind of damage in turn; the second kind overwrites the first.
    for (const QByteArray &bytes : contents) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.file.toStdString());
            QFile damaged(dataFile(c.file));
            // Truncate removes any previous contents so only the damaged bytes remain.
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(bytes);
            damaged.close();
            // Cleared per iteration so the one box counted below belongs to this print.
            dialogs_.clearCalls();
            shown_.clear();
            c.print(*reports_, doc);
            // Nothing may reach the presenter, not even an empty layout as with a missing file.
            EXPECT_TRUE(shown_.empty());
            ASSERT_EQ(dialogs_.calls().size(), 1u);
            EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
            const QString &text = dialogs_.calls()[0].text;
            // The message must name the file as spelled in the folder and contain the template
            // heading, in any letter case.
            EXPECT_TRUE(text.contains(c.file)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Шаблон отчёта"_s, Qt::CaseInsensitive)) << text.toStdString();
        }
    }
}

// A template saved between two prints changes the second print, so the layout is read again at
// each print.
TEST_F(ReportsFixture, EditedTemplateChangesTheNextPrint) {
    reports_->PrintSprSchet(content());
    ASSERT_EQ(shown_.size(), 1u);
    // Found by its evaluated text, the firm's name, not by the expression in the template.
    const report::PreparedItem *firm = item(shown_[0].prepared, 0, u"ООО \"Лорвена\""_s);
    ASSERT_NE(firm, nullptr);
    // The default layout places the firm's name at 78.4, 40.2.
    EXPECT_NEAR(firm->rect.left(), 78.4, 1e-6);
    EXPECT_NEAR(firm->rect.top(), 40.2, 1e-6);

    // The designer saves the layout with the firm's name moved.
    report::ReportTemplate layout = report::readTemplateFile(dataFile(u"Schet.rkt"_s));
    bool moved = false;
    for (report::ReportObject &o : layout.pages.at(0).objects) {
        // Matches the raw expression text; moved proves the object was found before saving.
        if (o.text == u"[FirmName]"_s) {
            // moveTopLeft keeps the object's size and changes only its position.
            o.rect.moveTopLeft({20.0, 30.0});
            moved = true;
        }
    }
    ASSERT_TRUE(moved);
    // Overwrites the installed template in place; reports_ is not recreated.
    report::writeTemplateFile(layout, dataFile(u"Schet.rkt"_s));

    // The same TFReports prints again and must pick up the saved layout.
    reports_->PrintSprSchet(content());
    ASSERT_EQ(shown_.size(), 2u);
    firm = item(shown_[1].prepared, 0, u"ООО \"Лорвена\""_s);
    ASSERT_NE(firm, nullptr);
    // Exactly 20 and 30: no offset is added to the certificate front in this fixture.
    EXPECT_NEAR(firm->rect.left(), 20.0, 1e-6);
    EXPECT_NEAR(firm->rect.top(), 30.0, 1e-6);
}

TEST_F(ReportsFixture, ReceiptUsesTheLayoutOfTheProgram) {
    // No template file plays a part, whatever lies in the folder.
    for (const QString &name : QDir(dma_->DataDir()).entryList({u"*.rkt"_s}, QDir::Files))
        ASSERT_TRUE(QFile::remove(dataFile(name)));
    // An empty Kvit.rkt is written on purpose; the receipt must ignore it as well.
    report::writeTemplateFile(report::ReportTemplate{}, dataFile(u"Kvit.rkt"_s));

    // Every other template file was removed above.
    reports_->PrintKvit(content());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].report, &reports_->RKvit);
    // The layout is the one built in the program by kvitTemplate(), not anything read from the
    // folder.
    EXPECT_EQ(reports_->RKvit.layout(), kvitTemplate());
    EXPECT_EQ(reports_->RKvit.variable(u"Prod"_s), Value(u"Петров Иван Сергеевич"_s));
    // The heading and the series-and-number line must appear among the prepared items.
    EXPECT_NE(item(shown_[0].prepared, 0, u"Квитанция к журналу учета справок -  счетов"_s), nullptr);
    EXPECT_NE(item(shown_[0].prepared, 0, u"АБ № 000015"_s), nullptr);
    // No box is raised even though no template file remains in the folder.
    EXPECT_TRUE(dialogs_.calls().empty());
}

// The editor's panel "Вывод документов на экран" wired to the print-outs.
class EditorPrintingFixture : public ReportsFixture {
protected:
    // Adds the offsets dialog on ADOTConfig and wires the editor's print buttons to reports_,
    // offsets_ and dialogs_.
    void SetUp() override {
        ReportsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Built after the base setup, because it needs dialogs_ and ADOTConfig.
        offsets_ = std::make_unique<TFPrintOffsets>(dialogs_, dma_->ADOTConfig);
        connectEditorPrinting(editor(), *reports_, *offsets_, dialogs_);
    }
    void TearDown() override {
        // offsets_ goes first, then the base teardown destroys reports_.
        offsets_.reset();
        ReportsFixture::TearDown();
    }

    // Finds a passport print-area button by its trimmed caption; an unknown caption records a
    // failure and returns the first button, so callers never get null.
    QRadioButton *area(const QString &caption) {
        for (QRadioButton *b :
             {ui().ptsSections1And5, ui().ptsSections2And6, ui().ptsSection3, ui().ptsSection4})
            if (b->text().trimmed() == caption)
                return b;
        ADD_FAILURE() << "no print area " << caption.toStdString();
        return ui().ptsSections1And5;
    }

    // The dialog that the calibration button is expected to open.
    std::unique_ptr<TFPrintOffsets> offsets_;
};

// A missing transit date or passport print area switches the editor to the tab that holds it and
// warns once with a Yes button, without printing.
TEST_F(EditorPrintingFixture, MissingTransitDateOrPrintAreaIsAskedForOnItsTab) {
    struct Case {
        const char *label;
        std::function<void(TFInsertSchet &)> prepare;
        QPushButton *EditorWidgets::*button;
        int tab;
        QString warning;
    };
    // The passport case needs no preparation: a new document has no print area chosen.
    const Case cases[] = {
        {"transit", [](TFInsertSchet &e) { e.widgets().DateTranzit->clear(); }, &EditorWidgets::transitButton,
         1, u"Введите дату выдачи транзита"_s},
        {"passport", [](TFInsertSchet &) {}, &EditorWidgets::ptsButton, 2,
         u"Необходимо выбрать обрасть печати"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare(editor());
        // Starts on the first tab so the switch to the expected tab can be seen.
        ui().pages->setCurrentIndex(0);
        dialogs_.clearCalls();
        shown_.clear();
        (ui().*c.button)->click();
        // Tab 1 holds the transit date, tab 2 the passport print areas.
        EXPECT_EQ(ui().pages->currentIndex(), c.tab);
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        EXPECT_EQ(dialogs_.calls()[0].text, c.warning);
        EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Warning);
        // Only a Yes button is offered with the warning.
        EXPECT_EQ(dialogs_.calls()[0].buttons, DialogService::Buttons::Yes);
        EXPECT_TRUE(shown_.empty());
    }
}

// Each editor button presents its own report object once, filled from the document the editor
// shows.
TEST_F(EditorPrintingFixture, ButtonsPrintWhatTheEditorShows) {
    struct Case {
        const char *label;
        std::function<void(TFInsertSchet &)> press;
        const report::Report *report;
        QString variable;
        Value expected;
    };
    // The report pointers are taken from reports_ after setup, and it lives for the whole test.
    const Case cases[] = {
        {"certificate", [](TFInsertSchet &e) { e.widgets().certificateButton->click(); }, &reports_->RSchet,
         u"Vin"_s, Value(u"XTA21040045012345"_s)},
        {"transit", [](TFInsertSchet &e) { e.widgets().transitButton->click(); }, &reports_->RTranzit,
         u"TranzitVidan"_s, Value(QDate(2024, 3, 1))},
        {"passport 2-6",
         [this](TFInsertSchet &e) {
             // Area "2-6" is expected to give Vis 2; area "3" below gives Vis 3.
             area(u"2-6"_s)->setChecked(true);
             e.widgets().ptsButton->click();
         },
         &reports_->RPTS, u"Vis"_s, Value(2)},
        {"passport 3",
         [this](TFInsertSchet &e) {
             area(u"3"_s)->setChecked(true);
             e.widgets().ptsButton->click();
         },
         &reports_->RPTS, u"Vis"_s, Value(3)},
        {"receipt", [](TFInsertSchet &e) { e.widgets().receiptButton->click(); }, &reports_->RKvit,
         u"SpravNo"_s, Value(u"000015"_s)},
    };
    // Each case must present once; the fixture's data supplies the VIN, transit date and
    // certificate number.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        shown_.clear();
        c.press(editor());
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].report, c.report);
        EXPECT_EQ(c.report->variable(c.variable), c.expected)
            << c.report->variable(c.variable).toString().toStdString();
    }
    // The filled document satisfies every check, so no box appears across all five presses.
    EXPECT_TRUE(dialogs_.calls().empty());
}

// The power of attorney is refused while the seller is typed in by hand and prints once the seller
// is picked in the directory.
TEST_F(EditorPrintingFixture, PowerOfAttorneyNeedsTheSellerFromTheDirectory) {
    // Typed in by hand: refused.
    ui().powerOfAttorneyLegal->trigger();
    EXPECT_TRUE(shown_.empty());
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].text, u"Необходимо выбрать продавца из справочника"_s);
    // The refusal offers only a Yes button.
    EXPECT_EQ(dialogs_.calls()[0].buttons, DialogService::Buttons::Yes);

    // Picked in the directory: printed with the directory's details.
    addClient(u"Абрамов"_s, u"Пётр"_s, u"771234567890"_s);
    // Registered before the click, since the picker opens modally and blocks until answered.
    onNextModal([](QDialog &dialog) { dialog.accept(); });
    editor().PartyPickerClick(Party::Seller);
    ASSERT_EQ(ui().seller.surname->text(), u"Абрамов"_s);
    // Clears the refusal so the final check sees only this print's boxes.
    dialogs_.clearCalls();
    // The natural-person variant loads doverFL.rkt, while the legal one uses doverUL.rkt.
    ui().powerOfAttorneyNatural->trigger();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].report, &reports_->templateReport);
    EXPECT_EQ(QFileInfo(reports_->templateReport.fileName()).fileName(), u"doverFL.rkt"_s);
    // Only the start is checked; the value may go on after surname and first name.
    EXPECT_TRUE(reports_->templateReport.variable(u"Prod"_s).toString().startsWith(u"Абрамов Пётр"_s));
    // The INN comes from the directory entry added above.
    EXPECT_EQ(reports_->templateReport.variable(u"ProdINN"_s), Value(u"771234567890"_s));
    EXPECT_TRUE(dialogs_.calls().empty()) << dialogs_.messages().join(u" | "_s).toStdString();
}

// The accompanying papers with long values, as a new document (parties
// picked in the directory) and as the same document reopened from the
// register (parties' requisites on their cards): every word the papers'
// paragraphs hold reaches the PDF, and so does every requisite.
class PapersFixture : public EditorPrintingFixture {
protected:
    // Used both for the firm's address and for the seller's address.
    static inline const QString LongAddress =
        u"188300, Ленинградская обл., Гатчинский р-н, г. Гатчина, ул. Железнодорожная, д. 45, кв. 118"_s;

    // Adds a client with long requisites and returns its id; both party tables are refreshed so
    // the row can be found from either picker.
    std::int64_t addParty(const QString &surname, const QString &inn, const QString &bank,
                          const QString &head) {
        // Every party gets the same first name; only surname and INN differ.
        const std::int64_t id = addClient(surname, u"Александр"_s, inn);
        exec(u"UPDATE SprKlient SET BankKlient = :B, RukDolgKlient = 'генерального директора', RukNameKlient "
             u"= "
             u":H, RukUstavKlient = 'Устава и доверенности № 77/2026 от 01.02.2026', TelKlient = "
             u"'+7 (812) 555-12-34' WHERE IDKlient = :I"_s,
             {{u"B"_s, Value(bank)}, {u"H"_s, Value(head)}, {u"I"_s, Value(id)}});
        // Refreshed so the new row and its updated columns become visible to the pickers.
        for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientPokup})
            t->refresh();
        return id;
    }

    // Positions the table on the client, then accepts the picker so the editor takes that row; a
    // failed locate leaves only this helper.
    void pick(Party party, DataSet &table, std::int64_t id) {
        ASSERT_TRUE(table.locate(u"IDKlient"_s, {Value(id)}));
        onNextModal([](QDialog &dialog) { dialog.accept(); });
        editor().PartyPickerClick(party);
    }

    // The words each paper prints: of its prepared texts, and of the
    // requisites it must show.
    void expectEveryWord(const char *mode) {
        // The entries alternate legal and natural variants, legal first, which the n % 2 test
        // below relies on.
        const struct {
            QAction *EditorWidgets::*item;
            Paper paper;
            QStringList requisites;
        } papers[] = {
            {&EditorWidgets::powerOfAttorneyLegal, Paper::PowerOfAttorney,
             sellerRequisites_ + QStringList{u"ProdTel"_s}},
            {&EditorWidgets::powerOfAttorneyNatural, Paper::PowerOfAttorney,
             sellerRequisites_ + QStringList{u"ProdTel"_s}},
            {&EditorWidgets::saleContractLegal, Paper::SaleContract, buyerRequisites_},
            {&EditorWidgets::saleContractNatural, Paper::SaleContract, buyerRequisites_},
            {&EditorWidgets::commissionContractLegal, Paper::CommissionContract, sellerRequisites_},
            {&EditorWidgets::commissionContractNatural, Paper::CommissionContract, sellerRequisites_},
            {&EditorWidgets::applicationLegal, Paper::Application, sellerRequisites_ + buyerRequisites_},
            {&EditorWidgets::applicationNatural, Paper::Application, sellerRequisites_ + buyerRequisites_},
        };
        // n is both the paper's index and the suffix of its PDF file.
        int n = 0;
        for (const auto &p : papers) {
            // Even indices are the legal variants: index 2 is saleContractLegal, so legal is true.
            const bool legal = n % 2 == 0;
            SCOPED_TRACE(std::string(mode) + " " + paperTemplateFile(p.paper, legal).toStdString());
            shown_.clear();
            dialogs_.clearCalls();
            (ui().*p.item)->trigger();
            // On failure the boxes shown explain why the paper was refused.
            ASSERT_EQ(shown_.size(), 1u) << dialogs_.messages().join(u" | "_s).toStdString();
            const report::Report &report = reports_->templateReport;
            // n++ after use names the files paper0.pdf to paper7.pdf, one per paper.
            const QString pdfPath = QDir(dma_->DataDir()).filePath(u"paper%1.pdf"_s.arg(n++));
            // Exported and read back, so the words counted are those actually drawn in the PDF.
            report::exportPdf(shown_[0].prepared, pdfPath);
            const test::PdfText pdf = test::pdfText(pdfPath);
            // Words as the lines hold them: a line may break after a hyphen.
            static const QRegularExpression breaks(u"[\\s\\-/,;:()]+"_s);
            // How many times each piece occurs in the PDF.
            QMap<QString, int> printed;
            for (const test::PdfWord &w : pdf.words)
                for (const QString &piece : w.text.split(breaks, Qt::SkipEmptyParts))
                    ++printed[piece];
            // How many times each piece occurs in the prepared texts of all pages.
            QMap<QString, int> needed;
            for (const report::PreparedPage &page : shown_[0].prepared.pages)
                for (const report::PreparedItem &item : page.items)
                    for (const QString &piece : item.text.split(breaks, Qt::SkipEmptyParts))
                        ++needed[piece];
            // Each piece must occur in the PDF at least as often as in the prepared texts; a
            // shortfall means a word did not reach the PDF.
            for (auto it = needed.cbegin(); it != needed.cend(); ++it)
                EXPECT_GE(printed.value(it.key()), it.value()) << "lost: " << it.key().toStdString();
            // Each requisite must hold a value and each word of it must appear somewhere in the
            // PDF.
            for (const QString &name : p.requisites) {
                const QString value = report.variable(name).toString();
                EXPECT_FALSE(value.isEmpty()) << name.toStdString();
                for (const QString &word : value.split(breaks, Qt::SkipEmptyParts))
                    EXPECT_TRUE(printed.contains(word)) << name.toStdString() << ": " << word.toStdString();
            }
        }
    }

    // Seller requisites every seller-side paper must show; the power of attorney adds the phone.
    const QStringList sellerRequisites_ = {u"ProdINN"_s, u"RukDolgKlient"_s, u"RukNameKlient"_s};
    // Buyer requisites: INN and bank details.
    const QStringList buyerRequisites_ = {u"PokupINN"_s, u"PokupRS"_s, u"PokupBank"_s, u"PokupKS"_s,
                                          u"PokupBik"_s};
};

// Long firm, party and address values must reach every paper in full, first for a new document and
// again after it is saved and reopened for change.
TEST_F(PapersFixture, EveryPaperPrintsEveryWordAsNewAndAsReopenedDocument) {
    exec(u"UPDATE Firm SET Name = :N, Adress = :A, INN = '7810123456', RS = '40702810455000012345', KS = "
         u"'30101810500000000653', Bank = 'Северо-Западный банк ПАО Сбербанк, г. Санкт-Петербург', Bik = "
         u"'044030653', FIORuk = 'Преображенский К. В.', PassportSer = '40 05', PassportNom = '123456', "
         u"PassportVidan = '28 отделом милиции Приморского р-на г. Санкт-Петербурга', NoLicTorgAuto = "
         u"'78-АТ-000123'"_s,
         {{u"N"_s, Value(u"Общество с ограниченной ответственностью «Автоцентр Северо-Запад Премиум»"_s)},
          {u"A"_s, Value(LongAddress)}});
    // Requeried so ADOTFirm holds the values just written.
    dma_->ADOTFirm.requery();
    const std::int64_t seller = addParty(
        u"Константинопольский"_s, u"7801234567"_s,
        u"Филиал «Санкт-Петербургский» АО «Альфа-Банк», г. Санкт-Петербург"_s, u"Шереметьева К. В."_s);
    const std::int64_t buyer =
        addParty(u"Преображенский-Ланской"_s, u"470512345678"_s,
                 u"Ленинградское отделение № 1234 ПАО Сбербанк, г. Гатчина"_s, u"Воронцова-Дашкова Е. Р."_s);
    // The seller is picked first, then the buyer, each from its own table.
    pick(Party::Seller, dma_->ADOTSprKlientProd, seller);
    pick(Party::Buyer, dma_->ADOTSprKlientPokup, buyer);
    ASSERT_EQ(ui().seller.surname->text(), u"Константинопольский"_s);
    ASSERT_EQ(ui().buyer.surname->text(), u"Преображенский-Ланской"_s);
    // The addresses are set after both picks.
    ui().seller.address->setText(LongAddress);
    ui().buyer.address->setText(u"Ленинградская обл., Всеволожский р-н, г. Мурино, бульвар Менделеева, д. 9, "
                                u"корп. 1, кв. 311"_s);
    expectEveryWord("new");

    // Saves the document so it can be reopened from the register.
    editor().SaveSprSchet();
    // Requeried so the saved row is visible before locating it.
    baza().requery();
    ASSERT_TRUE(baza().locate(u"IDBaza"_s, {Value(lastId())}));
    // Opens the located row for change; a mode marker of 1 is expected for that mode.
    editor().openForChange();
    ASSERT_EQ(editor().modeMarker(), 1);
    // The second pass runs the same checks with the parties now read from the reopened document.
    expectEveryWord("reopened");
}

// The calibration button sits beside the receipt button and opens offsets_ modally without
// printing anything.
TEST_F(EditorPrintingFixture, CalibrationButtonOpensTheOffsetsDialog) {
    // Found by object name, since EditorWidgets exposes no member for it.
    auto *button = editor().findChild<QPushButton *>(u"BitBtnOffsets"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Смещение печати..."_s);
    // Same parent widget as the receipt button, so it sits in the same panel.
    EXPECT_EQ(button->parentWidget(), ui().receiptButton->parentWidget());
    bool opened = false;
    // Compares addresses, so the modal must be the TFPrintOffsets object itself and not another
    // dialog.
    onNextModal([this, &opened](QDialog &dialog) {
        opened = &dialog == offsets_.get();
        // Rejecting closes it so the click returns.
        dialog.reject();
    });
    button->click();
    EXPECT_TRUE(opened);
    // Opening the dialog presents no report.
    EXPECT_TRUE(shown_.empty());
}

} // namespace
} // namespace mv
