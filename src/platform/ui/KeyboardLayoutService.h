#pragma once

#include <QChar>
#include <QHash>
#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

namespace mv {

// Russian and US English input for chosen boxes, whatever layout the
// desktop has.
//
// Linux desktops have no per-application keyboard layout a program could
// switch, so the layout lives inside the program. The service keeps one
// active layout for the whole application — Russian ("RU") or US English
// ("EN") — or none at start, when the desktop's own layout rules. Boxes
// are attached to the service:
//  - attach(box, layout): entering the box makes `layout` active, the way
//    a form switches the layout for the focused control;
//  - attachFollowing(box): entering the box leaves the layout as it is.
// In every attached box a typed character is replaced by the character on
// the same physical key of the active layout (ЙЦУКЕН ↔ QWERTY, both cases):
// every key on which the two layouts differ — the letter keys with ` [ ] ;
// ' , . and the key that is "/" in US and "." in Russian, the shifted
// digits 2 3 4 6 7 ("@" ↔ "\"", "#" ↔ "№", "$" ↔ ";", "^" ↔ ":", "&" ↔ "?"),
// the backslash key and the extra key of 102-key keyboards. So a VIN box
// attached with English gets Latin letters even while the desktop is set to
// Russian, and a name box with Russian gets Cyrillic letters and the
// Russian period and comma from a US desktop layout, while what a Russian
// desktop types into it stays as typed.
//
// Which key was pressed is read from QKeyEvent::nativeScanCode() where it
// is an XKB key code (the xcb and wayland platforms); that is exact for
// every desktop layout. Without a usable scan code the typed character is
// mapped instead, and only characters that the target layout cannot type
// itself are changed: Cyrillic letters and "№" in an English box; Latin
// letters and ` ~ [ { ] } ' < > @ # $ ^ & in a Russian box (what both
// layouts type, such as "." "," ";" "/" or "\"", stays as typed). Keys with
// Ctrl, Alt or Meta held, digits and every other key pass unchanged. Text
// pasted or set by the program is never changed. An input method that
// composes text itself (ibus, fcitx) bypasses the mapping.
class KeyboardLayoutService : public QObject {
    Q_OBJECT
public:
    enum class Layout { Russian, English };

    explicit KeyboardLayoutService(QObject *parent = nullptr);

    void activateRussian() { activate(Layout::Russian); }
    void activateEnglish() { activate(Layout::English); }
    void activate(Layout layout);
    // Nothing until a layout was activated: the desktop's layout rules.
    std::optional<Layout> activeLayout() const { return active_; }
    // "RU", "EN", or empty before any activation: the indicator's states.
    QString activeLayoutName() const;

    // Entering `box` (or the widget it passes its focus to) activates
    // `layout`; typing in it follows the active layout.
    void attach(QWidget *box, Layout layout);
    // Typing in `box` follows the active layout; entering it changes none.
    void attachFollowing(QWidget *box);
    void detach(QWidget *box);
    // Every box of `window` that takes free text — a line edit without a
    // validator, an input mask or hidden echo, the text of an editable
    // drop-down, a text area — and every grid (its incremental search)
    // follows the active layout. Number, date and money boxes are left
    // alone, and so are boxes attached already.
    void attachTextBoxesFollowing(QWidget *window);
    bool isAttached(const QWidget *box) const;

    // Whether scan codes are taken as XKB key codes; decided from the
    // platform at construction, settable for tests.
    void setScanCodesAreXkb(bool on) { xkbScanCodes_ = on; }

    // The character that the key with this XKB key code gives in `layout`;
    // `typed` (what the desktop produced) decides the case. A null QChar
    // when the key is not one of the mapped keys.
    static QChar mapXkbKey(quint32 xkbKeyCode, QChar typed, Qt::KeyboardModifiers modifiers, Layout layout);
    // The mapping by character alone (see above); `typed` itself when it
    // stays as it is.
    static QChar mapCharacter(QChar typed, Layout layout);

Q_SIGNALS:
    void layoutChanged(mv::KeyboardLayoutService::Layout layout);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Attachment {
        std::optional<Layout> layout; // nothing: follows
    };
    void attachTo(QWidget *box, std::optional<Layout> layout);
    QString mappedText(const QKeyEvent &event) const;

    std::optional<Layout> active_;
    QHash<QObject *, Attachment> attached_;
    bool xkbScanCodes_ = false;
    bool resending_ = false;
};

} // namespace mv
