/*
 * Implements DialogService with Qt dialogs, all run through execAbove. message builds a
 * QMessageBox from a kind and a set of buttons and maps the clicked button back to an Answer. The
 * file dialogs share runFileDialog, which uses Qt's own dialog with a proxy that formats
 * modification times. toQtFilter and shownLines convert the service's filter strings and line
 * breaks into the forms Qt shows.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/ModalDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QMessageBox::Icon iconOf(DialogService::Kind kind) {
    switch (kind) {
    case DialogService::Kind::Information:
        return QMessageBox::Information;
    case DialogService::Kind::Confirmation:
        return QMessageBox::Question;
    case DialogService::Kind::Warning:
        return QMessageBox::Warning;
    case DialogService::Kind::Error:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum; such a box gets no icon.
    return QMessageBox::NoIcon;
}

std::vector<DialogService::Answer> answersOf(DialogService::Buttons buttons) {
    using A = DialogService::Answer;
    switch (buttons) {
    case DialogService::Buttons::Yes:
        return {A::Yes};
    case DialogService::Buttons::YesNo:
        return {A::Yes, A::No};
    case DialogService::Buttons::YesNoCancel:
        return {A::Yes, A::No, A::Cancel};
    case DialogService::Buttons::Ok:
        return {A::Ok};
    case DialogService::Buttons::OkCancel:
        return {A::Ok, A::Cancel};
    }
    // A value outside the enum gets a single OK button, so the list is never empty and
    // shown.front() below is safe to reach.
    return {A::Ok};
}

} // namespace

QString QtDialogService::shownLines(const QString &text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') {
            shown.append(c);
            continue;
        }
        shown.append(u'\n');
        // A break is a character paired with the other kind. "a\r\nb", "a\n\rb" and "a\rb" each
        // give "a\nb", while "a\n\nb" keeps two breaks.
        const QChar pair = c == u'\n' ? u'\r' : u'\n';
        if (i + 1 < text.size() && text.at(i + 1) == pair)
            ++i;
    }
    return shown;
}

DialogService::Answer QtDialogService::message(Kind kind, const QString &text, Buttons buttons,
                                               QWidget *parent) {
    QMessageBox box(iconOf(kind), title_, shownLines(text), QMessageBox::NoButton);
    // A box narrower than its title gets the title elided by the window
    // manager: it is made wide enough for the title in a bold face, with
    // room for the title bar's buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The extra 120 pixels leave room for the title bar's buttons.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title_) + 120;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    std::vector<std::pair<QAbstractButton *, Answer>> shown;
    for (const Answer answer : answersOf(buttons)) {
        QPushButton *button = nullptr;
        switch (answer) {
        case Answer::Yes:
            button = box.addButton(u"Да"_s, QMessageBox::YesRole);
            break;
        case Answer::No:
            button = box.addButton(u"Нет"_s, QMessageBox::NoRole);
            break;
        case Answer::Cancel:
            button = box.addButton(u"Отмена"_s, QMessageBox::RejectRole);
            break;
        case Answer::Ok:
            button = box.addButton(u"ОК"_s, QMessageBox::AcceptRole);
            break;
        case Answer::Closed:
            break;
        }
        if (button)
            shown.emplace_back(button, answer);
    }
    // The first button, Yes or OK, is the default.
    box.setDefaultButton(static_cast<QPushButton *>(shown.front().first));
    // Escape and the close box answer the mildest choice: Cancel, else No,
    // else the only button there is.
    QAbstractButton *escape = shown.back().first;
    // With Yes/No/Cancel, Cancel wins; with Yes/No, No wins; with a single button, that button is
    // the escape.
    for (const auto &[button, answer] : shown)
        if (answer == Answer::Cancel || (answer == Answer::No && buttons != Buttons::YesNoCancel))
            escape = button;
    box.setEscapeButton(escape);
    execAbove(box, parent);
    for (const auto &[button, answer] : shown)
        if (box.clickedButton() == button)
            return answer;
    // Closed is returned when no added button was clicked.
    return Answer::Closed;
}

namespace {

// The file list of a file dialog with the modification times written the
// program's way (the list itself writes them in the system's locale).
class FileListInProgramLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Column 3 of QFileSystemModel is the modification date; an invalid time shows as an empty
        // cell.
        if (files && role == Qt::DisplayRole && index.column() == DateColumn) {
            const QDateTime modified = files->lastModified(mapToSource(index));
            return modified.isValid() ? QLocale().toString(modified, u"dd.MM.yyyy HH:mm"_s) : QString();
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int DateColumn = 3;
};

QString runFileDialog(QFileDialog &dialog, QWidget *parent) {
    // Qt's own dialog: it speaks the program's language and opens above the
    // window like every other dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is owned by the dialog and is replaced only in Qt's own dialog, which the line
    // above selects.
    dialog.setProxyModel(new FileListInProgramLocale(&dialog));
    if (execAbove(dialog, parent) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing is selected; a rejected dialog also returns
    // empty.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString QtDialogService::openFileName(const QString &title, const QString &directory, const QString &filter,
                                      QWidget *parent) {
    // The dialog starts without a parent; execAbove places it over the opener's window.
    QFileDialog dialog(nullptr, title, directory, toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, parent);
}

QString QtDialogService::saveFileName(const QString &title, const QString &suggestedPath,
                                      const QString &filter, QWidget *parent) {
    QFileDialog dialog(nullptr, title, suggestedPath, toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(dialog, parent);
}

QColor QtDialogService::chooseColour(const QColor &initial, QWidget *parent) {
    QColorDialog dialog(initial);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled choice returns an invalid QColor.
    if (execAbove(dialog, parent) != QDialog::Accepted)
        return {};
    return dialog.selectedColor();
}

QString QtDialogService::toQtFilter(const QString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Parts are read in pairs of description and masks. Masks are split on ';', empty ones
    // dropped, and each trimmed.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &mask : masks)
            mask = mask.trimmed();
        // A description that already ends with its masks keeps them once.
        const QString description = parts[i].trimmed();
        const QString shown = u'(' + masks.join(u' ') + u')';
        result << (description.endsWith(shown) ? description : description + u' ' + shown);
    }
    // A lone description without masks stands as it is.
    if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty())
        result << parts.back().trimmed();
    return result.join(u";;"_s);
}

} // namespace mv
