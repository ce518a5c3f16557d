/*
 * Keeps a tab bar on top of full-size page widgets and shows only the page the bar reports as
 * current. The bar's currentChanged drives showPage, which records the index in m_shown, moves the
 * focus off a page that goes away and hides every other page; the control emits its own
 * currentChanged afterwards. The Ctrl+Tab shortcuts go through stepPage, which skips disabled
 * tabs. layoutStrip runs for each added page and each resize, sizing the bar to its hint and every
 * page to the whole control.
 */
#include "TabControl.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>

namespace velmora {

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_tabBar(new QTabBar(this)) {
    m_tabBar->setObjectName(QStringLiteral("SSTab1TabStrip"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::StrongFocus);
    m_tabBar->setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_tabBar);
    // Ctrl+Tab: the next page; Ctrl+Shift+Tab: the one before, round the
    // ends. Shortcuts, so that no control of a page can keep the keys.
    auto *nextPage = new QShortcut(this);
    nextPage->setKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    auto *previousPage = new QShortcut(this);
    previousPage->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                           QKeySequence(Qt::CTRL | Qt::Key_Backtab)});
    for (QShortcut *shortcut : {nextPage, previousPage})
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(nextPage, &QShortcut::activated, this, [this] { stepPage(1); });
    connect(previousPage, &QShortcut::activated, this, [this] { stepPage(-1); });
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        // The pages cover the bar's area; raising keeps the bar clickable above them.
        m_tabBar->raise();
        emit currentChanged(index);
    });
}

QWidget *TabControl::addPage(const QIcon &icon, const QString &caption) {
    auto *page = new QWidget(this);
    page->setGeometry(rect());
    m_pages.append(page);
    m_tabBar->addTab(icon, caption);
    // For the first page, addTab has already emitted currentChanged(0), so m_shown is 0 and the
    // page shows; later pages see m_shown 0 against 1, 2 and stay hidden.
    page->setVisible(m_shown == m_pages.size() - 1);
    m_tabBar->raise();
    layoutStrip();
    return page;
}

QWidget *TabControl::page(int index) const {
    // QList::value gives nullptr for an index out of range, such as -1 while nothing is shown.
    return m_pages.value(index);
}

int TabControl::count() const {
    return static_cast<int>(m_pages.size());
}

int TabControl::currentIndex() const {
    return m_tabBar->currentIndex();
}

void TabControl::setCurrentIndex(int index) {
    m_tabBar->setCurrentIndex(index);
}

void TabControl::showPage(int index) {
    QWidget *const previous = m_pages.value(m_shown);
    QWidget *const next = m_pages.value(index);
    m_shown = index;
    QWidget *const focused = QApplication::focusWidget();
    // The focus is moved only when it sits inside the page being left.
    const bool focusLeaves = previous && previous != next && focused && previous->isAncestorOf(focused);
    // Shown before the search, so that the page's controls can pass the isVisible test.
    if (next)
        next->setVisible(true);
    if (focusLeaves) {
        // The control last used on the coming page, else its first control
        // in Tab order, else the tab strip; moved before the old page hides,
        // which would hand the focus to whatever follows it.
        QWidget *target = next ? next->focusWidget() : nullptr;
        // A focusPolicy of zero is Qt::NoFocus.
        if (!target || !target->isVisible() || !target->isEnabled() || !target->focusPolicy()) {
            target = nullptr;
            // Walks the focus chain round from the focused widget until it comes back to it.
            for (QWidget *w = focused->nextInFocusChain(); next && w != focused; w = w->nextInFocusChain()) {
                if (next->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                    w->isVisible() && w->isEnabled()) {
                    target = w;
                    break;
                }
            }
        }
        (target ? target : m_tabBar)->setFocus(Qt::OtherFocusReason);
    }
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] != next)
            m_pages[i]->setVisible(false);
}

void TabControl::stepPage(int step) {
    int index = currentIndex();
    for (int pass = 0; pass < count(); ++pass) {
        // Adding count keeps the index from going negative: with 3 tabs, index 0 and step -1 gives
        // (0 - 1 + 3) % 3 = 2.
        index = (index + step + count()) % count();
        // After count passes with every tab disabled, the page stays as it was.
        if (m_tabBar->isTabEnabled(index)) {
            setCurrentIndex(index);
            return;
        }
    }
}

void TabControl::layoutStrip() {
    const QSize hint = m_tabBar->sizeHint();
    m_tabBar->setGeometry(0, 0, qMin(width(), hint.width()), hint.height());
    for (QWidget *page : m_pages)
        page->setGeometry(rect());
    m_tabBar->raise();
}

void TabControl::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}

void TabControl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = m_tabBar->size();
    // The frame begins one pixel above the bar's bottom, so the tabs stand over its top line.
    option.rect = rect().adjusted(0, m_tabBar->height() - 1, 0, 0);
    option.tabBarRect = m_tabBar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

} // namespace velmora
