#pragma once

#include "shell/MakerDetails.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

class QLabel;

namespace mv {

class GradientPanel;
class ScrollingText;
class TFVerInfo;

// The lines of the About window's scrolling text, for an edition name and
// its major version.
QStringList aboutScrollLines(const QString &edition, const QString &majorVersion);

// "Версия " + product version + CR LF + "(" + file version + ")".
QString aboutVersionText(const QString &productVersion, const QString &fileVersion);

// The About window: the program's description as a scrolling text, its
// version read from the program file, the maker's contact details. Modal;
// created once at start-up and shown again on every request.
class TFAbout : public QDialog {
    Q_OBJECT

public:
    // Opens a web or mail address; the default goes to the desktop.
    using UrlOpener = std::function<bool(const QUrl &)>;

    static constexpr int ScrollSteps = 300;
    static constexpr int ScrollIntervalMs = 40;

    TFAbout(TFVerInfo &verInfo, MakerDetails details = makerDetails(), QWidget *parent = nullptr);
    ~TFAbout() override;

    // The creation step of start-up: reads the version strings of the
    // program file (by default the running program's own) and sets the
    // version label. A VersionInfoError propagates to the caller, and the
    // label then keeps its design text.
    void FormCreate(const QString &programFile = QCoreApplication::applicationFilePath());

    // Runs on every showing: the text scrolls from the top again and the
    // contact block hides until the pass ends.
    void FormShow();
    void ScrollTextStart();
    void ScrollTextStop();
    void LWebClick();
    void LEmailClick();

    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    QLabel *LEdition = nullptr;
    QLabel *LMajorVersion = nullptr;
    QLabel *LVersion = nullptr;
    ScrollingText *ScrollText = nullptr;
    QWidget *PContacts = nullptr;
    QLabel *LWeb = nullptr;
    QLabel *LEmail = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();

    TFVerInfo &verInfo_;
    MakerDetails details_;
    UrlOpener openUrl_;
};

} // namespace mv
