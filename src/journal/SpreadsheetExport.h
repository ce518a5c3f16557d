#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// Export of the listed marks to a spreadsheet workbook (Command4), with the progress window.
class SpreadsheetExport : public QObject {
    Q_OBJECT
public:
    SpreadsheetExport(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
