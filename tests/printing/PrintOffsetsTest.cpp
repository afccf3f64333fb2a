// The printer calibration kept in the settings row, and its dialog.

#include "printing/PrintOffsets.h"
#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "support/ModalDialogs.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {

// Prints the five offsets as a brace list so that a failed EXPECT_EQ on PrintOffsets shows the
// values. It is declared in mv so that gtest finds it by argument-dependent lookup.
void PrintTo(const PrintOffsets &o, std::ostream *os) {
    *os << "{" << o.topSchetPage1 << ", " << o.topSchetPage2 << ", " << o.leftTranzit << ", " << o.topPTSPage1
        << ", " << o.leftPTSPage1 << "}";
}

namespace {

class PrintOffsetsFixture : public ::testing::Test {
protected:
    DataSet &config() { return dma_->ADOTConfig; }
    // The offsets as a fresh read of the table gives them.
    PrintOffsets stored() {
        // requery reloads the config DataSet from the table, so the read reflects what was
        // written, not rows held from before.
        config().requery();
        return readPrintOffsets(config());
    }

    // Finds a push button by its visible text. When none matches, it records a failure and returns
    // null, and the caller then rejects the dialog.
    static QPushButton *button(QDialog &dialog, const QString &text) {
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    test::OpenDataModule data_{test::Engine::SQLCipher};
    // Points into data_, which is declared and therefore constructed first.
    TDMA *dma_ = &data_.dm();
    ScriptedDialogService dialogs_;
};

TEST_F(PrintOffsetsFixture, OffsetsSurviveTheDatabase) {
    EXPECT_EQ(stored(), PrintOffsets{}); // a new database prints uncorrected

    // Positive, negative, fractional and zero values, ending with all zeros so that earlier
    // nonzero values must be overwritten.
    const PrintOffsets cases[] = {
        {1.5, -2.5, 3.0, 0.5, -0.5},
        {-12.3, 0.0, 49.5, -49.5, 7.1},
        {},
    };
    for (const PrintOffsets &o : cases) {
        writePrintOffsets(config(), o);
        EXPECT_EQ(stored(), o);
    }

    // Without a settings row: zeros, and the first store makes the row.
    dma_->ADOCommand(u"DELETE FROM Config"_s);
    EXPECT_EQ(stored(), PrintOffsets{});
    writePrintOffsets(config(), cases[0]);
    EXPECT_EQ(stored(), cases[0]);
}

TEST_F(PrintOffsetsFixture, DialogShowsTheStoredOffsetsAndStoresOnlyOnOk) {
    const PrintOffsets before{1.0, 2.0, -3.0, 4.5, -5.5};
    const PrintOffsets edited{0.5, -1.5, 2.0, 0.0, 10.0};
    writePrintOffsets(config(), before);
    // The dialog is built after the 'before' offsets are stored and is reused for both cases.
    TFPrintOffsets dialog(dialogs_, config());

    struct Case {
        const char *label;
        QString button;
        int result;
        PrintOffsets expected;
    };
    const Case cases[] = {
        {"cancel", u"Отмена"_s, QDialog::Rejected, before},
        {"ok", u"ОК"_s, QDialog::Accepted, edited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // onNextModal runs this once the dialog is shown modally. It edits every spin box and then
        // presses the button named by the case.
        test::onNextModal([&](QDialog &shown) {
            EXPECT_EQ(&shown, &dialog);
            // The second run still shows the 'before' values, because the cancelled first run
            // stored nothing.
            EXPECT_EQ(dialog.shown(), before);
            dialog.TopSchetPage1->setValue(edited.topSchetPage1);
            dialog.TopSchetPage2->setValue(edited.topSchetPage2);
            dialog.LeftTranzit->setValue(edited.leftTranzit);
            dialog.TopPTSPage1->setValue(edited.topPTSPage1);
            dialog.LeftPTSPage1->setValue(edited.leftPTSPage1);
            if (QPushButton *b = button(shown, c.button))
                b->click();
            else
                shown.reject();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        // Cancel keeps the stored offsets; OK writes the edited ones.
        EXPECT_EQ(stored(), c.expected);
    }
    // Neither run may have gone through the dialog service, for instance by showing a message box.
    EXPECT_TRUE(dialogs_.calls().empty());
}

} // namespace
} // namespace mv
