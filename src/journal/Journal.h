#pragma once

#include "JournalStore.h"

#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QTreeView;

namespace velmora {

class MessageBoxes;

// The controls of the sent-marks page that the journal reads and fills.
struct JournalControls {
    QComboBox &dateFilter;          // "Все" or one day, newest first
    QComboBox &athleteFilter;       // "Все" or one athlete, in Russian order
    QTreeView &view;                // the listed records
    QMenu &rowMenu;                 // opened by a right click on listed rows
    QAction &deleteSelected;        // "Удалить запись"
    QAction &deleteListed;          // "Очистить таблицу"
    const QList<QIcon> &sortArrows; // 1 ascending, 2 descending
};

// The sent-marks page: shows the journal's store (its rows, its filter lists
// and the choice in them) and asks it for what the judge does: a filter
// chosen, a header clicked, records deleted. Every failure of the store ends
// in a warning and leaves what is stored as it is.
class Journal : public QObject {
    Q_OBJECT
public:
    Journal(const JournalControls &controls, JournalStore &store, MessageBoxes &boxes,
            QObject *parent = nullptr);
    ~Journal() override;

    // Start-up preparation of the results database. Shows a warning only when
    // the results database was no database: where it was kept and that a
    // fresh journal took its place, or that it could not be moved aside.
    void CheckBases();

    // The judge's actions on the sent-marks page; a header click sorts
    // through the model.
    void refillJournal();  // a filter chosen
    void deleteSelected(); // "Удалить запись"
    void deleteListed();   // "Очистить таблицу"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lists show the store's entries and its choice.
    void showChoice();
    // Asks the question, then deletes the records of these rows as they are
    // listed now.
    void askToDelete(const QString &question, const QList<int> &rows);
    // The judge said Yes to deleting these records (see askToDelete).
    void deleteRecords(const std::vector<qint64> &records);

    JournalControls m_controls;
    JournalStore &m_store;
    MessageBoxes &m_boxes;
};

} // namespace velmora
