#pragma once

#include "platform/report/DesignerCommands.h"

#include <QTabWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

// The designer's property panel: the selected objects, the page, its object
// groups and its bands. Each edit is one undo step of the model; the panel
// follows the model's changes (undo included). Editors carry object names
// ("left", "fontSize", "paper", "bandHeight", ...) so tests can find them.
namespace mv::report {

class DesignerProperties : public QTabWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(DesignerModel &model, QWidget *parent = nullptr);

    // Puts the cursor into the selected object's text.
    void editText();
    // The band shown on the bands tab (-1: none).
    int currentBand() const { return currentBand_; }
    void setCurrentBand(int band);

private:
    QWidget *buildObjectTab();
    QWidget *buildPageTab();
    QWidget *buildGroupsTab();
    QWidget *buildBandsTab();

    void refresh();
    void refreshObject();
    void refreshPage();
    void refreshGroups();
    void refreshBands();

    // Editors that change the selected objects, the page or the current band.
    QDoubleSpinBox *mmSpin(const QString &name, double min, double max,
                           const std::function<void(double)> &apply);
    void applyToObjects(const QString &what, const std::function<void(ReportObject &)> &change,
                        int mergeId = DesignerModel::NoMerge, const QString &field = {});
    void applyToPage(const QString &what, const std::function<void(ReportPage &)> &change,
                     int mergeId = DesignerModel::NoMerge, const QString &field = {});
    void applyToBand(const QString &what, const std::function<void(Band &)> &change,
                     int mergeId = DesignerModel::NoMerge, const QString &field = {});
    void applyPaper();
    void addGroup();
    void deleteGroup();
    void groupEdited(int row, int column);
    void addBand();
    void deleteBand();
    void moveBand(int by);

    DesignerModel &model_;
    bool updating_ = false;
    int currentBand_ = -1;
    bool customPaper_ = false;

    // Object
    QWidget *objectTab_ = nullptr;
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QDoubleSpinBox *left_ = nullptr;
    QDoubleSpinBox *top_ = nullptr;
    QDoubleSpinBox *width_ = nullptr;
    QDoubleSpinBox *height_ = nullptr;
    QFontComboBox *fontFamily_ = nullptr;
    QDoubleSpinBox *fontSize_ = nullptr;
    QCheckBox *bold_ = nullptr;
    QCheckBox *italic_ = nullptr;
    QCheckBox *underline_ = nullptr;
    QComboBox *hAlign_ = nullptr;
    QComboBox *vAlign_ = nullptr;
    QCheckBox *wordWrap_ = nullptr;
    QCheckBox *frameLeft_ = nullptr;
    QCheckBox *frameTop_ = nullptr;
    QCheckBox *frameRight_ = nullptr;
    QCheckBox *frameBottom_ = nullptr;
    QDoubleSpinBox *frameWidth_ = nullptr;
    QDoubleSpinBox *lineWidth_ = nullptr;
    QComboBox *formatKind_ = nullptr;
    QLineEdit *formatPattern_ = nullptr;
    QSpinBox *formatDecimals_ = nullptr;
    QCheckBox *formatThousands_ = nullptr;
    QLineEdit *visibleIf_ = nullptr;
    QComboBox *group_ = nullptr;

    // Page
    QLineEdit *pageName_ = nullptr;
    QComboBox *paper_ = nullptr;
    QDoubleSpinBox *paperWidth_ = nullptr;
    QDoubleSpinBox *paperHeight_ = nullptr;
    QComboBox *orientation_ = nullptr;
    QDoubleSpinBox *marginLeft_ = nullptr;
    QDoubleSpinBox *marginTop_ = nullptr;
    QDoubleSpinBox *marginRight_ = nullptr;
    QDoubleSpinBox *marginBottom_ = nullptr;

    // Groups
    QTableWidget *groups_ = nullptr;
    QPushButton *deleteGroup_ = nullptr;

    // Bands
    QListWidget *bands_ = nullptr;
    QWidget *bandEditors_ = nullptr;
    QComboBox *bandKind_ = nullptr;
    QLineEdit *bandName_ = nullptr;
    QDoubleSpinBox *bandHeight_ = nullptr;
    QLineEdit *bandDataSet_ = nullptr;
    QLineEdit *bandCondition_ = nullptr;
    QCheckBox *bandNewPage_ = nullptr;
};

// Russian name of a band kind, as the designer shows it.
QString bandKindText(BandKind kind);

} // namespace mv::report
