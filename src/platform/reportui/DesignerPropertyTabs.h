#pragma once

// The tabs of the designer's property panel (DesignerProperties.h).

#include "platform/reportui/DesignerCommands.h"

#include <QWidget>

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

namespace mv::report {

// What the tabs share: the model, and editors that change it only when the
// user edits (not while a tab shows the model's values).
class PropertiesTab : public QWidget {
public:
    explicit PropertiesTab(DesignerModel &model);
    // Shows the model's current values.
    virtual void refresh() = 0;

protected:
    static QCheckBox *checkBox(const QString &text, const QString &name);
    QDoubleSpinBox *mmSpin(const QString &name, double min, double max,
                           const std::function<void(double)> &apply);
    void applyToPage(const QString &what, const std::function<void(ReportPage &)> &change,
                     int mergeId = DesignerModel::NoMerge, const QString &field = {});

    DesignerModel &model_;
    bool updating_ = false;
};

// The selected objects: text, place, font, alignment, frame, format.
class ObjectPropertiesTab final : public PropertiesTab {
public:
    explicit ObjectPropertiesTab(DesignerModel &model);
    void refresh() override;
    // Puts the cursor into the selected object's text.
    void editText();

private:
    void applyToObjects(const QString &what, const std::function<void(ReportObject &)> &change,
                        int mergeId = DesignerModel::NoMerge, const QString &field = {});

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
    QCheckBox *canGrow_ = nullptr;
    QCheckBox *shrinkToFit_ = nullptr;
    QCheckBox *hideEmptyLines_ = nullptr;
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
};

// The current page: name, paper, orientation, margins.
class PagePropertiesTab final : public PropertiesTab {
public:
    explicit PagePropertiesTab(DesignerModel &model);
    void refresh() override;
    // Another page became current.
    void pageChanged();

private:
    void applyPaper();

    bool customPaper_ = false;
    QLineEdit *pageName_ = nullptr;
    QComboBox *paper_ = nullptr;
    QDoubleSpinBox *paperWidth_ = nullptr;
    QDoubleSpinBox *paperHeight_ = nullptr;
    QComboBox *orientation_ = nullptr;
    QDoubleSpinBox *marginLeft_ = nullptr;
    QDoubleSpinBox *marginTop_ = nullptr;
    QDoubleSpinBox *marginRight_ = nullptr;
    QDoubleSpinBox *marginBottom_ = nullptr;
};

// The page's object groups and their visibility conditions.
class GroupsPropertiesTab final : public PropertiesTab {
public:
    explicit GroupsPropertiesTab(DesignerModel &model);
    void refresh() override;

private:
    void addGroup();
    void deleteGroup();
    void groupEdited(int row, int column);

    QTableWidget *groups_ = nullptr;
    QPushButton *deleteGroup_ = nullptr;
};

// The page's bands: their order and the current band's settings.
class BandsPropertiesTab final : public PropertiesTab {
public:
    explicit BandsPropertiesTab(DesignerModel &model);
    void refresh() override;
    // Another page became current.
    void pageChanged();
    // The band shown (-1: none).
    int currentBand() const { return currentBand_; }
    void setCurrentBand(int band);

private:
    void applyToBand(const QString &what, const std::function<void(Band &)> &change,
                     int mergeId = DesignerModel::NoMerge, const QString &field = {});
    void addBand();
    void deleteBand();
    void moveBand(int by);

    int currentBand_ = -1;
    QListWidget *bands_ = nullptr;
    QWidget *bandEditors_ = nullptr;
    QComboBox *bandKind_ = nullptr;
    QLineEdit *bandName_ = nullptr;
    QDoubleSpinBox *bandHeight_ = nullptr;
    QLineEdit *bandDataSet_ = nullptr;
    QLineEdit *bandCondition_ = nullptr;
    QCheckBox *bandNewPage_ = nullptr;
    QCheckBox *bandCanGrow_ = nullptr;
    QCheckBox *bandCanBreak_ = nullptr;
    QCheckBox *bandRepeat_ = nullptr;
};

} // namespace mv::report
