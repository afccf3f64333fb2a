/*
 * Builds and runs the modal About dialog: a painted banner, the edition and version line, a
 * gradient panel, and a white footer with web and e-mail links. The gradient panel first scrolls a
 * description, then swaps to a contact block. The constructor builds every widget, then wires the
 * scroller's started and stopped signals so that ScrollTextStart and ScrollTextStop switch which
 * of the two stacked widgets is visible. FormCreate must be called for the version label to show
 * real numbers. showEvent centres the dialog and starts the scroll, and hideEvent cancels it; link
 * clicks arrive through the event filter and go to openUrl_.
 */
#include "shell/About.h"

#include "shell/AboutWidgets.h"
#include "shell/Pictures.h"
#include "shell/VerInfo.h"
#include "shell/ZastavRules.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Every row of the dialog is fixed to this width, and the fixed-size layout constraint sizes the
// window from the rows.
constexpr int WindowWidth = 440;
// Reference colours for the gradient panel, converted by colourFromReference. GradientSteps is
// passed on to GradientPanel.
constexpr int GradientFrom = 6307874;
constexpr int GradientTo = 13487565;
constexpr int GradientSteps = 99;

// The picture across the top: the vehicle on a road under an evening sky.
QPixmap bannerPicture(QSize size) {
    // Painted anew on each call: a sky gradient, a road over the lowest quarter with a dashed
    // centre line, the vehicle twice as wide as the banner is tall at the right, and the emblem at
    // the left.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(25, 60, 120));
    sky.setColorAt(1, QColor(150, 190, 230));
    p.fillRect(pixmap.rect(), sky);
    // For the 96-pixel banner the road starts at 72 and its centre line is at 84. The car picture
    // is 192×96, drawn at x = 440 − 192 − 24 = 224, and the emblem is 68×68 at (16, 8).
    const int road = size.height() * 3 / 4;
    p.fillRect(QRect(0, road, size.width(), size.height() - road), QColor(70, 70, 75));
    p.setPen(QPen(QColor(235, 235, 235), 2, Qt::DashLine));
    p.drawLine(0, road + (size.height() - road) / 2, size.width(), road + (size.height() - road) / 2);
    const QSize car(size.height() * 2, size.height());
    p.drawPixmap(size.width() - car.width() - 24, 0, shellPicture(ShellPicture::Vehicle, car));
    p.drawPixmap(16, 8, shellPicture(ShellPicture::Emblem, QSize(size.height() - 28, size.height() - 28)));
    return pixmap;
}

// Underlined blue text with a hand cursor. The label itself handles no clicks; TFAbout's event
// filter does.
QLabel *linkLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 190));
    label->setPalette(palette);
    return label;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// The lines the scroller shows. The second is the edition and major version in double quotes, and
// the third is blank.
QStringList aboutScrollLines(const QString &edition, const QString &majorVersion) {
    return {
        u"Компьютерная программа"_s,
        u"\""_s + edition + u' ' + majorVersion + u'"',
        QString(),
        u"Предназначена для автоматизации трудоемких "_s,
        u"процесов по оформлению документов при продаже"_s,
        u"автотранспорта и номерных агрегатов, а так же для"_s,
        u"учета бланков государственного образца и "_s,
        u"отчетности в установленном порядке. "_s,
        u"Дополнительно в программу встроен блок"_s,
        u"\"Складской учет\" который позволяет вести учет"_s,
        u"поступления товара на склады, движение его по "_s,
        u"подотчетникам (контейнерам), реализации товара, "_s,
        u"остатков и т.д. "_s,
        u"Учет ведется в количественном и денежном"_s,
        u"выражении и в любой валюте курс которых "_s,
        u"устанавливается в настройках."_s,
        u"Программа позволяет по усмотрению пользователя"_s,
        u"изменять текст и шрифты в документах, а так же состав"_s,
        u"файла формируемого в электронном виде для отчета."_s,
    };
}

