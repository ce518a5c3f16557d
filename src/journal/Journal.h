#pragma once

#include <QObject>
#include <QString>
#include <Qt>

class QSqlDatabase;
class QSqlQuery;
class QTreeWidgetItem;

namespace velmora {

class frmClient;
struct Services;

// The results database and the sent-marks view: CheckBases, SaveResults, FillDates, FillTable, sorting,
// deletion.
class Journal : public QObject {
    Q_OBJECT
public:
    Journal(frmClient &form, Services &services, QObject *parent = nullptr);
    ~Journal() override;

    // Start-up preparation of the results database; never shows anything.
    void CheckBases();
    // Points the working connection Data1 at the results database.
    void BindData1();
    // Stores the sent mark and rebuilds the filter lists and the view. Throws
    // AppError when the mark cannot be stored or the lists cannot be rebuilt.
    void SaveResults();
    // Rebuilds both filter lists and selects "Все" in each. Throws AppError.
    void FillDates();
    // Refills the view from the database according to the filters. Throws AppError.
    void FillTable();

    // The working connection's name (tests look into the same file through it).
    QString connectionName() const { return m_connectionName; }
    // Text of the last query given to the working connection.
    QString journalSql() const { return m_journalSql; }
    // Sort column (0-based) and order the view uses once sorting is on.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool sorted() const { return m_sorted; }

    // Handlers, public so that tests can drive them like the judge does.
    void onFilterClick();
    void onColumnClick(int column); // 1-based, as the header is numbered
    void onDeleteSelected();
    void onDeleteAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSqlDatabase data1();
    void deleteRows(const QList<QTreeWidgetItem *> &rows);
    QString resultsPath() const;

    frmClient &m_form;
    Services &m_services;
    QString m_connectionName;
    QString m_journalSql;
    int m_sortColumn = 8;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_sorted = false;
};

} // namespace velmora
