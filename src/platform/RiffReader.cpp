#include "RiffReader.h"

#include <QtEndian>

#include <cstring>

namespace velmora {

namespace {

constexpr qsizetype kHeader = 8; // four-character id, then the body's size

bool idIs(QByteArrayView at, const char *fourCc) {
    return at.size() >= 4 && std::memcmp(at.data(), fourCc, 4) == 0;
}

qsizetype sizeAt(QByteArrayView header) {
    return static_cast<qsizetype>(qFromLittleEndian<quint32>(header.data() + 4));
}

// Walks the chunks of `span`; false once the visitor has answered Stop.
bool walkChunks(QByteArrayView span, int depth, int maxListDepth,
                const std::function<RiffWalk(const RiffChunk &)> &visit) {
    qsizetype at = 0;
    while (span.size() - at >= kHeader) {
        const QByteArrayView header = span.sliced(at, kHeader);
        const qsizetype size = sizeAt(header);
        const qsizetype bodyAt = at + kHeader;
        if (size > span.size() - bodyAt)
            return true; // a chunk cut short ends its list
        const QByteArrayView body = span.sliced(bodyAt, size);
        if (idIs(header, "LIST")) {
            // The list's body starts with its type; a list too short for one holds nothing.
            if (size >= 4 && depth < maxListDepth &&
                !walkChunks(body.sliced(4), depth + 1, maxListDepth, visit))
                return false;
        } else if (visit(RiffChunk{header.first(4), body, depth}) == RiffWalk::Stop) {
            return false;
        }
        at = bodyAt + size + (size % 2); // bodies are padded to an even length
    }
    return true;
}

} // namespace

bool RiffChunk::is(const char *fourCc) const {
    return idIs(id, fourCc);
}

bool walkRiff(QByteArrayView file, const char *formType, int maxListDepth,
              const std::function<RiffWalk(const RiffChunk &)> &visit) {
    if (file.size() < 12 || !idIs(file, "RIFF") || !idIs(file.sliced(8), formType))
        return false;
    const qsizetype end = qMin(file.size(), kHeader + sizeAt(file));
    if (end > 12)
        walkChunks(file.sliced(12, end - 12), 0, maxListDepth, visit);
    return true;
}

} // namespace velmora
