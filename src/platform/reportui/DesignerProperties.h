#pragma once

#include "platform/reportui/DesignerCommands.h"

#include <QTabWidget>

class QWidget;

// The designer's property panel: the selected objects, the page, its object
// groups and its bands, one tab each. Each edit is one undo step of the
// model; the panel follows the model's changes (undo included). Editors
// carry object names ("left", "fontSize", "paper", "bandHeight", ...) so
// tests can find them.
namespace mv::report {

class ObjectPropertiesTab;
class PagePropertiesTab;
class GroupsPropertiesTab;
class BandsPropertiesTab;

class DesignerProperties : public QTabWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(DesignerModel &model, QWidget *parent = nullptr);

    // Puts the cursor into the selected object's text.
    void editText();
    // The band shown on the bands tab (-1: none).
    int currentBand() const;
    void setCurrentBand(int band);

private:
    void refresh();

    DesignerModel &model_;
    ObjectPropertiesTab *objectTab_ = nullptr;
    PagePropertiesTab *pageTab_ = nullptr;
    GroupsPropertiesTab *groupsTab_ = nullptr;
    BandsPropertiesTab *bandsTab_ = nullptr;
};

// Russian name of a band kind, as the designer shows it.
QString bandKindText(BandKind kind);

} // namespace mv::report
