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
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(u"ToolButton1"_s);
    ToolButton1->setText(u"Правка"_s);
    ToolButton1->setCheckable(true);
    ToolButton1->setAutoFillBackground(true);
    ToolButton2 = new QToolButton(ToolBar1);
    ToolButton2->setObjectName(u"ToolButton2"_s);
    ToolButton2->setText(u"Выгрузка"_s);
    ToolBar1->addWidget(ToolButton1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(ToolButton2);
    layout->addWidget(ToolBar1);

    Memo1 = new LineTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(u"Liberation Mono"_s);
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    layout->addWidget(Memo1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
    StatusText = new QLabel(StatusBar1);
    QFont bold = StatusText->font();
    bold.setBold(true);
    StatusText->setFont(bold);
    StatusBar1->addWidget(StatusText, 1);
    layout->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    setEditing(false);
    resize(900, 600);
}

QColor TFExpFileView::editColour() {
    return QColor(241, 240, 237);
}

void TFExpFileView::setLines(const QStringList &lines) {
    Memo1->setPlainText(lines.join(u'\n'));
    ToolButton1->setChecked(false);
    setEditing(false);
    StatusText->setText(u"Заявлено к выгрузке %1 документов"_s.arg(lines.size()));
}

QStringList TFExpFileView::lines() const {
    return linesOfText(Memo1->toPlainText());
}

void TFExpFileView::setEditing(bool on) {
    Memo1->setReadOnly(!on);
    QPalette palette = ToolButton1->style()->standardPalette();
    if (on)
        palette.setColor(QPalette::Button, editColour());
    ToolButton1->setPalette(palette);
}

void TFExpFileView::ToolButton1Click() {
    setEditing(ToolButton1->isChecked());
}

void TFExpFileView::ToolButton2Click() {
    accept();
}

} // namespace mv
