#pragma once

#include <QDialog>

#include <array>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mv {

class DataGrid;
class DataSet;
class DataSource;
class DialogService;
class IntegerBox;
class TDMA;
class TFInsertSpravWithKod;

// The address directory "Справочник городов, районов, улиц": four independent
// lists (regions, districts, settlements, streets), each maintained in place
// through the code-and-name entry dialog, and the choice panel that the
// address buttons prefill before exec() and read after it. "ОК" ends with
// QDialog::Accepted; any other close is Rejected and the caller keeps its
// address. The choice boxes keep their texts between uses.
class TFSprAdress : public QDialog {
    Q_OBJECT
public:
    enum Level { Region = 0, District = 1, Settlement = 2, Street = 3 };
    static constexpr int LevelCount = 4;

    TFSprAdress(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent = nullptr);

    // The choice panel.
    IntegerBox *KodREG = nullptr, *KodRaion = nullptr, *KodNasel = nullptr, *KodStreet = nullptr;
    QLineEdit *NameREG = nullptr, *NameRaion = nullptr, *NameNasel = nullptr, *NameStreet = nullptr;
    QLineEdit *Home = nullptr, *Korpus = nullptr, *Kv = nullptr;
    QPushButton *OK = nullptr; // "ОК"

    // The lists, one per level.
    DataGrid *DBGridREG = nullptr, *DBGridRaion = nullptr, *DBGridNasel = nullptr, *DBGridStreet = nullptr;

    // Per level: the list's "+", "v" and "-" buttons and the choice's clear button.
    QToolButton *addButton(Level level) const { return levels_[level].add; }
    QToolButton *editButton(Level level) const { return levels_[level].edit; }
    QToolButton *deleteButton(Level level) const { return levels_[level].remove; }
    QToolButton *clearButton(Level level) const { return levels_[level].clear; }
    DataGrid *grid(Level level) const { return levels_[level].grid; }
    IntegerBox *codeBox(Level level) const { return levels_[level].code; }
    QLineEdit *nameBox(Level level) const { return levels_[level].name; }
    DataSet &table(Level level) const;

    // Handlers.
    // "+": a new entry with the code and name typed in the entry dialog.
    void AddClick(Level level);
    // "v": the current entry's code and name through the entry dialog.
    void EditClick(Level level);
    // "-": asks the level's question and deletes the current entry on Yes.
    void DeleteClick(Level level);
    // A double-click or Enter in a list: the current entry becomes the
    // level's choice and the focus moves on to the next list (house box
    // after the streets).
    void ChooseClick(Level level);
    // The clear button: code 0, empty name.
    void ClearClick(Level level);
    void OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LevelWidgets {
        DataGrid *grid = nullptr;
        QToolButton *add = nullptr, *edit = nullptr, *remove = nullptr, *clear = nullptr;
        IntegerBox *code = nullptr;
        QLineEdit *name = nullptr;
        QLabel *heading = nullptr;
    };

    void buildWidgets();
    QWidget *buildListPanel(Level level);
    QWidget *buildChoicePanel();
    DataSource &source(Level level) const;

    DialogService &dialogs_;
    TDMA &dm_;
    TFInsertSpravWithKod &entry_;
    std::array<LevelWidgets, LevelCount> levels_{};
};

} // namespace mv
