/*
 * A modal dialog shows reporting lines in a monospaced, non-wrapping text area and reports how
 * many were given. The text area stays read-only until the checkable edit button is pressed down.
 * setLines fills the text and resets the button and the read-only state together. lines() reads
 * the current text back, so any edits count. The upload button only accepts the dialog.
 */
#include "reporting_file/ExpFileView.h"

#include "reporting_file/ReportingFile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A text area in which Enter inserts nothing: a reporting line is one line.
class LineTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // Both the main Return key and the keypad Enter are caught, and accepting the event keeps
        // it from the base class, which would insert a line break and split one reporting line in
        // two.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

} // namespace

TFExpFileView::TFExpFileView(QWidget *parent) : QDialog(parent) {
    setObjectName(u"FExpFileView"_s);
    setWindowTitle(u"Просмотр файла отчетности"_s);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new QToolBar(this);
    toolBar->setObjectName(u"ToolBar1"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    editButton = new QToolButton(toolBar);
    editButton->setObjectName(u"ToolButton1"_s);
    editButton->setText(u"Правка"_s);
    // The button's checked state is the editing state that toggleEditing reads; auto-filled
    // background lets the palette colour set in setEditing actually paint.
    editButton->setCheckable(true);
    editButton->setAutoFillBackground(true);
    uploadButton = new QToolButton(toolBar);
    uploadButton->setObjectName(u"ToolButton2"_s);
    uploadButton->setText(u"Выгрузка"_s);
    toolBar->addWidget(editButton);
    toolBar->addSeparator();
    toolBar->addWidget(uploadButton);
    layout->addWidget(toolBar);

    linesEdit = new LineTextEdit(this);
    linesEdit->setObjectName(u"Memo1"_s);
    // Without wrapping each reporting line keeps one screen row, so columns line up in the
    // monospaced font.
    linesEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    linesEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    linesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(u"Liberation Mono"_s);
    mono.setStyleHint(QFont::Monospace);
    linesEdit->setFont(mono);
    // Stretch 1 gives the text area all the height the toolbar and status bar leave.
    layout->addWidget(linesEdit, 1);

    statusLine = new QStatusBar(this);
    statusLine->setObjectName(u"StatusBar1"_s);
    statusLine->setSizeGripEnabled(false);
    StatusText = new QLabel(statusLine);
    QFont bold = StatusText->font();
    bold.setBold(true);
    StatusText->setFont(bold);
    statusLine->addWidget(StatusText, 1);
    layout->addWidget(statusLine);

    // clicked is emitted after a checkable button has toggled, so toggleEditing sees the new
    // state.
    connect(editButton, &QToolButton::clicked, this, [this] { toggleEditing(); });
    connect(uploadButton, &QToolButton::clicked, this, [this] { proceedToUpload(); });
    setEditing(false);
    resize(900, 600);
}

QColor TFExpFileView::editColour() {
    return QColor(241, 240, 237);
}

void TFExpFileView::setLines(const QStringList &lines) {
    linesEdit->setPlainText(lines.join(u'\n'));
    // setChecked does not emit clicked, so the button is reset here and setEditing is called
    // directly to keep both in step.
    editButton->setChecked(false);
    setEditing(false);
    // The count is the number of list entries passed in, not the lines later edited; an empty list
    // shows 0.
    StatusText->setText(u"Заявлено к выгрузке %1 документов"_s.arg(lines.size()));
}

QStringList TFExpFileView::lines() const {
    return linesOfText(linesEdit->toPlainText());
}

void TFExpFileView::setEditing(bool on) {
    linesEdit->setReadOnly(!on);
    // Each call starts from the style's standard palette, so switching editing off drops the
    // colour set earlier.
    QPalette palette = editButton->style()->standardPalette();
    if (on)
        palette.setColor(QPalette::Button, editColour());
    editButton->setPalette(palette);
}

void TFExpFileView::toggleEditing() {
    setEditing(editButton->isChecked());
}

void TFExpFileView::proceedToUpload() {
    // accept() ends the modal loop with the Accepted result; nothing is written here.
    accept();
}

} // namespace mv
