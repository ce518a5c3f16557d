#include "frmClient.h"

#include "Contrast.h"
#include "FrameBox.h"
#include "ListAccessibility.h"
#include "WindowSize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusFrame>
#include <QHeaderView>
#include <QLocale>
#include <QMenuBar>
#include <QValidator>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// The sound switch's captions, on and off.
const QString kSoundOn = QStringLiteral("Звуковой сигнал при поступлении сообщений включен");
const QString kSoundOff = QStringLiteral("Звуковой сигнал при поступлении сообщений выключен");
// The update command's caption, button and menu item alike, while no update is known.
const QString kNoUpdates = QStringLiteral("Нет обновлений");

QFont sansFont(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont serifFont(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")});
    font.setPointSizeF(points);
    return font;
}

void setColors(QWidget *w, QPalette::ColorRole backgroundRole, const QColor &background,
               QPalette::ColorRole textRole = QPalette::NoRole, const QColor &text = QColor()) {
    QPalette p = w->palette();
    if (background.isValid()) {
        p.setColor(backgroundRole, background);
        w->setAutoFillBackground(backgroundRole == QPalette::Window);
    }
    if (textRole != QPalette::NoRole)
        p.setColor(textRole, text);
    w->setPalette(p);
}

// Colours of the system that the inventory names.
QColor toolTipBackground() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}
QColor scrollBarColour() {
    return QColor(200, 200, 200);
}
QColor activeTitleBarColour() {
    return QApplication::palette().color(QPalette::Highlight);
}
QColor threeDLightColour() {
    return QApplication::palette().color(QPalette::Midlight);
}
QColor highlightTextColour() {
    return QApplication::palette().color(QPalette::HighlightedText);
}

template <typename W> W *named(W *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

QPushButton *handButton(QWidget *parent, const QString &caption = QString()) {
    auto *b = new QPushButton(caption, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Enter presses the button that has the focus, as on the judge's other
    // programs: Enter in the mark box moves to the send button, a second Enter sends.
    b->setAutoDefault(true);
    return b;
}

// The judge's name travels between "|" field separators: a "|" in it, typed,
// pasted or set from code, is taken out as it comes in.
class NoFieldSeparator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override {
        const qsizetype bars = input.left(pos).count(QLatin1Char('|'));
        if (input.contains(QLatin1Char('|'))) {
            input.remove(QLatin1Char('|'));
            pos -= static_cast<int>(bars);
        }
        return Acceptable;
    }
};

} // namespace

QIcon frmClient::picture(const QString &name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

frmClient::frmClient(QWidget *parent) : QMainWindow(parent) {
    // Before the first list is made: the lists' reading by a screen reader.
    installListAccessibility();
    setObjectName(QStringLiteral("frmClient"));
    // The window's own font: every control without a font of its own uses it.
    setFont(sansFont(8.25, false));
    setWindowTitle(QStringLiteral("Рабочее место судьи"));
    setWindowIcon(picture(QStringLiteral("app")));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);

    SSTab1 = new TabControl(m_client);
    buildSettingsPage(
        SSTab1->addPage(picture(QStringLiteral("tab_settings")), QStringLiteral("  Настройки")));
    buildMarkPage(SSTab1->addPage(picture(QStringLiteral("tab_mark")), QStringLiteral("  Оценка")));
    buildTablePage(
        SSTab1->addPage(picture(QStringLiteral("tab_table")), QStringLiteral("   Таблица оценок")));
    SSTab1->tabBar()->setIconSize(QSize(16, 16));

    Label6 = new QLabel(QStringLiteral("Соединение с сервером не установлено"), m_client);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setFont(sansFont(9.75, true));
    setColors(Label6, QPalette::Window, QColor(255, 0, 0), QPalette::WindowText, Qt::white);

    Command2 = handButton(m_client, QStringLiteral("Закрыть рабочее место"));
    Command2->setFont(sansFont(9.75, true));
    setColors(Command2, QPalette::Button, scrollBarColour());

    ImageList1 = {QIcon(), picture(QStringLiteral("sort_asc")), picture(QStringLiteral("sort_desc"))};

    Frame6 = named(new QGroupBox(QStringLiteral("mnuPictures"), m_client), QStringLiteral("Frame6"));
    Image1[0] = named(new QLabel(Frame6), QStringLiteral("Image1(0)"));
    Image1[0]->setPixmap(picture(QStringLiteral("menu_update")).pixmap(16, 16));
    Image1[1] = named(new QLabel(Frame6), QStringLiteral("Image1(1)"));
    Image1[1]->setPixmap(picture(QStringLiteral("menu_exit")).pixmap(16, 16));
    Frame6->hide();

    // Caption labels read from their top left corner, as the layout places them.
    for (QLabel *caption : {Label1, Label4, Label8, Label3, Label7[0], Label7[1]})
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    buildMenus();
    buildStatusBar();
    nameObjects();
    nameControls();
    orderTabs();
    buildFocusRing();
    applyLayout(designLayout());

    connect(qApp, &QApplication::focusChanged, this, &frmClient::onFocusChanged);
    connect(Combo1, &QComboBox::activated, this, [this] { emit workstationChosen(); });
    connect(Combo2, &QComboBox::activated, this, [this] { emit sportChosen(); });
    for (int i = 0; i < 2; ++i)
        connect(Combo3[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i] { emit journalFilterChosen(i); });
    connect(Check1, &QPushButton::toggled, this, [this] {
        Check1->setIcon(
            picture(Check1->isChecked() ? QStringLiteral("sound_on") : QStringLiteral("sound_off")));
        Check1->setText(Check1->isChecked() ? kSoundOn : kSoundOff);
        emit soundSwitched();
    });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    updateMinimumSize();
    setOuterSizeTwips(kDefaultOuterWidthTw, kDefaultOuterHeightTw);
}

