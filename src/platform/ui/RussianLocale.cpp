#include "platform/ui/RussianLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Texts of Qt's that its Russian translation file lacks: the type column of
// the file dialog.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char *source;
            const char16_t *russian;
        } texts[] = {{"Drive", u"Диск"},        {"File", u"Файл"},      {"Folder", u"Папка"},
                     {"File Folder", u"Папка"}, {"Shortcut", u"Ярлык"}, {"Alias", u"Ярлык"},
                     {"Unknown", u"Неизвестно"}};
        for (const auto &t : texts)
            if (qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf16(t.russian);
        return {};
    }
};

// Texts of Qt's that its Russian translation leaves in Latin letters: the
// "OK" of standard buttons (message boxes, the colour and print dialogs).
// Installed after Qt's own file, so searched before it.
class LatinQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        if (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QDialogButtonBox") != 0 &&
            qstrcmp(context, "QMessageBox") != 0)
            return {};
        if (qstrcmp(sourceText, "OK") == 0)
            return u"ОК"_s;
        if (qstrcmp(sourceText, "&OK") == 0)
            return u"&ОК"_s;
        return {};
    }
};

} // namespace

bool installRussian(QCoreApplication &app) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // Searched after Qt's own file, which is installed later.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    auto *translator = new QTranslator(&app);
    const bool loaded =
        translator->load(russian, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QCoreApplication::installTranslator(new LatinQtTexts(&app));
    return loaded;
}

} // namespace mv
