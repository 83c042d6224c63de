#include "ApiServerProcess.h"

ApiServerProcess::ApiServerProcess(const QString& email, const QString& password, bool demo) {
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                     m_dir.filePath(QStringLiteral("api.sqlite3")), QStringLiteral("--admin-email"), email,
                     QStringLiteral("--admin-password"), password};
    if (demo) {
        args.append(QStringLiteral("--demo"));
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TUVIRA_API_BINARY), args);
    if (!m_process.waitForStarted(10000)) {
        return;
    }
    while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (line.startsWith(prefix)) {
        m_baseUrl = line.mid(prefix.size());
    }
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
