#pragma once

#include <QDialog>

#include <exception>

class QAction;
class QLayout;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSplitter;

namespace mv {

class DataGrid;
class DataSource;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbText;
class DialogService;
class TDMA;
class TFSprAdress;

// The client directory "Справочник клиентов" over one of the SprKlient table
// objects at a time: the stand-alone directory (DSSprKlient) opened from the
// main window, or a party's chooser opened modally by the editor. It stays
// on top. Pending edits of the bound row are posted when the grid gets the
// focus, when another row becomes current and when "Адрес..." is used; a
// post the database refuses is shown and the row stays in edit (closing the
// window included: it stays open until the row is mended or dropped).
class TFSprKlient : public QDialog {
    Q_OBJECT
public:
    TFSprKlient(DialogService &dialogs, TDMA &dm, TFSprAdress &address, QWidget *parent = nullptr);

    void bindTo(DataSource &source,
                const QString &caption); // the binding switch: grid, heading, all data-aware boxes
    DataSource *boundSource() const;
    void openFromMain(); // the main window's "Клиенты": reopen ADOTSprKlient, bind DSSprKlient, caption
                         // "Справочник клиентов", refresh, show modeless
    // modal use by the pickers: the editor calls bindTo(...) then exec(); QDialog::Accepted means the current
    // row is chosen (double-click/Enter in the grid = modal result OK)

    // Handlers.
    void N1Click(); // "Добавить": a row "->Новый клиент", posted at once, focus in the surname box
    void N2Click();           // "Удалить": asks "Удалить?" and deletes the current row on Yes
    void N4Click();           // "Закрыть"
    void DBGridEh1Enter();    // the grid got the focus: post a pending edit
    void DBGridEh1DblClick(); // also Enter in the grid: modal result OK
    void BitBtnAdressProdClick();

    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N4 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    DbText *DBText1 = nullptr;
    DbEdit *NameKlient = nullptr;
    DbEdit *NNameKlient = nullptr;
    DbEdit *ONameKlient = nullptr;
    DbEdit *DBEINN = nullptr;
    DbEdit *DBEKPP = nullptr;
    DbEdit *Adress = nullptr;
    QPushButton *BitBtnAdressProd = nullptr;
    DbEdit *Tel = nullptr;
    DbDateEdit *DateR = nullptr;
    DbLookupCombo *DocUL = nullptr;
    DbEdit *DBEdit1 = nullptr; // PassportSer
    DbEdit *DBEdit2 = nullptr; // PassportNom
    DbEdit *DBEdit3 = nullptr; // PassportVidan
    DbEdit *RS = nullptr;
    DbEdit *KS = nullptr;
    DbEdit *NameBank = nullptr;
    DbEdit *Bik = nullptr;
    DbEdit *DBEdit4 = nullptr; // RukDolgKlient
    DbEdit *DBEdit5 = nullptr; // RukNameKlient
    DbEdit *DBEdit6 = nullptr; // RukUstavKlient

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    // Every opening starts on the grid, so typing searches instead of
    // overwriting whatever box had the focus last time.
    void showEvent(QShowEvent *event) override;

private:
    // The window is built in these steps.
    void buildWidgets();
    QMenuBar *buildMenu();
    QWidget *buildGrid();
    QWidget *buildDetails();
    DbEdit *makeEdit(DbEdit *&box, QWidget *panel, const QString &name, int width = 0);
    QLayout *buildContactRows(QWidget *panel);
    QWidget *buildPassportGroup(QWidget *panel);
    QWidget *buildBankGroup(QWidget *panel);
    QWidget *buildHeadGroup(QWidget *panel);
    void postPending();
    void fitColumns(int available);

    DialogService &dialogs_;
    TDMA &dm_;
    TFSprAdress &address_;
    DataSource *source_ = nullptr;
    QSplitter *splitter_ = nullptr;
};

} // namespace mv
