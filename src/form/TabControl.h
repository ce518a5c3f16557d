#pragma once

#include <QIcon>
#include <QTabBar>
#include <QWidget>

namespace velmora {

// A tab control whose pages cover the whole control, tab strip included, so
// that the controls on a page are placed relative to the tab control itself,
// as the window inventory gives them. The tab strip stays on top; the pane
// frame is drawn under the strip. Taking the focus puts it on the tab strip.
// The keyboard changes pages as on the toolkit's own page control: the arrow
// keys on the tab strip, Ctrl+Tab and Ctrl+Shift+Tab from anywhere in it;
// the focus on a page that goes away moves to the page that comes.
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
    void showPage(int index);
    void stepPage(int step);
    QTabBar *m_tabBar;
    QList<QWidget *> m_pages;
    int m_shown = -1;
};

} // namespace velmora
