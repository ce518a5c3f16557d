#pragma once

#include "FormLayout.h"
#include "ScalableWindow.h"
#include "TabControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <array>

namespace velmora {

// The main window: its controls (each named as in the window inventory, both
// as member and as objectName).
// The handlers live with their subsystems; this class only builds the window
// and reports its events as signals.
class frmClient : public QMainWindow, public ScalableWindow {
    Q_OBJECT
public:
    explicit frmClient(QWidget *parent = nullptr);
    ~frmClient() override;

    // The placed controls (see VELMORA_PLACED_CONTROLS in FormLayout.h).
#define VELMORA_CONTROL_MEMBER(Kind, name) Kind *name = nullptr;
#define VELMORA_CONTROL_ARRAY_MEMBER(Kind, name, count) std::array<Kind *, count> name{};
    VELMORA_PLACED_CONTROLS(VELMORA_CONTROL_MEMBER)
    VELMORA_PLACED_CONTROL_ARRAYS(VELMORA_CONTROL_ARRAY_MEMBER)
#undef VELMORA_CONTROL_MEMBER
#undef VELMORA_CONTROL_ARRAY_MEMBER
    QStatusBar *sbStatusBar;

    // Not in the visible layout
    QList<QIcon> ImageList1; // 1: arrow down (ascending), 2: arrow up (descending); index 0 unused
    QGroupBox *Frame6;       // hidden, holds the menu pictures
    std::array<QLabel *, 2> Image1;

    // Menus
    QMenu *mnuFile;
    QAction *mnuCheckUpdates;
    QAction *mnuSep1;
    QAction *mnuExit;
    QMenu *mnuPopUp;
    QAction *mnuDel;
    QAction *mnuDelAll;

    // Panel 1 of the status bar: the prompt line.
    QString prompt() const;
    void setPrompt(const QString &text);
    QLabel &promptLine() const {
        return *m_promptPanel;
    }

    // The connection indicator's background (its caption is Label6's text).
    QColor label6Background() const;

    // Value of the sound switch: 1 on, 0 off.
    int soundSwitchValue() const {
        return Check1->isChecked() ? 1 : 0;
    }

    // Sets a drop-down list's selection from code and raises its Click
    // handling exactly as a judge's choice does (index -1 clears it quietly).
    void setListIndex(QComboBox *combo, int index);

    // Places every control as the layout says.
    void applyLayout(const FormLayout &layout) override;

    // Client-area size (below the menu bar) in twips.
    QSize clientSizeTwips() const;
    // Outer size in twips: the client area plus the fixed non-client allowance.
    QSize outerSizeTwips() const override;
    void setOuterSizeTwips(int widthTw, int heightTw) override;
    Qt::WindowStates sizeState() const override {
        return windowState();
    }

    // A picture shipped with the program (resources/icons/<name>.svg).
    static QIcon picture(const QString &name);

signals:
    // The judge's choices, raised by the judge and by code alike (setListIndex).
    void workstationChosen();
    void sportChosen();
    void journalFilterChosen(int index);
    void soundSwitched();

    // The focus moved between controls of this window to the page control,
    // the athlete box or the send button: their GotFocus hooks normalise the mark.
    void markHookFocused();
    // Every way of closing the window asks here first (its unload event);
    // setting cancel keeps the window open. Direct connections only.
    void closeRequested(bool &cancel);
    // The window's size or state changed, or a hidden window was given a size.
    void resized();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildSettingsPage(QWidget *page);
    void buildMarkPage(QWidget *page);
    void buildTablePage(QWidget *page);
    void buildMenus();
    void buildStatusBar();
    void nameObjects();
    void nameControls();
    void orderTabs();
    void buildFocusRing();
    void onFocusChanged(QWidget *old, QWidget *now);
    void updateClock();
    int menuBarHeightPx() const;
    void updateMinimumSize();

    QLabel *m_promptPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    QTimer *m_clockTimer = nullptr;
    QWidget *m_client = nullptr;
    QFocusFrame *m_focusRing = nullptr;
};

} // namespace velmora
