#pragma once

#include <QIcon>
#include <QTabBar>
#include <QWidget>

namespace velmora {

// A tab control whose pages cover the whole control, tab strip included, so
// that the controls on a page are placed relative to the tab control itself,
// as the window inventory gives them. The tab strip stays on top; the pane
// frame is drawn under the strip. Taking the focus puts it on the tab strip.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent = nullptr);

    QWidget *addPage(const QIcon &icon, const QString &caption);
    QWidget *page(int index) const;
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar *tabBar() const { return m_tabBar; }

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutStrip();
    QTabBar *m_tabBar;
    QList<QWidget *> m_pages;
};

} // namespace velmora