QString aboutVersionText(const QString &productVersion, const QString &fileVersion) {
    // The product version, then the file version in brackets on the next line, joined by CR LF.
    return u"Версия "_s + productVersion + u"\r\n("_s + fileVersion + u')';
}

// verInfo_ is held by reference, so the caller's TFVerInfo must outlive the dialog.
TFAbout::TFAbout(TFVerInfo &verInfo, MakerDetails details, QWidget *parent)
    : QDialog(parent), verInfo_(verInfo), details_(std::move(details)),
      openUrl_([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(u"FAbout"_s);
    setWindowTitle(u"О программе"_s);
    // A fixed single border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The connections and event filters below need the widgets that buildWidgets creates, so it
    // runs first.
    buildWidgets();
    connect(ScrollText, &ScrollingText::started, this, &TFAbout::ScrollTextStart);
    connect(ScrollText, &ScrollingText::stopped, this, &TFAbout::ScrollTextStop);
    LWeb->installEventFilter(this);
    LEmail->installEventFilter(this);
}

TFAbout::~TFAbout() = default;

void TFAbout::buildWidgets() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // SetFixedSize fixes the dialog at its contents' size hint, and the fixed-width rows give it
    // the 440-pixel width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *picture = new QLabel(this);
    picture->setObjectName(u"ImageTop"_s);
    picture->setFixedSize(WindowWidth, 96);
    picture->setScaledContents(true);
    picture->setPixmap(bannerPicture(QSize(WindowWidth, 96)));
    layout->addWidget(picture);

    // The edition, its major version and the version label.
    auto *title = new QWidget(this);
    title->setObjectName(u"PTitle"_s);
    title->setFixedWidth(WindowWidth);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(14, 8, 14, 8);
    LEdition = new QLabel(details_.edition, title);
    LEdition->setObjectName(u"LEdition"_s);
    QFont editionFont = LEdition->font();
    // The edition is bold and 8 points larger. The major version is 6 points above that, in dark
    // red, and sits top-aligned beside it.
    editionFont.setPointSize(editionFont.pointSize() + 8);
    editionFont.setBold(true);
    LEdition->setFont(editionFont);
    LMajorVersion = new QLabel(details_.majorVersion, title);
    LMajorVersion->setObjectName(u"LMajorVersion"_s);
    QFont majorFont = editionFont;
    majorFont.setPointSize(editionFont.pointSize() + 6);
    LMajorVersion->setFont(majorFont);
    setTextColour(LMajorVersion, QColor(170, 20, 30));
    // Shows just "Версия" until FormCreate fills in the numbers.
    LVersion = new QLabel(u"Версия"_s, title);
    LVersion->setObjectName(u"LVersion"_s);
    LVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(LEdition);
    titleLayout->addWidget(LMajorVersion, 0, Qt::AlignTop);
    titleLayout->addStretch();
    titleLayout->addWidget(LVersion);
    layout->addWidget(title);

    // The scrolling text, and in its place the contact block after a pass.
    auto *middle = new GradientPanel(colourFromReference(GradientFrom), colourFromReference(GradientTo),
                                     GradientSteps, this);
    middle->setObjectName(u"PGradient"_s);
    middle->setFixedSize(WindowWidth, 220);
    auto *middleLayout = new QGridLayout(middle);
    middleLayout->setContentsMargins(8, 8, 8, 8);
    ScrollText = new ScrollingText(aboutScrollLines(details_.edition, details_.majorVersion), ScrollSteps,
                                   ScrollIntervalMs, middle);
    ScrollText->setObjectName(u"ScrollText"_s);
    setTextColour(ScrollText, Qt::white);
    // The scroller and the contact block share grid cell (0, 0), and only one of them is visible
    // at a time.
    middleLayout->addWidget(ScrollText, 0, 0);

    PContacts = new QWidget(middle);
    PContacts->setObjectName(u"PContacts"_s);
    auto *contacts = new QVBoxLayout(PContacts);
    contacts->addStretch();
    // Adds one centred white label to the contact block; bold lines are also 4 points larger.
    const auto contactLine = [this, contacts](const QString &name, const QString &text, bool bold) {
        auto *label = new QLabel(text, PContacts);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        setTextColour(label, Qt::white);
        QFont font = label->font();
        font.setBold(bold);
        if (bold)
            font.setPointSize(font.pointSize() + 4);
        label->setFont(font);
        contacts->addWidget(label);
    };
    contactLine(u"LContactEdition"_s, u"\""_s + details_.edition + u'"', true);
    contactLine(u"LContactWeb"_s, details_.webAddress, false);
    contactLine(u"LContactEmail"_s, details_.email, false);
    contactLine(u"LContactPhones"_s, details_.phones, false);
    contactLine(u"LContactRights"_s, details_.rights, false);
    contacts->addStretch();
    // Hidden until a pass of the scroll ends.
    PContacts->hide();
    middleLayout->addWidget(PContacts, 0, 0);
    layout->addWidget(middle);

    // The white bottom panel.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(u"PBottom"_s);
    bottom->setFixedWidth(WindowWidth);
    bottom->setAutoFillBackground(true);
    QPalette bottomPalette = bottom->palette();
    bottomPalette.setColor(QPalette::Window, Qt::white);
    bottomPalette.setColor(QPalette::WindowText, Qt::black);
    bottom->setPalette(bottomPalette);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 8, 12, 8);
    auto *emblem = new QLabel(bottom);
    emblem->setObjectName(u"ImageBottom"_s);
    emblem->setPixmap(shellPicture(ShellPicture::Emblem, QSize(40, 40)));
    bottomLayout->addWidget(emblem);
    auto *links = new QVBoxLayout;
    LWeb = linkLabel(details_.webAddress, bottom);
    LWeb->setObjectName(u"LWeb"_s);
    LEmail = linkLabel(details_.email, bottom);
    LEmail->setObjectName(u"LEmail"_s);
    links->addWidget(LWeb);
    links->addWidget(LEmail);
    bottomLayout->addLayout(links);
    bottomLayout->addStretch();
    layout->addWidget(bottom);
}