frmClient::~frmClient() {
    // The application outlives the window: stop hearing its focus changes
    // before the controls go.
    disconnect(qApp, nullptr, this, nullptr);
}

void frmClient::buildSettingsPage(QWidget *page) {
    const QColor navy(0, 0, 128);
    Frame1 = new FrameBox(QStringLiteral("Настройки соединения"), page);

    Label1 = new QLabel(QStringLiteral("Вид спорта"), Frame1);
    Combo2 = new QComboBox(Frame1);
    Label4 = new QLabel(QStringLiteral("Рабочее место (судья/бригада)"), Frame1);
    Combo1 = new QComboBox(Frame1);
    for (QComboBox *c : {Combo2, Combo1}) {
        c->setEditable(false);
        c->setFont(sansFont(12, true));
        setColors(c, QPalette::Button, toolTipBackground(), QPalette::ButtonText, navy);
        QPalette p = c->palette();
        p.setColor(QPalette::Base, toolTipBackground());
        p.setColor(QPalette::Text, navy);
        c->setPalette(p);
        c->setCursor(Qt::PointingHandCursor);
    }

    Label8 = new QLabel(QStringLiteral("Имя судьи"), Frame1);
    Text2 = new QLineEdit(Frame1);
    Text2->setFont(sansFont(9.75, true));
    Text2->setValidator(new NoFieldSeparator(Text2));
    Label3 = new QLabel(QStringLiteral("Имя или IP сервера"), Frame1);
    Text1 = new QLineEdit(Frame1);
    Text1->setFont(sansFont(8.25, true));
    for (QLineEdit *t : {Text1, Text2}) {
        setColors(t, QPalette::Base, toolTipBackground(), QPalette::Text, navy);
    }

    const QString tips[4] = {QStringLiteral("Копировать имя сервера"), QStringLiteral("Вставить имя сервера"),
                             QStringLiteral("Копировать имя судьи"), QStringLiteral("Вставить имя судьи")};
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = handButton(Frame1);
        b->setToolTip(tips[i]);
        b->setIcon(picture(i % 2 == 0 ? QStringLiteral("copy") : QStringLiteral("paste")));
        b->setIconSize(QSize(16, 16));
        Command7[static_cast<size_t>(i)] = b;
    }

    Check1 = handButton(Frame1, kSoundOn);
    Check1->setCheckable(true);
    // A check box: Space toggles it, Enter does not.
    Check1->setAutoDefault(false);
    Check1->setChecked(true);
    Check1->setIcon(picture(QStringLiteral("sound_on")));
    Check1->setIconSize(QSize(24, 24));
    Check1->setFont(sansFont(8.25, true));
    Check1->setToolTip(QStringLiteral("Включить/Выключить звуковой сигнал при приеме/отправке уведомлений"));
    setColors(Check1, QPalette::Button, QColor(192, 255, 255));

    Frame5 = new FrameBox(QStringLiteral("Сообщение Секретарю"), Frame1);
    Text3 = new QPlainTextEdit(Frame5);
    Command5 = handButton(Frame5, QStringLiteral("Отправить"));
    Command5->setToolTip(QStringLiteral("Отправить сообщение Секретарю"));
    Frame7 = new FrameBox(QStringLiteral("Сообщение Главному судье"), Frame1);
    Text4 = new QPlainTextEdit(Frame7);
    Command8 = handButton(Frame7, QStringLiteral("Отправить"));
    Command8->setToolTip(QStringLiteral("Отправить сообщение Главному судье"));
    for (QPlainTextEdit *t : {Text3, Text4}) {
        setColors(t, QPalette::Base, toolTipBackground());
        // Tab goes on to the send button instead of being typed into the message.
        t->setTabChangesFocus(true);
    }
    for (QPushButton *b : {Command5, Command8}) {
        b->setIcon(picture(QStringLiteral("envelope")));
        b->setIconSize(QSize(16, 16));
        setColors(b, QPalette::Button, QColor(255, 255, 192));
    }

    Command6 = handButton(Frame1, kNoUpdates);
    Command6->setFont(sansFont(8.25, true));
    Command6->setToolTip(QStringLiteral("Установить обновления"));
    QIcon updateIcon;
    updateIcon.addFile(QStringLiteral(":/icons/update.svg"), QSize(), QIcon::Normal);
    updateIcon.addFile(QStringLiteral(":/icons/update_disabled.svg"), QSize(), QIcon::Disabled);
    Command6->setIcon(updateIcon);
    Command6->setIconSize(QSize(20, 20));
    setColors(Command6, QPalette::Button, activeTitleBarColour(), QPalette::ButtonText,
              highlightTextColour());
    // Disabled, the caption reads in the toolkit's disabled text colour, on a
    // muted title-bar colour made dark or light enough to keep it readable at
    // 4.5:1 as drawn; the style lightens a dark button face by up to a third,
    // so the colour is chosen for 7:1. The white caption on the bright
    // title-bar colour is kept for the live button.
    {
        QPalette p = Command6->palette();
        const QColor disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        QColor muted = activeTitleBarColour().toHsl();
        muted.setHsl(muted.hslHue(), muted.hslSaturation() / 2, muted.lightness());
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Button, backgroundForText(disabledText, muted, 7.0));
        Command6->setPalette(p);
    }
    Command6->setEnabled(false);
}

