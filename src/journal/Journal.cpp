#include "Journal.h"

#include "JournalRules.h"
#include "platform/AppError.h"
#include "platform/MessageBoxes.h"
#include "values/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <numeric>

namespace velmora {

namespace {

// Runs a handler of the sent-marks page; a failure (of the database, say)
// ends it with a warning and leaves everything already stored as it is.
template <typename F> void trapped(MessageBoxes &boxes, F &&handler) {
    try {
        handler();
    } catch (const std::exception &failure) {
        boxes.warning(failureText(failure));
    }
}

} // namespace

Journal::Journal(const JournalControls &controls, JournalStore &store, MessageBoxes &boxes, QObject *parent)
    : QObject(parent), m_controls(controls), m_store(store), m_boxes(boxes) {
    QTreeView &view = m_controls.view;
    view.setModel(&m_store.model());
    for (int c = 0; c < ColumnCount; ++c)
        view.setColumnWidth(c, twipsToPixels(kJournalColumns[static_cast<size_t>(c)].widthTwips));
    m_controls.dateFilter.setModel(&m_store.days());
    m_controls.athleteFilter.setModel(&m_store.athletes());
    showChoice();

    connect(view.header(), &QHeaderView::sectionClicked, &m_store.model(), &JournalModel::sortByHeader);
    view.viewport()->installEventFilter(this);
    connect(&m_controls.deleteSelected, &QAction::triggered, this, &Journal::deleteSelected);
    connect(&m_controls.deleteListed, &QAction::triggered, this, &Journal::deleteListed);
    connect(&m_store, &JournalStore::choiceShown, this, &Journal::showChoice);
    connect(&m_store, &JournalStore::readFailed, this,
            [this](const QString &text) { m_boxes.warning(text); });
}

Journal::~Journal() {
    if (m_controls.view.model() == &m_store.model())
        m_controls.view.setModel(nullptr);
    // The lists' models stay with the store; the lists stay behind empty.
    for (QComboBox *list : {&m_controls.dateFilter, &m_controls.athleteFilter}) {
        if (list->model() == &m_store.days() || list->model() == &m_store.athletes())
            list->setModel(new QStandardItemModel(list));
    }
}

void Journal::CheckBases() {
    const std::optional<DamagedResults> damaged = m_store.prepareResults();
    if (!damaged)
        return;
    const QString file = QDir::toNativeSeparators(m_store.resultsPath());
    if (!damaged->keptAs.isEmpty()) {
        m_boxes.warning(
            QStringLiteral("Файл журнала оценок ") + file +
            QStringLiteral(" повреждён: это не база данных.\rОн сохранён без изменений под именем\r") +
            QDir::toNativeSeparators(damaged->keptAs) +
            QStringLiteral("\rВместо него создан новый журнал, оценки сохраняются в него."));
    } else {
        m_boxes.warning(QStringLiteral("Файл журнала оценок ") + file +
                        QStringLiteral(" повреждён: это не база данных.\rЕго не удалось переименовать (") +
                        damaged->failure +
                        QStringLiteral("), поэтому оценки не будут сохраняться в журнал, пока этот файл не "
                                       "перенесён из папки программы."));
    }
}

void Journal::showChoice() {
    m_controls.dateFilter.setCurrentIndex(m_store.choice().day);
    m_controls.athleteFilter.setCurrentIndex(m_store.choice().athlete);
}

void Journal::refillJournal() {
    trapped(m_boxes, [this] {
        m_store.choose({m_controls.dateFilter.currentIndex(), m_controls.athleteFilter.currentIndex()});
    });
}

bool Journal::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_controls.view.viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && m_store.model().rowCount() > 0)
            m_controls.rowMenu.popup(mouse->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

void Journal::deleteSelected() {
    // The selection's ranges are read directly: asking row by row whether
    // it is selected costs the whole selection for every row.
    QList<int> selected;
    if (const QItemSelectionModel *selection = m_controls.view.selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                selected.append(row);
        }
    }
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    const JournalModel &model = m_store.model();
    askToDelete(selected.size() == 1
                    ? QStringLiteral("Удалить оценку ") + model.text(selected.first(), Mark) +
                          QStringLiteral(" по ") + model.text(selected.first(), Member) + QStringLiteral("?")
                    : journal::deleteRowsQuestion(selected.size()),
                selected);
}

void Journal::deleteListed() {
    QList<int> rows(m_store.model().rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    askToDelete(QStringLiteral("Удалить все записи из таблицы?"), rows);
}

void Journal::askToDelete(const QString &question, const QList<int> &rows) {
    // The question names the records listed now. While its box is open the
    // rows may change: a mark stored (every record listed again), the file
    // read afresh, the view refilled or sorted. The rule: a Yes deletes the
    // records the question named that are listed when the judge answers,
    // found again by their keys wherever their rows are then; a record that
    // came meanwhile never goes, and a named record no longer listed (another
    // filter, deleted elsewhere) stays. A No deletes nothing.
    // The page may go while the box is open (the program ending): the
    // answer then deletes nothing.
    m_boxes.ask(question,
                [page = QPointer<Journal>(this), records = m_store.model().recordsOf(rows)](bool yes) {
                    Journal *journal = page.data();
                    if (yes && journal != nullptr)
                        journal->deleteRecords(records);
                });
}

void Journal::deleteRecords(const std::vector<qint64> &records) {
    trapped(m_boxes, [&] {
        const QList<int> rows = m_store.model().rowsOf(records);
        if (rows.isEmpty())
            return;
        // Many scattered rows go at once, and the selection with them; a few
        // runs of rows go one by one, without selection first, so that the
        // view does not rework its selection for every run.
        if (!JournalModel::removalStartsAfresh(rows))
            m_controls.view.clearSelection();
        // Either every record is deleted and its row removed, or nothing
        // changes and the judge is told why.
        m_store.removeRows(rows);
    });
}

} // namespace velmora
