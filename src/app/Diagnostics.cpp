/*
 * Sends each diagnostic line to a replaceable sink, or to standard error when none is set.
 */
#include "app/Diagnostics.h"

#include <QByteArray>

#include <cstdio>

namespace {
Diagnostics::Sink& sink() {
    // Built on first use, so it is ready even during static initialisation.
    static Diagnostics::Sink current;
    return current;
}
}  // namespace

void Diagnostics::line(const QString& text) {
    if (sink()) {
        sink()(text);
        return;
    }
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

Diagnostics::Sink Diagnostics::setSink(Sink replacement) {
    Sink old = std::move(sink());
    sink() = std::move(replacement);
    return old;
}