void frmClient::buildMarkPage(QWidget *page) {
    Frame2 = new FrameBox(page);
    setColors(Frame2, QPalette::Window, toolTipBackground());

    Label5 = new QLabel(QStringLiteral("DA1 DA2"), Frame2);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setFrameShape(QFrame::Box);
    Label5->setFont(serifFont(48));
    setColors(Label5, QPalette::Window, QColor(), QPalette::WindowText, QColor(0, 0, 255));

    txtOutput = new QLineEdit(Frame2);
    txtOutput->setReadOnly(true);
    // The name is compared with the next request's: it is kept whole, however long.
    txtOutput->setMaxLength(std::numeric_limits<int>::max());
    // A read-only line edit falls back to the arrow; the athlete box is still a text box.
    txtOutput->setCursor(Qt::IBeamCursor);
    txtOutput->setAlignment(Qt::AlignCenter);
    txtOutput->setFont(sansFont(13.5, false));
    setColors(txtOutput, QPalette::Base, QColor(128, 255, 255), QPalette::Text, QColor(0, 128, 0));

    Picture2 = new QFrame(Frame2);
    setColors(Picture2, QPalette::Window, QColor(128, 128, 255));
    Label10 = new QLabel(Picture2);
    Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label10->setFont(sansFont(8.25, true));
    setColors(Label10, QPalette::Window, QColor(), QPalette::WindowText, highlightTextColour());

    Frame3 = new FrameBox(QStringLiteral("Оценка"), Frame2);
    setColors(Frame3, QPalette::Window, toolTipBackground());

    txtSend = new QLineEdit(Frame3);
    txtSend->setAlignment(Qt::AlignCenter);
    txtSend->setFont(sansFont(18, true));
    setColors(txtSend, QPalette::Base, QColor(192, 255, 192), QPalette::Text, QColor(0, 0, 192));

    for (int i = 0; i < 12; ++i) {
        const QString caption = i < 10 ? QString::number(i) : (i == 10 ? QStringLiteral(",") : QString());
        QPushButton *key = handButton(Frame3, caption);
        // A keypad key keeps the focus after a click; Enter then must not key it again.
        key->setAutoDefault(false);
        key->setFont(sansFont(i == 11 ? 9.75 : 13.5, true));
        setColors(key, QPalette::Button, scrollBarColour());
        if (i == 11) {
            key->setIcon(picture(QStringLiteral("clear")));
            key->setIconSize(QSize(24, 24));
        }
        Command3[static_cast<size_t>(i)] = key;
    }

    Command1 = handButton(Frame3, QStringLiteral("Отправить оценку"));
    Command1->setIcon(picture(QStringLiteral("send_mark")));
    Command1->setIconSize(QSize(28, 28));
    Command1->setFont(sansFont(12, true));
    setColors(Command1, QPalette::Button, QColor(255, 255, 0));
    Command1->setEnabled(false);
}

