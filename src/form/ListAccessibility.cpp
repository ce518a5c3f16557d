#include "ListAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace velmora {

namespace {

QString chosenEntry(const QComboBox &list) {
    return list.currentIndex() < 0 ? kNoEntryChosen : list.currentText();
}

class ListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ListAccessible(QComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {
        // The new entry, told while the list has it: as a text put over the
        // whole of the old one, which the reader finds selected and so speaks.
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] {
            QAccessibleTextInsertEvent inserted(list, 0, chosenEntry(*list));
            QAccessible::updateAccessibility(&inserted);
        });
    }

    QComboBox &list() const { return *static_cast<QComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Its one child is the list of entries that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list().view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child && child->object() == list().view() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return chosenEntry(list());
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    void doAction(const QString &name) override {
        if (name == showMenuAction())
            list().showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

    // The chosen entry as a text, wholly selected, the caret at its start.
    QString text(int start, int end) const override { return chosenEntry(list()).mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(chosenEntry(list()).size()); }
    int selectionCount() const override { return 1; }
    void selection(int index, int *start, int *end) const override {
        *start = 0;
        *end = index == 0 ? characterCount() : 0;
    }
    int cursorPosition() const override { return 0; }
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    // The entry is chosen from the list, never edited as a text.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}
};

QAccessibleInterface *listInterface(const QString &className, QObject *object) {
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto *list = qobject_cast<QComboBox *>(object);
    return list && !list->isEditable() ? new ListAccessible(list) : nullptr;
}

} // namespace

void installListAccessibility() {
    // The toolkit asks the factory installed last first.
    QAccessible::installFactory(listInterface);
}

} // namespace velmora
