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
    void addClient(); // "Добавить": a row "->Новый клиент", posted at once, focus in the surname box
    void deleteClient();  // "Удалить": asks "Удалить?" and deletes the current row on Yes
    void closeWindow();   // "Закрыть"
    void onGridFocused(); // the grid got the focus: post a pending edit
    void chooseCurrent(); // also Enter in the grid: modal result OK
    void BitBtnAdressProdClick();

    QAction *addClientAction = nullptr;
    QAction *deleteClientAction = nullptr;
    QAction *closeAction = nullptr;
    DataGrid *grid = nullptr;
    DbText *clientHeading = nullptr;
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
    DbEdit *passportSeries = nullptr;   // PassportSer
    DbEdit *passportNumber = nullptr;   // PassportNom
    DbEdit *passportIssuedBy = nullptr; // PassportVidan
    DbEdit *RS = nullptr;
    DbEdit *KS = nullptr;
    DbEdit *NameBank = nullptr;
    DbEdit *Bik = nullptr;
    DbEdit *headPosition = nullptr;  // RukDolgKlient
    DbEdit *headName = nullptr;      // RukNameKlient
    DbEdit *headAuthority = nullptr; // RukUstavKlient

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