void frmClient::buildTablePage(QWidget *page) {
    Frame4 = new FrameBox(QStringLiteral("Отправленные оценки"), page);
    Picture1 = new QFrame(Frame4);
    setColors(Picture1, QPalette::Window, threeDLightColour());

    const QString labels[2] = {QStringLiteral("Дата:"), QStringLiteral("Спортсмен:")};
    for (size_t i = 0; i < 2; ++i) {
        Label7[i] = new QLabel(labels[i], Picture1);
        Combo3[i] = new QComboBox(Picture1);
        Combo3[i]->setEditable(false);
        Combo3[i]->setCursor(Qt::PointingHandCursor);
    }

    Command4 = handButton(Picture1);
    Command4->setToolTip(QStringLiteral("Выгрузить в Excel"));
    Command4->setIcon(picture(QStringLiteral("spreadsheet")));
    Command4->setIconSize(QSize(18, 18));

    ListView1 = new QTreeView(Frame4);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setContextMenuPolicy(Qt::PreventContextMenu);
    // The journal gives the view its columns (titles, widths, justification).
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setMinimumSectionSize(0);
}

void frmClient::buildFocusRing() {
    // The style marks the focus of most controls, but only the caret marks a
    // multi-line box and only the focused row a list (nothing while it has no
    // rows): a ring in the style's focus colour goes round those.
    m_focusRing = new QFocusFrame(m_client);
    m_focusRing->setObjectName(QStringLiteral("focusRing"));
    setColors(m_focusRing, QPalette::Window, QColor(), QPalette::WindowText,
              QApplication::palette().color(QPalette::Highlight));
    m_focusRing->hide();
}

void frmClient::nameControls() {
    // Each box and list is labelled by the label beside it on the page: the
    // label points at it, and a screen reader hears the label through that
    // link ("labelled by"). A box is also named by the label (without its
    // colon); without a name of its own it would be announced by the caption
    // of the frame around it. A list is named by its chosen entry
    // (ListAccessibility), so that the reader hears both "Вид спорта" and
    // "Художественная гимнастика" and follows the entry as it changes.
    const std::pair<QLabel *, QWidget *> labelled[] = {{Label1, Combo2},       {Label4, Combo1},
                                                       {Label8, Text2},        {Label3, Text1},
                                                       {Label7[0], Combo3[0]}, {Label7[1], Combo3[1]}};
    for (const auto &[label, box] : labelled) {
        label->setBuddy(box);
        QString name = label->text();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        box->setAccessibleName(name);
    }

    // A box alone in its frame, or the one its frame is about, takes the frame's caption.
    Text3->setAccessibleName(Frame5->title());
    Text4->setAccessibleName(Frame7->title());
    txtSend->setAccessibleName(Frame3->title());
    ListView1->setAccessibleName(Frame4->title());
    txtOutput->setAccessibleName(QStringLiteral("Спортсмен"));

    // Picture buttons: what their tool tip says, or what they do.
    for (QPushButton *b : Command7)
        b->setAccessibleName(b->toolTip());
    Command4->setAccessibleName(Command4->toolTip());
    Command3[11]->setAccessibleName(QStringLiteral("Стереть"));

    // The two send buttons share their caption; their tool tips tell them apart.
    for (QPushButton *b : {Command5, Command8})
        b->setAccessibleDescription(b->toolTip());

    // The pages by their captions, without the blanks that set them off from the pictures.
    for (int i = 0; i < SSTab1->count(); ++i)
        SSTab1->tabBar()->setAccessibleTabName(i, SSTab1->tabBar()->tabText(i).trimmed());
}

