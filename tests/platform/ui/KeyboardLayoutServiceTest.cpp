/*
 * Checks that KeyboardLayoutService turns what a key typed into the character the same key gives
 * in a box's own layout, US English or Russian. The pure tests call mapCharacter, which works from
 * the typed character alone, and mapXkbKey, which works from the XKB key code and keeps the case
 * of what was typed; the KeyCaps table drives both directions. The fixture tests attach line edits
 * and composite boxes to one service, either with a fixed layout or as following. They then move
 * the focus through a shown, active window and check the reported layout, the typed text, and that
 * detached or deleted boxes are no longer handled.
 */
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/LookupBox.h"
#include "support/TypeKeys.h"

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
using test::typeKeyCodes;

// Each row is a character as typed, the box's layout and the expected result. For example, 'й'
// sits on the US 'q' key, so an English box gets 'q', and '@' is Shift+2 in US, where the Russian
// layout has '"'; '?' stays in both boxes because each layout prints it on some key.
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
        // The shifted digits and the period key of the other layout.
        {u'№', Layout::English, u'#'},
        {u'@', Layout::Russian, u'"'},
        {u'#', Layout::Russian, u'№'},
        {u'$', Layout::Russian, u';'},
        {u'^', Layout::Russian, u':'},
        {u'&', Layout::Russian, u'?'},
        {u'?', Layout::Russian, u'?'},
        {u'?', Layout::English, u'?'},
        {u'.', Layout::English, u'.'},
        {u'|', Layout::Russian, u'|'},
        {u' ', Layout::Russian, u' '},
    };
    // Printing both characters as UTF-8 makes a failing row name itself in the output.
    for (const auto &c : cases)
        EXPECT_EQ(KeyboardLayoutService::mapCharacter(c.typed, c.layout), c.result)
            << QString(c.typed).toStdString() << " -> " << QString(c.result).toStdString();
}

// Every key on which the US and the Russian layouts differ, as the two
// layouts print them: XKB key code (evdev + 8), Shift, US, Russian.
struct KeyCap {
    // code is what mapXkbKey matches on, and shift tells whether the row is the shifted level of
    // that key, so one code can appear twice, as 49 does for '`' and '~'.
    quint32 code;
    bool shift;
    QChar us, ru;
};
const KeyCap KeyCaps[] = {
    {11, true, u'@', u'"'},  {12, true, u'#', u'№'},  {13, true, u'$', u';'},  {15, true, u'^', u':'},
    {16, true, u'&', u'?'},  {49, false, u'`', u'ё'}, {49, true, u'~', u'Ё'},  {24, false, u'q', u'й'},
    {24, true, u'Q', u'Й'},  {25, false, u'w', u'ц'}, {26, false, u'e', u'у'}, {27, false, u'r', u'к'},
    {28, false, u't', u'е'}, {29, false, u'y', u'н'}, {30, false, u'u', u'г'}, {31, false, u'i', u'ш'},
    {32, false, u'o', u'щ'}, {33, false, u'p', u'з'}, {34, false, u'[', u'х'}, {34, true, u'{', u'Х'},
    {35, false, u']', u'ъ'}, {35, true, u'}', u'Ъ'},  {51, true, u'|', u'/'},  {38, false, u'a', u'ф'},
    {39, false, u's', u'ы'}, {40, false, u'd', u'в'}, {41, false, u'f', u'а'}, {42, false, u'g', u'п'},
    {43, false, u'h', u'р'}, {44, false, u'j', u'о'}, {45, false, u'k', u'л'}, {46, false, u'l', u'д'},
    {46, true, u'L', u'Д'},  {47, false, u';', u'ж'}, {47, true, u':', u'Ж'},  {48, false, u'\'', u'э'},
    {48, true, u'"', u'Э'},  {52, false, u'z', u'я'}, {53, false, u'x', u'ч'}, {54, false, u'c', u'с'},
    {55, false, u'v', u'м'}, {56, false, u'b', u'и'}, {57, false, u'n', u'т'}, {58, false, u'm', u'ь'},
    {59, false, u',', u'б'}, {59, true, u'<', u'Б'},  {60, false, u'.', u'ю'}, {60, true, u'>', u'Ю'},
    {61, false, u'/', u'.'}, {61, true, u'?', u','},  {94, false, u'<', u'/'}, {94, true, u'>', u'|'},
};

