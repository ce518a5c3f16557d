#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

class OpenedProgram;

// Starts programs and opens documents with the desktop's program for them.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Starts the program file that is already open: the file checked through
    // it is the file that runs.
    virtual bool startOpened(const OpenedProgram &program, const QStringList &arguments) = 0;
    virtual bool openDocument(const QString &path) = 0;
};

} // namespace velmora
