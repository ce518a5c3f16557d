/*
 * Main window over a PracticeServer, with four panels: workstations, athletes, the marks grid and
 * the judges' messages. Each panel is rebuilt from the server's state whenever the server emits
 * the matching signal. Buttons and fields call server methods and keep no state of their own
 * beyond the tables. Table items carry a client id in Qt::UserRole, so a selected row or cell maps
 * back to a connection. File dialogs and warnings are opened non-modally, delete themselves on
 * close, and run a callback with the chosen path. Closing the window stops the server.
 */
#include "PracticeWindow.h"

#include "MarksWorkbook.h"
#include "Sports.h"
#include "platform/AppError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora::practice {

namespace {

// Read-only table with whole-row selection and no row numbers. Callers set the selection mode.
QTableWidget *table(const QStringList &headers) {
    auto *t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The default id 0 matches no connection, since the server hands out ids from 1.
QTableWidgetItem *item(const QString &text, int id = 0) {
    auto *i = new QTableWidgetItem(text);
    i->setData(Qt::UserRole, id);
    return i;
}

} // namespace

PracticeWindow::PracticeWindow(PracticeServer &server, QWidget *parent)
    : QMainWindow(parent), m_server(server) {
    setWindowTitle(QStringLiteral("Велмора: тренировочный сервер соревнований"));
    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(buildClients());
    left->addWidget(buildAthletes());
    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(buildMarks());
    right->addWidget(buildMessages());
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);
    m_listening = new QLabel;
    statusBar()->addWidget(m_listening, 1);
    m_count = new QLabel;
    statusBar()->addPermanentWidget(m_count);
    resize(1280, 800);

    connect(&m_server, &PracticeServer::clientsChanged, this, &PracticeWindow::showClients);
    connect(&m_server, &PracticeServer::athletesChanged, this, &PracticeWindow::showAthletes);
    // Selects the row after the requested athlete, clamped to the last row. With 5 rows, a request
    // for index 4 keeps row 4 selected.
    connect(&m_server, &PracticeServer::requestSent, this, [this](int index, int count) {
        showAthletes();
        // The next one stands ready for the next request, whoever made this one.
        m_athletes->selectRow(std::min(index + 1, m_athletes->rowCount() - 1));
        statusBar()->showMessage(
            QStringLiteral("Запрос отправлен на рабочие места: ") + QString::number(count), 5000);
    });
    connect(&m_server, &PracticeServer::markArrived, this, &PracticeWindow::showMarks);
    connect(&m_server, &PracticeServer::messageArrived, this, &PracticeWindow::addMessage);
    // Fills the panels once at start, since the signals only report later changes.
    showClients();
    showAthletes();
    showMarks();
}

void PracticeWindow::showListening(const QString &text) {
    m_listening->setText(text);
}

// mode is a QFileDialog::AcceptMode value passed as int. Saving proposes an .xlsx name; opening
// accepts only an existing file. chosen runs on fileSelected, which is emitted only when the user
// accepts.
void PracticeWindow::chooseFile(int mode, const QString &title, const QString &filter,
                                std::function<void(const QString &)> chosen) {
    // Opened and left, like the boxes: what follows the choice runs when it is made.
    auto *dialog = new QFileDialog(this, title, QString(), filter);
    dialog->setAcceptMode(static_cast<QFileDialog::AcceptMode>(mode));
    if (mode == QFileDialog::AcceptSave) {
        dialog->setDefaultSuffix(QStringLiteral("xlsx"));
        dialog->selectFile(QStringLiteral("Оценки.xlsx"));
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, std::move(chosen));
    dialog->open();
}

