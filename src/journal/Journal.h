#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// The results database and the sent-marks view: CheckBases, SaveResults, FillDates, FillTable, sorting,
// deletion.
class Journal : public QObject {
    Q_OBJECT
public:
    Journal(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
