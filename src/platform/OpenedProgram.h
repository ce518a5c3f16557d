#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmora {

// A program file opened once for reading, without following a link at its
// name, and kept open. What is read through it and what is started from it
// are that one file, whatever happens to its name meanwhile: a file renamed
// over it, or a link put in its place, changes nothing.
class OpenedProgram {
public:
    // Empty when `path` is a link, not a plain file, or cannot be opened.
    static std::optional<OpenedProgram> open(const QString &path);

    OpenedProgram(OpenedProgram &&other) noexcept;
    OpenedProgram &operator=(OpenedProgram &&other) noexcept;
    OpenedProgram(const OpenedProgram &) = delete;
    OpenedProgram &operator=(const OpenedProgram &) = delete;
    ~OpenedProgram();

    // The name it was opened by.
    const QString &path() const { return m_path; }
    // Its size when it was opened.
    qint64 size() const { return m_size; }

    // Hands the whole file, from its first byte, to `piece` in pieces; stops
    // when `piece` returns false. False on a read error, when `piece` stopped,
    // or when the file no longer has size() bytes.
    bool read(const std::function<bool(QByteArrayView)> &piece) const;

    // Starts the open file itself as a process of its own (not a child of
    // this one) with these arguments, the path as its name, and this
    // program's environment and working folder. A "#!" script runs through its
    // interpreter, which reads the script through the open file (its name
    // there is /dev/fd/<n>). False when it could not be started.
    bool startDetached(const QStringList &arguments) const;

private:
    OpenedProgram(int fd, QString path, qint64 size) : m_fd(fd), m_path(std::move(path)), m_size(size) {}

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
};

} // namespace velmora