void PracticeWindow::warn(const QString &text) {
    // Opened and left: the window goes on running while it stands.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QWidget *PracticeWindow::buildClients() {
    auto *box = new QGroupBox(QStringLiteral("Рабочие места"));
    auto *layout = new QVBoxLayout(box);
    m_clients = table({QStringLiteral("Адрес"), QStringLiteral("Подключено"), QStringLiteral("Связь"),
                       QStringLiteral("Судья"), QStringLiteral("Рабочее место")});
    m_clients->setObjectName(QStringLiteral("clients"));
    // Several workstations can be selected, for dropping them or for a request to chosen ones
    // only.
    m_clients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_clients);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Новым подключениям:")));
    m_answer = new QComboBox;
    m_answer->setObjectName(QStringLiteral("answerMode"));
    // The items follow the order of AnswerMode's enumerators, because answerModeChosen casts the
    // index directly. Reordering either side breaks the mapping.
    m_answer->addItems({QStringLiteral("отвечать «OK»"), QStringLiteral("отказывать («NO»)"),
                        QStringLiteral("отвечать с задержкой"), QStringLiteral("не отвечать")});
    row->addWidget(m_answer);
    m_delay = new QSpinBox;
    m_delay->setObjectName(QStringLiteral("answerDelay"));
    // Seconds, multiplied by 1000 in answerModeChosen. The box is enabled only for the delayed
    // mode.
    m_delay->setRange(1, 120);
    m_delay->setValue(5);
    m_delay->setSuffix(QStringLiteral(" с"));
    m_delay->setEnabled(false);
    row->addWidget(m_delay);
    row->addStretch();
    auto *drop = new QPushButton(QStringLiteral("Отключить выбранные"));
    row->addWidget(drop);
    layout->addLayout(row);
    connect(m_answer, &QComboBox::currentIndexChanged, this, &PracticeWindow::answerModeChosen);
    connect(m_delay, &QSpinBox::valueChanged, this, &PracticeWindow::answerModeChosen);
    // The selected ids are taken once, before dropClient emits clientsChanged and the table is
    // rebuilt.
    connect(drop, &QPushButton::clicked, this, [this] {
        for (int id : chosenClients())
            m_server.dropClient(id);
    });
    return box;
}

QWidget *PracticeWindow::buildAthletes() {
    auto *box = new QGroupBox(QStringLiteral("Спортсмены"));
    auto *layout = new QVBoxLayout(box);
    m_athletes = table({QStringLiteral("Спортсмен"), QStringLiteral("Вид спорта"), QStringLiteral("Группа")});
    m_athletes->setObjectName(QStringLiteral("athletes"));
    // A single selection, because requestMarks and the remove button use currentRow.
    m_athletes->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_athletes);
    auto *form = new QHBoxLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("athleteName"));
    m_name->setPlaceholderText(QStringLiteral("Фамилия Имя"));
    m_sport = new QComboBox;
    m_sport->addItems(sportNames());
    m_group = new QLineEdit;
    m_group->setPlaceholderText(QStringLiteral("Группа"));
    auto *add = new QPushButton(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("addAthlete"));
    form->addWidget(m_name, 3);
    form->addWidget(m_sport, 3);
    form->addWidget(m_group, 2);
    form->addWidget(add);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Загрузить из CSV…"));
    auto *remove = new QPushButton(QStringLiteral("Удалить"));
    buttons->addWidget(load);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto *ask = new QHBoxLayout;
    auto *request = new QPushButton(QStringLiteral("Запросить оценки"));
    request->setObjectName(QStringLiteral("requestMarks"));
    request->setDefault(true);
    m_onlyChosen = new QCheckBox(QStringLiteral("только выбранным рабочим местам"));
    m_onlyChosen->setObjectName(QStringLiteral("onlyChosen"));
    m_automatic = new QCheckBox(QStringLiteral("следующего — когда пришли все оценки"));
    ask->addWidget(request);
    ask->addWidget(m_onlyChosen);
    ask->addWidget(m_automatic);
    ask->addStretch();
    layout->addLayout(ask);
    connect(add, &QPushButton::clicked, this, &PracticeWindow::addAthlete);
    connect(m_name, &QLineEdit::returnPressed, this, &PracticeWindow::addAthlete);
    connect(load, &QPushButton::clicked, this, &PracticeWindow::loadAthletes);
    connect(remove, &QPushButton::clicked, this,
            [this] { m_server.removeAthlete(m_athletes->currentRow()); });
    connect(request, &QPushButton::clicked, this, &PracticeWindow::requestMarks);
    // Set before toggled is connected, so initialising the box does not call back into the server.
    m_automatic->setChecked(m_server.automatic());
    connect(m_automatic, &QCheckBox::toggled, this, [this](bool on) { m_server.setAutomatic(on); });
    return box;
}

