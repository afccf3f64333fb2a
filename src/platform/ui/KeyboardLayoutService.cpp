#include "platform/ui/KeyboardLayoutService.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One key on which the Russian layout differs from the US one: its evdev
// code and what it gives in the two layouts, unshifted and shifted. Keys
// that give the same in both (1, 5, 8, 9, 0, -, =, space...) are not here.
struct KeyCaps {
    quint32 evdev;
    char16_t enLower, enUpper, ruLower, ruUpper;
};

constexpr KeyCaps Keys[] = {
    // The digit row: the digits are the same, some shifted signs are not.
    {3, u'2', u'@', u'2', u'"'},
    {4, u'3', u'#', u'3', u'№'},
    {5, u'4', u'$', u'4', u';'},
    {7, u'6', u'^', u'6', u':'},
    {8, u'7', u'&', u'7', u'?'},
    // The letter rows.
    {41, u'`', u'~', u'ё', u'Ё'},
    {16, u'q', u'Q', u'й', u'Й'},
    {17, u'w', u'W', u'ц', u'Ц'},
    {18, u'e', u'E', u'у', u'У'},
    {19, u'r', u'R', u'к', u'К'},
    {20, u't', u'T', u'е', u'Е'},
    {21, u'y', u'Y', u'н', u'Н'},
    {22, u'u', u'U', u'г', u'Г'},
    {23, u'i', u'I', u'ш', u'Ш'},
    {24, u'o', u'O', u'щ', u'Щ'},
    {25, u'p', u'P', u'з', u'З'},
    {26, u'[', u'{', u'х', u'Х'},
    {27, u']', u'}', u'ъ', u'Ъ'},
    {43, u'\\', u'|', u'\\', u'/'},
    {30, u'a', u'A', u'ф', u'Ф'},
    {31, u's', u'S', u'ы', u'Ы'},
    {32, u'd', u'D', u'в', u'В'},
    {33, u'f', u'F', u'а', u'А'},
    {34, u'g', u'G', u'п', u'П'},
    {35, u'h', u'H', u'р', u'Р'},
    {36, u'j', u'J', u'о', u'О'},
    {37, u'k', u'K', u'л', u'Л'},
    {38, u'l', u'L', u'д', u'Д'},
    {39, u';', u':', u'ж', u'Ж'},
    {40, u'\'', u'"', u'э', u'Э'},
    {44, u'z', u'Z', u'я', u'Я'},
    {45, u'x', u'X', u'ч', u'Ч'},
    {46, u'c', u'C', u'с', u'С'},
    {47, u'v', u'V', u'м', u'М'},
    {48, u'b', u'B', u'и', u'И'},
    {49, u'n', u'N', u'т', u'Т'},
    {50, u'm', u'M', u'ь', u'Ь'},
    {51, u',', u'<', u'б', u'Б'},
    {52, u'.', u'>', u'ю', u'Ю'},
    {53, u'/', u'?', u'.', u','},
    // The extra key left of Z on 102-key keyboards. Last, so that "<" and
    // ">" typed alone are taken for the keys of the US layout's own.
    {86, u'<', u'>', u'/', u'|'},
};

// XKB key codes are evdev codes plus 8.
constexpr quint32 XkbOffset = 8;

// Whether some key gives `c` in `layout`.
bool inLayout(char16_t c, KeyboardLayoutService::Layout layout) {
    for (const KeyCaps &key : Keys) {
        if (layout == KeyboardLayoutService::Layout::English ? (c == key.enLower || c == key.enUpper)
                                                             : (c == key.ruLower || c == key.ruUpper))
            return true;
    }
    return false;
}

QChar capOf(const KeyCaps &key, KeyboardLayoutService::Layout layout, bool upper) {
    if (layout == KeyboardLayoutService::Layout::English)
        return QChar(upper ? key.enUpper : key.enLower);
    return QChar(upper ? key.ruUpper : key.ruLower);
}

} // namespace

KeyboardLayoutService::KeyboardLayoutService(QObject *parent) : QObject(parent) {
    const QString platform = QGuiApplication::platformName();
    xkbScanCodes_ = platform == u"xcb"_s || platform.startsWith(u"wayland"_s);
}

void KeyboardLayoutService::activate(Layout layout) {
    if (active_ == layout)
        return;
    active_ = layout;
    Q_EMIT layoutChanged(layout);
}