// For each key both its US and its Russian character are fed with that key's code, so whichever
// desktop layout made the press, an English box must get us and a Russian box ru; code 24 with 'й'
// or 'q' gives 'q' and 'й'.
TEST(KeyboardLayoutMapping, EveryKeyGivesItsCharacterOfTheBoxLayoutFromEitherDesktopLayout) {
    for (const KeyCap &key : KeyCaps) {
        const Qt::KeyboardModifiers mods = key.shift ? Qt::ShiftModifier : Qt::NoModifier;
        for (const QChar typed : {key.us, key.ru}) {
            EXPECT_EQ(KeyboardLayoutService::mapXkbKey(key.code, typed, mods, Layout::English), key.us)
                << key.code << ' ' << QString(typed).toStdString();
            EXPECT_EQ(KeyboardLayoutService::mapXkbKey(key.code, typed, mods, Layout::Russian), key.ru)
                << key.code << ' ' << QString(typed).toStdString();
        }
        // By the character alone what a desktop of the box's own layout
        // typed always stays.
        EXPECT_EQ(KeyboardLayoutService::mapCharacter(key.us, Layout::English), key.us);
        EXPECT_EQ(KeyboardLayoutService::mapCharacter(key.ru, Layout::Russian), key.ru);
    }
}

// Rows beyond the table's plain cases: a capital typed without Shift, a character of neither
// layout, and keys the two layouts share, 10 and the space 65, for which a null QChar is expected;
// key 12 without Shift in an English box expects '3'.
TEST(KeyboardLayoutMapping, ByXkbKeyCodeOddCases) {
    const struct {
        quint32 code;
        QChar typed;
        Qt::KeyboardModifiers modifiers;
        Layout layout;
        QChar result;
    } cases[] = {
        {24, u'Q', {}, Layout::Russian, u'Й'},    // Caps Lock: the case of what was typed
        {34, u'ü', {}, Layout::English, u'['},    // a German desktop: still the same key
        {10, u'1', {}, Layout::Russian, QChar()}, // the same in both layouts
        {12, u'3', {}, Layout::English, u'3'},    {65, u' ', {}, Layout::Russian, QChar()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyboardLayoutService::mapXkbKey(c.code, c.typed, c.modifiers, c.layout), c.result)
            << c.code << ' ' << QString(c.typed).toStdString();
}

// Six boxes in one window: four attached with a fixed layout, engine following the active layout
// and plain not attached at all.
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
        // The window is shown and made active before any test runs, because setFocus only gives a
        // widget focus, with its focus event, once its window is active, and entering a box is
        // what switches the layout; the ASSERT ends the test if activation never comes.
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
    // Four changes: EN for vin, RU for name, EN for model and RU for date; the following engine
    // and the unattached plain add none.
    EXPECT_EQ(changes.count(), 4);
    // activateEnglish switches without any box taking focus, and activeLayout reports the enum
    // rather than the name.
    service.activateEnglish();
    EXPECT_EQ(service.activeLayout(), Layout::English);
}

TEST_F(KeyboardLayoutServiceTest, TypedLettersFollowTheBoxLayout) {
    vin->setFocus();
    // The English box turns each Cyrillic letter into the Latin one on its key, Ч to X, Е to T, Ф
    // to A, and leaves the digits as they are.
    typeKeyCodes(vin, u"ЧЕФ123ЙЦ"_s);
    EXPECT_EQ(vin->text(), u"XTA123QW"_s);
    name->setFocus();
    // keyClicks sends Latin characters; in the Russian box B becomes И, d becomes в, f becomes а,
    // and the space passes through.
    QTest::keyClicks(name, u"Bdfyjd Bdfy"_s);
    EXPECT_EQ(name->text(), u"Иванов Иван"_s);
    model->setFocus();
    typeKeyCodes(model, u"ащкв"_s);
    EXPECT_EQ(model->text(), u"ford"_s);
}