// Reads the version resource of programFile into the version label. It uses the widgets, so it can
// only be called after construction.
void TFAbout::FormCreate(const QString &programFile) {
    verInfo_.SetFilename(programFile);
    LVersion->setText(aboutVersionText(verInfo_.ProductVersion(), verInfo_.FileVersion()));
}

// ScrollText is shown again before start, because ScrollTextStop hid it at the end of the last
// pass.
void TFAbout::FormShow() {
    ScrollText->show();
    ScrollText->start();
}

void TFAbout::ScrollTextStart() {
    PContacts->hide();
}

// After a pass the text gives way to the contact block, and the next start hides the block again.
void TFAbout::ScrollTextStop() {
    ScrollText->hide();
    PContacts->show();
}

// fromUserInput is used so that an address given without a scheme is still accepted.
void TFAbout::LWebClick() {
    openUrl_(QUrl::fromUserInput(details_.webAddress));
}

// The address goes into the path of a mailto URL.
void TFAbout::LEmailClick() {
    QUrl mail;
    mail.setScheme(u"mailto"_s);
    mail.setPath(details_.email);
    openUrl_(mail);
}

void TFAbout::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring from
    // minimised; only the program's own show centres the dialog and restarts the scroll.
    if (event->spontaneous())
        return;
    // Centred on the desktop.
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    FormShow();
}

void TFAbout::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    // Closing the dialog stops the scroll, while a spontaneous hide such as minimising leaves it
    // running.
    if (!event->spontaneous())
        ScrollText->cancel();
}

// Consumes a left-button release over either link label and turns it into a click. Anything else,
// including other buttons, goes on to QDialog.
bool TFAbout::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == LWeb) {
            LWebClick();
            return true;
        }
        if (watched == LEmail) {
            LEmailClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