QWidget *PracticeWindow::buildMarks() {
    auto *box = new QGroupBox(QStringLiteral("Оценки"));
    auto *layout = new QVBoxLayout(box);
    m_marks = new QTableWidget;
    m_marks->setObjectName(QStringLiteral("marks"));
    m_marks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_marks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows grow to fit, because mark cells hold several lines.
    m_marks->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_marks);
    auto *buttons = new QHBoxLayout;
    auto *get = new QPushButton(QStringLiteral("«get»: очистить поле оценки"));
    auto *err = new QPushButton(QStringLiteral("«errField»: поле недопустимо"));
    auto *save = new QPushButton(QStringLiteral("Сохранить в книгу…"));
    get->setToolTip(QStringLiteral("Рабочему месту выбранной оценки"));
    err->setToolTip(QStringLiteral("Рабочему месту выбранной оценки"));
    buttons->addWidget(get);
    buttons->addWidget(err);
    buttons->addStretch();
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Only a failed send is reported; a successful one stays silent.
    auto notice = [this](bool sent) {
        if (!sent)
            statusBar()->showMessage(
                QStringLiteral("Выберите оценку рабочего места, которое сейчас подключено"), 5000);
    };
    // With no cell chosen, or an empty one, the id is 0 and the send fails with the notice.
    connect(get, &QPushButton::clicked, this,
            [this, notice] { notice(m_server.sendGet(chosenMarkClient())); });
    connect(err, &QPushButton::clicked, this,
            [this, notice] { notice(m_server.sendErrField(chosenMarkClient())); });
    connect(save, &QPushButton::clicked, this, &PracticeWindow::saveWorkbook);
    return box;
}

QWidget *PracticeWindow::buildMessages() {
    auto *box = new QGroupBox(QStringLiteral("Сообщения судей"));
    auto *layout = new QVBoxLayout(box);
    m_messages = new QPlainTextEdit;
    m_messages->setReadOnly(true);
    layout->addWidget(m_messages);
    auto *row = new QHBoxLayout;
    m_toAll = new QLineEdit;
    m_toAll->setPlaceholderText(QStringLiteral("Сообщение всем судьям"));
    auto *send = new QPushButton(QStringLiteral("Отправить всем"));
    row->addWidget(m_toAll);
    row->addWidget(send);
    layout->addLayout(row);
    // Empty text is not sent. The field is cleared after sending even when no workstation got it.
    auto sendAll = [this] {
        if (m_toAll->text().isEmpty())
            return;
        const int count = m_server.messageToAll(m_toAll->text());
        statusBar()->showMessage(
            QStringLiteral("Сообщение отправлено на рабочие места: ") + QString::number(count), 5000);
        m_toAll->clear();
    };
    connect(send, &QPushButton::clicked, this, sendAll);
    connect(m_toAll, &QLineEdit::returnPressed, this, sendAll);
    return box;
}

void PracticeWindow::showClients() {
    // Selected ids are read before the rows are rewritten, then selected again by id on the
    // matching new row.
    const QList<int> chosen = chosenClients();
    const QList<ClientInfo> clients = m_server.clients();
    m_clients->setRowCount(static_cast<int>(clients.size()));
    for (int r = 0; r < clients.size(); ++r) {
        const ClientInfo &c = clients.at(r);
        // A client not yet answered shows as waiting; otherwise it shows live or silent. The
        // colour follows liveness only.
        QString state = !c.answered ? QStringLiteral("ждёт ответа")
                        : c.live    ? QStringLiteral("на связи")
                                    : QStringLiteral("молчит");
        if (c.answered && c.markedCurrent)
            state += QStringLiteral(", оценка есть");
        auto *stateItem = item(state, c.id);
        stateItem->setForeground(c.live ? QColor(0, 128, 0) : QColor(200, 0, 0));
        m_clients->setItem(r, 0, item(c.address, c.id));
        m_clients->setItem(r, 1, item(c.since.toString(QStringLiteral("HH:mm:ss")), c.id));
        m_clients->setItem(r, 2, stateItem);
        // Falls back to the sender parsed from text messages until a mark names the judge.
        m_clients->setItem(r, 3, item(c.judge.isEmpty() ? c.sender : c.judge, c.id));
        m_clients->setItem(r, 4, item(c.workstation, c.id));
        if (chosen.contains(c.id))
            m_clients->selectRow(r);
    }
    m_clients->resizeColumnsToContents();
}

