#include "TabControl.h"

#include <QPainter>
#include <QResizeEvent>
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
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        for (int i = 0; i < m_pages.size(); ++i)
            m_pages[i]->setVisible(i == index);
        m_tabBar->raise();
        emit currentChanged(index);
    });
}

QWidget *TabControl::addPage(const QIcon &icon, const QString &caption) {
    auto *page = new QWidget(this);
    page->setGeometry(rect());
    m_pages.append(page);
    m_tabBar->addTab(icon, caption);
    page->setVisible(m_tabBar->currentIndex() == m_pages.size() - 1);
    m_tabBar->raise();
    layoutStrip();
    return page;
}

QWidget *TabControl::page(int index) const {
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
    option.rect = rect().adjusted(0, m_tabBar->height() - 1, 0, 0);
    option.tabBarRect = m_tabBar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

} // namespace velmora
