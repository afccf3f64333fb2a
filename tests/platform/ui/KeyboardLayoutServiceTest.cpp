#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/LookupBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Layout = KeyboardLayoutService::Layout;

// QTest::keyClicks knows only ASCII: other characters go in as key events
// carrying their text, the way a keyboard layout delivers them.
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

TEST(KeyboardLayoutMapping, ByCharacter) {
    const struct {
        QChar typed;
        Layout layout;
        QChar result;
    } cases[] = {
        // Cyrillic into an English box: the letter on the same key.
        {u'й', Layout::English, u'q'},
        {u'Й', Layout::English, u'Q'},
        {u'ф', Layout::English, u'a'},
        {u'я', Layout::English, u'z'},
        {u'Ь', Layout::English, u'M'},
        {u'ё', Layout::English, u'`'},
        {u'Ё', Layout::English, u'~'},
        {u'х', Layout::English, u'['},
        {u'Ъ', Layout::English, u'}'},
        {u'ж', Layout::English, u';'},
        {u'Э', Layout::English, u'"'},
        {u'б', Layout::English, u','},
        {u'Ю', Layout::English, u'>'},
        // Latin into a Russian box.
        {u'q', Layout::Russian, u'й'},
        {u'Q', Layout::Russian, u'Й'},
        {u'm', Layout::Russian, u'ь'},
        {u'[', Layout::Russian, u'х'},
        {u'{', Layout::Russian, u'Х'},
        {u'`', Layout::Russian, u'ё'},
        {u'\'', Layout::Russian, u'э'},
        {u'<', Layout::Russian, u'Б'},
        {u'>', Layout::Russian, u'Ю'},
        // Characters the target layout has itself stay.
        {u'q', Layout::English, u'q'},
        {u'й', Layout::Russian, u'й'},
        {u'.', Layout::Russian, u'.'},
        {u',', Layout::Russian, u','},
        {u';', Layout::Russian, u';'},
        {u'"', Layout::Russian, u'"'},
        // Keys without Russian letters are never touched.
        {u'7', Layout::English, u'7'},
        {u'7', Layout::Russian, u'7'},
        {u'-', Layout::Russian, u'-'},
        {u'/', Layout::Russian, u'/'},
        {u'№', Layout::English, u'№'},
        {u' ', Layout::Russian, u' '},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyboardLayoutService::mapCharacter(c.typed, c.layout), c.result)
            << QString(c.typed).toStdString() << " -> " << QString(c.result).toStdString();
}

TEST(KeyboardLayoutMapping, ByXkbKeyCode) {
    // XKB key codes: evdev + 8; Q is 24, [ is 34, ; is 47, . is 60, 1 is 10.
    const struct {
        quint32 code;
        QChar typed;
        Qt::KeyboardModifiers modifiers;
        Layout layout;
        QChar result;
    } cases[] = {
        {24, u'й', {}, Layout::English, u'q'},
        {24, u'Й', Qt::ShiftModifier, Layout::English, u'Q'},
        {24, u'Q', {}, Layout::Russian, u'Й'}, // Caps Lock: the case of what was typed
        {60, u'.', {}, Layout::Russian, u'ю'}, // US "." key
        {60, u'ю', {}, Layout::English, u'.'},
        {47, u';', {}, Layout::Russian, u'ж'}, // exact where the character alone is not
        {47, u'ж', {}, Layout::Russian, u'ж'},
        {34, u'{', Qt::ShiftModifier, Layout::Russian, u'Х'},
        {34, u'ü', {}, Layout::English, u'['},    // a German desktop: still the same key
        {10, u'1', {}, Layout::Russian, QChar()}, // not a letter key
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyboardLayoutService::mapXkbKey(c.code, c.typed, c.modifiers, c.layout), c.result)
            << c.code << ' ' << QString(c.typed).toStdString();
}

class KeyboardLayoutServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 200);
        plain = new QLineEdit(&window); // first: it takes the focus when the window opens
        vin = new QLineEdit(&window);
        name = new QLineEdit(&window);
        engine = new QLineEdit(&window);
        model = new LookupBox(&window);
        date = new DateBox(&window);
        service.attach(vin, Layout::English);
        service.attach(name, Layout::Russian);
        service.attach(model, Layout::English);
        service.attach(date, Layout::Russian);
        service.attachFollowing(engine);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    KeyboardLayoutService service;
    QLineEdit *vin = nullptr, *name = nullptr, *engine = nullptr, *plain = nullptr;
    LookupBox *model = nullptr;
    DateBox *date = nullptr;
};

TEST_F(KeyboardLayoutServiceTest, EnteringABoxActivatesItsLayout) {
    EXPECT_EQ(service.activeLayoutName(), QString()); // the desktop's until a box asks
    QSignalSpy changes(&service, &KeyboardLayoutService::layoutChanged);
    vin->setFocus();
    EXPECT_EQ(service.activeLayoutName(), u"EN"_s);
    name->setFocus();
    EXPECT_EQ(service.activeLayoutName(), u"RU"_s);
    engine->setFocus();
    plain->setFocus();
    EXPECT_EQ(service.activeLayoutName(), u"RU"_s); // other boxes leave it
    model->setFocus();
    EXPECT_EQ(service.activeLayoutName(), u"EN"_s);
    date->setFocus(); // through the focus proxy of a composite box
    EXPECT_EQ(service.activeLayoutName(), u"RU"_s);
    EXPECT_EQ(changes.count(), 4);
    service.activateEnglish();
    EXPECT_EQ(service.activeLayout(), Layout::English);
}

TEST_F(KeyboardLayoutServiceTest, TypedLettersFollowTheBoxLayout) {
    vin->setFocus();
    typeText(vin, u"ЧЕФ123ЙЦ"_s);
    EXPECT_EQ(vin->text(), u"XTA123QW"_s);
    name->setFocus();
    QTest::keyClicks(name, u"Bdfyjd Bdfy"_s);
    EXPECT_EQ(name->text(), u"Иванов Иван"_s);
    model->setFocus();
    typeText(model, u"ащкв"_s);
    EXPECT_EQ(model->text(), u"ford"_s);
}

TEST_F(KeyboardLayoutServiceTest, FollowingBoxesTypeInTheActiveLayoutAndOthersAreLeftAlone) {
    vin->setFocus();
    engine->setFocus();
    typeText(engine, u"ДВС-й"_s);
    EXPECT_EQ(engine->text(), u"LDC-q"_s);
    plain->setFocus();
    typeText(plain, u"ДВС"_s);
    EXPECT_EQ(plain->text(), u"ДВС"_s);
}

TEST_F(KeyboardLayoutServiceTest, ShortcutsPassUnchanged) {
    name->setFocus();
    name->setText(u"abc"_s);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier); // select all
    QTest::keyClicks(name, u"d"_s);
    EXPECT_EQ(name->text(), u"в"_s);
}

TEST_F(KeyboardLayoutServiceTest, ScanCodesDecideWhereTheyAreXkbCodes) {
    service.setScanCodesAreXkb(true);
    name->setFocus();
    // A Russian desktop types "." with the key that is "/" in US: key code 61.
    QKeyEvent slash(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, 61, 0, 0, u"."_s);
    QApplication::sendEvent(name, &slash);
    // The US "." key (code 60) is "ю" in the Russian layout.
    QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, 60, 0, 0, u"."_s);
    QApplication::sendEvent(name, &dot);
    EXPECT_EQ(name->text(), u".ю"_s);
}

TEST_F(KeyboardLayoutServiceTest, DetachedAndDestroyedBoxesAreForgotten) {
    service.detach(vin);
    vin->setFocus();
    EXPECT_EQ(service.activeLayoutName(), QString());
    delete name;
    name = nullptr;
    service.activateRussian();
    QTest::keyClicks(vin, u"q"_s);
    EXPECT_EQ(vin->text(), u"q"_s);
}

} // namespace
} // namespace mv
