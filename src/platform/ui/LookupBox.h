#pragma once

#include <QComboBox>
#include <QList>

class QAction;
class QStandardItemModel;

namespace mv {

// One entry of a lookup list: the key stored and the text shown.
struct LookupItem {
    int key = 0;
    QString text;
};

// A lookup box: the user picks an entry of a list (key and text) or types
// a text of his own. The chosen key is what a form stores; 0 means no
// choice. A typed text that equals an entry's text (ignoring case) chooses
// that entry; any other text leaves no choice but stays in the box.
// Optional buttons inside the box, an ellipsis and a minus, only signal
// their clicks: what they do belongs to the form.
class LookupBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupBox(QWidget *parent = nullptr);

    // A fixed list owned by the box.
    void setItems(const QList<LookupItem> &items);
    // A live list from a model (not owned): keys from `keyColumn`, shown
    // texts from `textColumn`.
    void setListModel(QAbstractItemModel *model, int keyColumn, int textColumn);

    int key() const { return key_; }
    // Chooses the entry with this key and shows its text; a key that is
    // not in the list (0 included) shows an empty box. The key is kept
    // either way, so it can be read back unchanged.
    void setKey(int key);
    QString text() const { return currentText(); }
    // Shows a text as if the user had typed it (the key follows it).
    void setText(const QString &text);
    // Shows a text stored beside the key without choosing by it: the key
    // stays even when the text is another entry's. Only what the user types
    // or picks afterwards chooses again.
    void showText(const QString &text);

    void setEllipsisButtonVisible(bool visible);
    void setMinusButtonVisible(bool visible);
    QAction *ellipsisAction() const { return ellipsis_; }
    QAction *minusAction() const { return minus_; }

Q_SIGNALS:
    // The chosen key changed, by the user or by setKey()/setText().
    void keyChanged(int key);
    void ellipsisClicked();
    void minusClicked();

private:
    int keyAt(int row) const;
    int rowOfKey(int key) const;
    int rowOfText(const QString &text) const;
    void matchText(const QString &text);
    void onActivated(int row);
    void changeKey(int key);
    void setTextQuietly(const QString &text);
    void showFromTheBeginning();

    QStandardItemModel *ownModel_;
    int keyColumn_ = 0;
    int key_ = 0;
    bool userEdited_ = false;
    QString savedText_;
    QAction *ellipsis_;
    QAction *minus_;
};

} // namespace mv
