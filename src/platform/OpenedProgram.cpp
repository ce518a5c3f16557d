#include "OpenedProgram.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace velmora {

namespace {

void closeIfOpen(int fd) {
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::optional<OpenedProgram> OpenedProgram::open(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link at the name itself; O_NONBLOCK keeps a pipe
    // or device put there from holding the open up; close-on-exec keeps the
    // file out of every other program this one starts.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenedProgram(fd, path, static_cast<qint64>(info.st_size));
}

OpenedProgram::OpenedProgram(OpenedProgram &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_size(other.m_size) {}

OpenedProgram &OpenedProgram::operator=(OpenedProgram &&other) noexcept {
    if (this != &other) {
        closeIfOpen(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_size = other.m_size;
    }
    return *this;
}

OpenedProgram::~OpenedProgram() {
    closeIfOpen(m_fd);
}

bool OpenedProgram::read(const std::function<bool(QByteArrayView)> &piece) const {
    if (m_fd < 0)
        return false;
    std::vector<char> buffer(64 * 1024);
    off_t offset = 0;
    for (;;) {
        // Reads by position: the file's own offset is never moved, so the
        // same open file reads the same from the start every time.
        const ssize_t got = ::pread(m_fd, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        if (!piece(QByteArrayView(buffer.data(), got)))
            return false;
        offset += got;
    }
    return offset == m_size;
}

bool OpenedProgram::startDetached(const QStringList &arguments) const {
    if (m_fd < 0)
        return false;
    // Everything the new processes need is made before they exist: after
    // fork() only calls that are safe there are made.
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<size_t>(arguments.size()) + 1);
    texts.push_back(QFile::encodeName(m_path));
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The started program closes this pipe by starting (close-on-exec) or
    // writes why it could not start into it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // A second fork leaves the program to the system, not to this process.
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            // A copy without close-on-exec: an interpreter started for a
            // script reads the script through it.
            const int run = ::dup(m_fd);
            if (run >= 0)
                ::fexecve(run, argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

} // namespace velmora