QString KeyboardLayoutService::activeLayoutName() const {
    if (!active_)
        return {};
    return *active_ == Layout::Russian ? u"RU"_s : u"EN"_s;
}

void KeyboardLayoutService::attach(QWidget *box, Layout layout) {
    attachTo(box, layout);
}

void KeyboardLayoutService::attachFollowing(QWidget *box) {
    attachTo(box, std::nullopt);
}

void KeyboardLayoutService::attachTo(QWidget *box, std::optional<Layout> layout) {
    // Composite boxes pass their focus on to an inner line edit, which then
    // gets the focus and the keys: watch the whole chain.
    for (QWidget *w = box; w; w = w->focusProxy()) {
        if (!attached_.contains(w)) {
            w->installEventFilter(this);
            connect(w, &QObject::destroyed, this, [this](QObject *gone) { attached_.remove(gone); });
        }
        attached_.insert(w, Attachment{layout});
        if (w->focusProxy() == w)
            break;
    }
}

void KeyboardLayoutService::detach(QWidget *box) {
    for (QWidget *w = box; w; w = w->focusProxy()) {
        if (attached_.remove(w)) {
            w->removeEventFilter(this);
            disconnect(w, &QObject::destroyed, this, nullptr);
        }
        if (w->focusProxy() == w)
            break;
    }
}

QChar KeyboardLayoutService::mapXkbKey(quint32 xkbKeyCode, QChar typed, Qt::KeyboardModifiers modifiers,
                                       Layout layout) {
    if (xkbKeyCode < XkbOffset)
        return {};
    const quint32 evdev = xkbKeyCode - XkbOffset;
    for (const KeyCaps &key : Keys) {
        if (key.evdev != evdev)
            continue;
        bool upper;
        const char16_t c = typed.unicode();
        if (c == key.enUpper || c == key.ruUpper)
            upper = true;
        else if (c == key.enLower || c == key.ruLower)
            upper = false;
        else if (typed.isLetter()) // some third desktop layout: keep its case
            upper = typed.isUpper();
        else
            upper = modifiers.testFlag(Qt::ShiftModifier);
        return capOf(key, layout, upper);
    }
    return {};
}

QChar KeyboardLayoutService::mapCharacter(QChar typed, Layout layout) {
    const char16_t c = typed.unicode();
    // What the target layout types itself may come from either desktop
    // layout: it stays.
    if (inLayout(c, layout))
        return typed;
    const Layout other = layout == Layout::English ? Layout::Russian : Layout::English;
    for (const KeyCaps &key : Keys) {
        if (c == (other == Layout::English ? key.enLower : key.ruLower))
            return capOf(key, layout, false);
        if (c == (other == Layout::English ? key.enUpper : key.ruUpper))
            return capOf(key, layout, true);
    }
    return typed;
}

QString KeyboardLayoutService::mappedText(const QKeyEvent &event) const {
    QString text = event.text();
    if (!active_ || text.size() != 1)
        return text;
    const Qt::KeyboardModifiers blocking =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;
    if (event.modifiers() & blocking)
        return text;
    if (xkbScanCodes_ && event.nativeScanCode() != 0) {
        const QChar mapped = mapXkbKey(event.nativeScanCode(), text[0], event.modifiers(), *active_);
        return mapped.isNull() ? text : QString(mapped);
    }
    return QString(mapCharacter(text[0], *active_));
}

bool KeyboardLayoutService::eventFilter(QObject *watched, QEvent *event) {
    const auto found = attached_.constFind(watched);
    if (found == attached_.constEnd())
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        if (found->layout)
            activate(*found->layout);
    } else if (event->type() == QEvent::KeyPress && !resending_) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = mappedText(*key);
        if (text != key->text()) {
            // The box gets the same key with the other layout's character.
            const int qtKey = text.isEmpty() ? key->key() : static_cast<int>(text[0].toUpper().unicode());
            QKeyEvent mapped(QEvent::KeyPress, qtKey, key->modifiers(), key->nativeScanCode(),
                             key->nativeVirtualKey(), key->nativeModifiers(), text, key->isAutoRepeat(),
                             key->count());
            resending_ = true;
            QCoreApplication::sendEvent(watched, &mapped);
            resending_ = false;
            event->setAccepted(mapped.isAccepted());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mv
