#include "Link.h"

#include "platform/Services.h"
#include "shell/frmClient.h"

namespace velmora {

Link::Link(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services) {
    (void)m_form;
    (void)m_services;
}

} // namespace velmora