void PracticeWindow::showAthletes() {
    const QList<Athlete> &athletes = m_server.athletes();
    m_athletes->setRowCount(static_cast<int>(athletes.size()));
    for (int r = 0; r < athletes.size(); ++r) {
        const Athlete &a = athletes.at(r);
        // The current athlete's row gets a leading marker.
        const QString mark = r == m_server.currentAthlete() ? QStringLiteral("▶ ") : QString();
        m_athletes->setItem(r, 0, item(mark + a.name));
        // An out-of-range sport index gives an empty name, through value.
        m_athletes->setItem(r, 1, item(sportNames().value(a.sport)));
        m_athletes->setItem(r, 2, item(a.group));
    }
    m_athletes->resizeColumnsToContents();
    // Selects a row only when none is current, so the user's choice survives a rebuild. Before any
    // request it picks row 0.
    if (m_athletes->currentRow() < 0 && !athletes.isEmpty())
        m_athletes->selectRow(std::max(0, m_server.currentAthlete()));
}

void PracticeWindow::showMarks() {
    // The whole grid is rebuilt on each arrival, with rows and columns in the marks table's own
    // order.
    const MarksTable &marks = m_server.marks();
    const QStringList &rows = marks.athletes();
    const QStringList &columns = marks.workstations();
    m_marks->setRowCount(static_cast<int>(rows.size()));
    m_marks->setColumnCount(static_cast<int>(columns.size()));
    m_marks->setHorizontalHeaderLabels(columns);
    QStringList rowNames;
    for (const QString &athlete : rows) {
        QString group;
        // With no break, the last athlete of the list with this name gives the group shown.
        for (const Athlete &a : m_server.athletes()) {
            if (a.name == athlete)
                group = a.group;
        }
        rowNames << (group.isEmpty() ? athlete
                                     : athlete + QStringLiteral(" (") + group + QStringLiteral(")"));
    }
    m_marks->setVerticalHeaderLabels(rowNames);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const MarkCell *cell = marks.cell(rows.at(r), columns.at(c));
            if (!cell) {
                m_marks->setItem(r, c, item(QString()));
                continue;
            }
            // The cell shows mark, judge and time on separate lines. copies 3 adds "×2", the
            // number of repeats, and earlier marks are listed after.
            QString text = cell->mark + QLatin1Char('\n') + cell->judge + QLatin1Char('\n') +
                           cell->at.toString(QStringLiteral("HH:mm:ss"));
            if (cell->copies > 1)
                text += QStringLiteral("\nповтор ×") + QString::number(cell->copies - 1);
            if (!cell->earlier.isEmpty())
                text += QStringLiteral("\nбыло: ") + cell->earlier.join(QStringLiteral(", "));
            // The item carries the sending client's id, which the get and errField buttons read.
            m_marks->setItem(r, c, item(text, cell->client));
        }
    }
    m_marks->resizeColumnsToContents();
    m_count->setText(QStringLiteral("Оценок: ") + QString::number(marks.markCount()) +
                     QStringLiteral(", повторов: ") + QString::number(marks.duplicateCount()));
}

void PracticeWindow::addMessage(const ChatMessage &message) {
    QString text = message.text;
    // \r\n goes first so it becomes one newline, not two. Then any lone \r becomes a newline.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString to = message.kind == ClientKind::ToChiefJudge ? QStringLiteral("Главному судье")
                                                                : QStringLiteral("Секретарю");
    m_messages->appendPlainText(message.at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" · ") + to +
                                QStringLiteral("\n") + text.trimmed() + QStringLiteral("\n"));
}