TEST_F(KeyboardLayoutServiceTest, FollowingBoxesTypeInTheActiveLayoutAndOthersAreLeftAlone) {
    vin->setFocus();
    engine->setFocus();
    // vin's focus left English as the active layout, so engine, which follows it, maps Д to L, В
    // to D, С to C and й to q, while '-' is on a key with no Russian letter.
    typeKeyCodes(engine, u"ДВС-й"_s);
    EXPECT_EQ(engine->text(), u"LDC-q"_s);
    plain->setFocus();
    // plain was never attached, so the Cyrillic stays as typed.
    typeKeyCodes(plain, u"ДВС"_s);
    EXPECT_EQ(plain->text(), u"ДВС"_s);
}

TEST_F(KeyboardLayoutServiceTest, ShortcutsPassUnchanged) {
    name->setFocus();
    name->setText(u"abc"_s);
    // Control+A must reach the line edit as a shortcut, not be remapped; the 'd' after it then
    // replaces the selected text with в, the Russian letter on that key.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier); // select all
    QTest::keyClicks(name, u"d"_s);
    EXPECT_EQ(name->text(), u"в"_s);
}

TEST_F(KeyboardLayoutServiceTest, ScanCodesDecideWhereTheyAreXkbCodes) {
    // With this set, the service reads the event's native scan code as an XKB key code, so the key
    // and not the character decides: both events below carry '.', but on different keys.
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

TEST_F(KeyboardLayoutServiceTest, AnAddressTypesWithRussianPunctuationFromEitherDesktopLayout) {
    service.setScanCodesAreXkb(true);
    // Presses in `box` the keys that give `text` in the US or the Russian
    // desktop layout, as that layout delivers them.
    const auto press = [](QWidget *box, const QString &text, bool usDesktop) {
        for (const QChar c : text) {
            // Characters not in KeyCaps, such as the space and '7', go out on key 65, which the
            // boxes here leave as typed.
            quint32 code = 65; // space
            bool shift = false;
            for (const KeyCap &key : KeyCaps) {
                const QChar cap = usDesktop ? key.us : key.ru;
                // A capital letter matches the unshifted row of its small letter and is then sent
                // with Shift; for example, 'N' on a US desktop finds code 57, which the Russian
                // box turns into Т.
                if (cap == c || (!key.shift && c.isUpper() && cap == c.toLower())) {
                    code = key.code;
                    shift = key.shift || c.isUpper();
                    break;
                }
            }
            const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
            // Qt's key code for a letter is its upper-case code point, so c.toUpper() is passed as
            // the key, while the text carries the character the desktop layout produced.
            QKeyEvent event(QEvent::KeyPress, c.toUpper().unicode(), mods, code, 0, 0, QString(c));
            QApplication::sendEvent(box, &event);
        }
    };
    name->setFocus();
    // On a US desktop 'u' is code 30, which the Russian box turns into г, and '/' and '?' are code
    // 61 unshifted and shifted, which give '.' and ','.
    press(name, u"u/ Njkmznnb? ek/ Gj,tls? l/ 7"_s, true);
    EXPECT_EQ(name->text(), u"г. Тольятти, ул. Победы, д. 7"_s);
    name->clear();
    press(name, u"г. Тольятти, ул. Победы, д. 7"_s, false);
    EXPECT_EQ(name->text(), u"г. Тольятти, ул. Победы, д. 7"_s);
    vin->setFocus();
    press(vin, u"xta@.ru"_s, true);
    EXPECT_EQ(vin->text(), u"xta@.ru"_s);
    vin->clear();
    // From a Russian desktop '"' is Shift on code 11 and ю is code 60, so the English box gets '@'
    // and '.'.
    press(vin, u"чеф\"юкг"_s, false);
    EXPECT_EQ(vin->text(), u"xta@.ru"_s);
}

TEST_F(KeyboardLayoutServiceTest, DetachedAndDestroyedBoxesAreForgotten) {
    // A detached box no longer sets a layout when it takes focus, so the name stays empty.
    service.detach(vin);
    vin->setFocus();
    EXPECT_EQ(service.activeLayoutName(), QString());
    // Deleting an attached box while the service lives checks that the service forgets it; after
    // activateRussian, vin, no longer attached, keeps the Latin q.
    delete name;
    name = nullptr;
    service.activateRussian();
    QTest::keyClicks(vin, u"q"_s);
    EXPECT_EQ(vin->text(), u"q"_s);
}

} // namespace
} // namespace mv