void frmClient::orderTabs() {
    // Tab goes from the page control through the shown page, top to bottom
    // and left to right, and on to the close button; the controls of the
    // hidden pages are passed over.
    QList<QWidget *> order{SSTab1->tabBar()};
    order << Combo2 << Combo1 << Text2 << Command7[2] << Command7[3] << Text1 << Command7[0] << Command7[1]
          << Check1 << Text3 << Command5 << Text4 << Command8 << Command6;
    order << txtOutput << txtSend;
    for (QPushButton *key : Command3)
        order << key;
    order << Command1;
    order << Combo3[0] << Combo3[1] << Command4 << ListView1;
    order << Command2;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmClient::buildMenus() {
    mnuFile = named(menuBar()->addMenu(QStringLiteral("Файл")), QStringLiteral("mnuFile"));
    mnuCheckUpdates = named(mnuFile->addAction(kNoUpdates), QStringLiteral("mnuCheckUpdates"));
    mnuCheckUpdates->setEnabled(false);
    mnuSep1 = named(mnuFile->addSeparator(), QStringLiteral("mnuSep1"));
    mnuExit = named(mnuFile->addAction(QStringLiteral("Выход")), QStringLiteral("mnuExit"));

    mnuPopUp = named(new QMenu(QStringLiteral("mnuPopUp"), this), QStringLiteral("mnuPopUp"));
    mnuDel = named(mnuPopUp->addAction(QStringLiteral("Удалить запись")), QStringLiteral("mnuDel"));
    mnuDelAll = named(mnuPopUp->addAction(QStringLiteral("Очистить таблицу")), QStringLiteral("mnuDelAll"));
}

void frmClient::buildStatusBar() {
    sbStatusBar = named(new QStatusBar(this), QStringLiteral("sbStatusBar"));
    setStatusBar(sbStatusBar);
    sbStatusBar->setSizeGripEnabled(true);
    sbStatusBar->setFixedHeight(twipsToPixels(270));
    m_promptPanel = named(new QLabel(sbStatusBar), QStringLiteral("sbStatusBarPanel1"));
    m_datePanel = named(new QLabel(sbStatusBar), QStringLiteral("sbStatusBarPanel2"));
    m_timePanel = named(new QLabel(sbStatusBar), QStringLiteral("sbStatusBarPanel3"));
    m_promptPanel->setMinimumWidth(twipsToPixels(1000));
    m_datePanel->setMinimumWidth(twipsToPixels(1000));
    m_timePanel->setMinimumWidth(twipsToPixels(1000));
    m_datePanel->setAlignment(Qt::AlignCenter);
    m_timePanel->setAlignment(Qt::AlignCenter);
    for (QLabel *panel : {m_promptPanel, m_datePanel, m_timePanel}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    sbStatusBar->addWidget(m_promptPanel, 1);
    sbStatusBar->addPermanentWidget(m_datePanel);
    sbStatusBar->addPermanentWidget(m_timePanel);

    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &frmClient::updateClock);
    m_clockTimer->start(1000);
    updateClock();
}

void frmClient::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    m_datePanel->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_timePanel->setText(locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

QString frmClient::prompt() const {
    return m_promptPanel->text();
}

void frmClient::setPrompt(const QString &text) {
    m_promptPanel->setText(text);
}

QColor frmClient::label6Background() const {
    return Label6->palette().color(QPalette::Window);
}

void frmClient::setListIndex(QComboBox *combo, int index) {
    {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
    if (combo->currentIndex() < 0)
        return;
    if (combo == Combo1)
        emit workstationChosen();
    else if (combo == Combo2)
        emit sportChosen();
    else if (combo == Combo3[0])
        emit journalFilterChosen(0);
    else if (combo == Combo3[1])
        emit journalFilterChosen(1);
}

void frmClient::nameObjects() {
#define VELMORA_OBJECT_NAME(Kind, name) name->setObjectName(QStringLiteral(#name));
#define VELMORA_OBJECT_NAME_ARRAY(Kind, name, count)                                                         \
    for (size_t i = 0; i < (count); ++i)                                                                     \
        name[i]->setObjectName(QStringLiteral(#name "(%1)").arg(i));
    VELMORA_PLACED_CONTROLS(VELMORA_OBJECT_NAME)
    VELMORA_PLACED_CONTROL_ARRAYS(VELMORA_OBJECT_NAME_ARRAY)
#undef VELMORA_OBJECT_NAME
#undef VELMORA_OBJECT_NAME_ARRAY
}

void frmClient::applyLayout(const FormLayout &f) {
    auto place = [this](QWidget *w, const QRect &tw) {
        QRect px = twipsRectToPixels(tw);
        // A caption label is never narrower than its text: the substitute
        // fonts run wider than the ones the layout was drawn with.
        if (auto *label = qobject_cast<QLabel *>(w);
            label && label != Label5 && label != Label6 && label != Label10)
            px.setWidth(qMax(px.width(), label->sizeHint().width()));
        w->setGeometry(px);
    };
#define VELMORA_PLACE(Kind, name) place(name, f.name);
#define VELMORA_PLACE_ARRAY(Kind, name, count)                                                               \
    for (size_t i = 0; i < (count); ++i)                                                                     \
        place(name[i], f.name[i]);
    VELMORA_PLACED_CONTROLS(VELMORA_PLACE)
    VELMORA_PLACED_CONTROL_ARRAYS(VELMORA_PLACE_ARRAY)
#undef VELMORA_PLACE
#undef VELMORA_PLACE_ARRAY
}

int frmClient::menuBarHeightPx() const {
    const QMenuBar *bar = menuBar();
    if (bar->isHidden())
        return 0;
    // Once shown, the menu bar has the height the window's layout gave it;
    // before, the height it asks for is the one it will get.
    if (isVisible() && bar->isVisible())
        return bar->height();
    return bar->sizeHint().height();
}

QSize frmClient::clientSizeTwips() const {
    return QSize(pixelsToTwips(width()), pixelsToTwips(height() - menuBarHeightPx()));
}

QSize frmClient::outerSizeTwips() const {
    const QSize client = clientSizeTwips();
    return QSize(client.width() + kNonClientWidthTw, client.height() + kNonClientHeightTw);
}

void frmClient::setOuterSizeTwips(int widthTw, int heightTw) {
    resize(twipsToPixels(widthTw - kNonClientWidthTw),
           twipsToPixels(heightTw - kNonClientHeightTw) + menuBarHeightPx());
    // A hidden window gets its resize event only when shown; lay it out now,
    // so that the size restored at start is laid out at once.
    if (!isVisible())
        emit resized();
}

void frmClient::updateMinimumSize() {
    // The window never gets smaller than its minimum outer size: the toolkit
    // and the window manager spring it back.
    setMinimumSize(twipsToPixels(kMinimumOuterWidthTw - kNonClientWidthTw),
                   twipsToPixels(kMinimumOuterHeightTw - kNonClientHeightTw) + menuBarHeightPx());
}

void frmClient::onFocusChanged(QWidget *old, QWidget *now) {
    // The focus ring, shown as the style marks the other controls: with the
    // focus, once the judge moves with the keyboard.
    if ((now == Text3 || now == Text4 || now == ListView1) && testAttribute(Qt::WA_KeyboardFocusChange)) {
        m_focusRing->setWidget(now);
        m_focusRing->show();
    } else {
        m_focusRing->hide();
    }

    // Only a focus move between controls of this window runs the hooks; the
    // focus coming back from a message box or another program does not.
    if (!old || !now || old->window() != this || now->window() != this)
        return;
    if (now == SSTab1 || now == SSTab1->tabBar() || now == txtOutput || now == Command1)
        emit markHookFocused();
}

void frmClient::closeEvent(QCloseEvent *event) {
    bool cancel = false;
    emit closeRequested(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void frmClient::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The menu bar's real height is known once the window is shown.
    updateMinimumSize();
    emit resized();
}

void frmClient::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit resized();
}

} // namespace velmora