void PracticeWindow::addAthlete() {
    // Name and group are trimmed. On a problem the fields are kept so the entry can be corrected.
    const QString problem =
        m_server.addAthlete({m_name->text().trimmed(), m_sport->currentIndex(), m_group->text().trimmed()});
    if (!problem.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Спортсмен не добавлен: ") + problem, 8000);
        return;
    }
    m_name->clear();
    m_name->setFocus();
}

void PracticeWindow::loadAthletes() {
    chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Список спортсменов"),
               QStringLiteral("Таблицы CSV (*.csv);;Все файлы (*)"),
               [this](const QString &path) { loadAthletesFrom(path); });
}

void PracticeWindow::loadAthletesFrom(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Не удалось открыть файл ") + path + QStringLiteral(": ") + file.errorString());
        return;
    }
    const AthletesFile read = readAthletesFile(file.readAll());
    // Loaded athletes are appended to the current list. setAthletes then resets the current
    // athlete to -1.
    QList<Athlete> all = m_server.athletes();
    all += read.athletes;
    m_server.setAthletes(all);
    QString text = QStringLiteral("Добавлено спортсменов: ") + QString::number(read.athletes.size());
    // Skipped rows are listed with their line numbers in a warning box; a clean load only shows a
    // status message.
    if (!read.skipped.isEmpty()) {
        text += QStringLiteral("\nПропущены строки:");
        for (const SkippedRow &row : read.skipped)
            text += QStringLiteral("\n") + QString::number(row.line) + QStringLiteral(": ") + row.reason;
        warn(text);
    } else {
        statusBar()->showMessage(text, 5000);
    }
}

void PracticeWindow::requestMarks() {
    // Row index equals the server's list index, since showAthletes fills rows in list order.
    const int row = m_athletes->currentRow();
    if (row < 0) {
        statusBar()->showMessage(QStringLiteral("Выберите спортсмена"), 5000);
        return;
    }
    QList<int> to;
    if (m_onlyChosen->isChecked()) {
        to = chosenClients();
        // Refused rather than sent, because an empty list would make the server ask every
        // workstation.
        if (to.isEmpty()) {
            statusBar()->showMessage(QStringLiteral("Выберите рабочие места в списке"), 5000);
            return;
        }
    }
    m_server.requestMarks(row, to);
}

void PracticeWindow::answerModeChosen() {
    const auto mode = static_cast<AnswerMode>(m_answer->currentIndex());
    m_delay->setEnabled(mode == AnswerMode::Late);
    // The delay is passed for every mode; the server stores it either way.
    m_server.setAnswerMode(mode, m_delay->value() * 1000);
}

void PracticeWindow::saveWorkbook() {
    chooseFile(QFileDialog::AcceptSave, QStringLiteral("Сохранить оценки"),
               QStringLiteral("Книга Excel (*.xlsx)"), [this](const QString &path) { saveWorkbookTo(path); });
}

void PracticeWindow::saveWorkbookTo(const QString &path) {
    try {
        // Only AppError is caught here, reported in a warning box.
        saveMarksWorkbook(m_server.marks(), m_server.athletes(), path);
        statusBar()->showMessage(QStringLiteral("Оценки сохранены: ") + path, 8000);
    } catch (const AppError &e) {
        warn(QStringLiteral("Оценки не сохранены: ") + e.description());
    }
}

int PracticeWindow::chosenMarkClient() const {
    const QTableWidgetItem *chosen = m_marks->currentItem();
    return chosen ? chosen->data(Qt::UserRole).toInt() : 0;
}

QList<int> PracticeWindow::chosenClients() const {
    QList<int> ids;
    for (const QModelIndex &index : m_clients->selectionModel()->selectedRows())
        ids << index.data(Qt::UserRole).toInt();
    return ids;
}

void PracticeWindow::closeEvent(QCloseEvent *event) {
    // The workstations are told the server stops before the window closes.
    m_server.stop();
    event->accept();
}

} // namespace velmora::practice
