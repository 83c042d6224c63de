/*
 * Starts the API binary with a database in a temporary folder and learns from its output where it
 * listens. The constructor works in a fixed order: launch, password, then the first output line. A
 * failed launch or an unexpected first line leaves the base URL empty, which is how started()
 * tells failure. The destructor stops the process before the folder is removed with the other
 * members.
 */
#include "ApiServerProcess.h"

#include <QFile>

ApiServerProcess::ApiServerProcess(const QString& email, const QString& password, bool demo,
                                   const QStringList& extraArguments, bool keepLog) {
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                     m_dir.filePath(QStringLiteral("api.sqlite3")), QStringLiteral("--admin-email"), email,
                     QStringLiteral("--admin-password-file"), QStringLiteral("-")};
    if (demo) {
        args.append(QStringLiteral("--demo"));
    }
    args.append(extraArguments);
    if (keepLog) {
        m_logFile = m_dir.filePath(QStringLiteral("api.log"));
        m_process.setStandardErrorFile(m_logFile);
    } else {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    m_process.start(QStringLiteral(TUVIRA_API_BINARY), args);
    if (!m_process.waitForStarted(10000)) {
        return;
    }
    // The password goes on standard input, never on the command line.
    m_process.write(password.toUtf8() + '\n');
    m_process.closeWriteChannel();
    while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (line.startsWith(prefix)) {
        m_baseUrl = line.mid(prefix.size());
    }
}

QByteArray ApiServerProcess::log() const {
    QFile file(m_logFile);
    return !m_logFile.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ApiServerProcess::~ApiServerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}
