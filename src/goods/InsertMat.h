#pragma once

#include "goods/CurrencyRules.h"
#include "platform/ui/TextChoiceBox.h"
#include "platform/values/Value.h"

#include <QDate>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {

class CloseUpComboBox;
class DataSet;
class DateBox;
class DialogService;
class MoneyBox;
class TDMA;

// A text box with a list that is refilled each time it drops down.
class RefilledChoiceBox : public TextChoiceBox {
    Q_OBJECT
public:
    using TextChoiceBox::TextChoiceBox;
    void showPopup() override;
Q_SIGNALS:
    void aboutToDropDown();
};

// How a `Mat` column and its control convert into each other.
enum class MatFieldKind {
    Text,  // the control's text
    Group, // the group box's IDGroup, 0 for none
    Date,  // a date box; empty stores no date
    Money, // a number box (two decimals)
};
using MatFieldControl = std::variant<QLineEdit *, TextChoiceBox *, QComboBox *, DateBox *, MoneyBox *>;
struct MatField {
    QString column;
    MatFieldControl control;
    MatFieldKind kind;
};

// The goods dialog: receipt of new goods ("Приход товара") into the current
// department and the goods card ("Изменение данных о товаре") of the
// register's current row. It keeps the four prices in step at the rates of
// the latest rate row and shows the row's value in every currency. The
// quantity and the date live between uses within a run.
class TFInsertMat : public QDialog {
    Q_OBJECT
public:
    TFInsertMat(TDMA &dm, DialogService &dialogs, std::function<std::int64_t()> department,
                QWidget *parent = nullptr);

    struct Windows {
        std::function<void(QWidget *)> manufacturers;
        std::function<void(QWidget *)> groups;
        std::function<void(QWidget *)> currencyRates;
    };
    void setWindows(Windows windows) { windows_ = std::move(windows); }

    enum class Mode { Receipt, Card };
    // Prepares the dialog for the mode (presets, caption, opening steps)
    // without showing it.
    void prepare(Mode mode);
    // Prepares and shows the dialog above `opener`; true when "Ввести"
    // stored the goods row.
    bool openReceipt(QWidget *opener);
    bool openCard(QWidget *opener);
    Mode mode() const { return mode_; }

    // "Ввести": stores the row (a new one, or the current one in the card)
    // and accepts; an error is shown, nothing is stored and the dialog
    // stays open.
    void enterGoods();
    // The price rule after `changed` changed (run by the boxes' edits).
    void pricesChanged(PriceBox changed);
    // Refills the name list with every goods name in use.
    void refillNameList();
    const CurrencyRates &rates() const { return rates_; }

    // The mapping of every stored column to its control.
    const std::vector<MatField> &fields() const { return fields_; }

    QComboBox *manufacturerBox = nullptr;
    QComboBox *makeBox = nullptr;
    QComboBox *groupBox = nullptr;
    QPushButton *manufacturersButton = nullptr; // "..."
    QPushButton *groupsButton = nullptr;        // "..."
    RefilledChoiceBox *nameBox = nullptr;
    QLineEdit *EditDvig = nullptr;
    QLineEdit *EditKuzov = nullptr;
    QLineEdit *EditColor = nullptr;
    QLineEdit *EditVIN = nullptr;
    QLineEdit *EditShaccy = nullptr;
    QLineEdit *EditRama = nullptr;
    QLineEdit *EditYear = nullptr;
    TextChoiceBox *ComboPosition = nullptr;
    DateBox *receiptDate = nullptr;
    TextChoiceBox *ComboEdIzm = nullptr;
    MoneyBox *EditKolVo = nullptr;
    // Prices and sums: rouble, dollar, euro, yen.
    MoneyBox *PriceBoxes[4] = {};
    MoneyBox *SumBoxes[4] = {};
    QLabel *LabelRates = nullptr;       // why foreign prices stay empty
    QPushButton *enterButton = nullptr; // "Ввести"

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWidgets();
    void fillLists();
    void loadRates();
    void colourBoxes();
    void clearTexts();
    void presetFrom(const DataSet &goods, bool everything);
    void store();

    TDMA &dm_;
    DialogService &dialogs_;
    std::function<std::int64_t()> department_;
    Windows windows_;
    std::vector<MatField> fields_;
    CurrencyRates rates_;
    Mode mode_ = Mode::Receipt;
    bool syncing_ = false;
};

// Shows `text` in a drop-down list, adding it as an entry when the list
// lacks it; an empty text chooses the empty entry.
void showComboText(QComboBox *box, const QString &text);

} // namespace mv
