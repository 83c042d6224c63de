#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real stand-in API, started for a test on a free loopback port with a database of its
// own and one administrator.
class ApiServerProcess {
public:
    // `extraArguments` go on its command line as they are (for example --cert and --key).
    // With `keepLog` its standard error (the access log) is kept for log() instead of being
    // passed on to the test's.
    ApiServerProcess(const QString& email, const QString& password, bool demo = true,
                     const QStringList& extraArguments = {}, bool keepLog = false);
    ~ApiServerProcess();

    bool started() const { return !m_baseUrl.isEmpty(); }
    QString baseUrl() const { return m_baseUrl; }  // "http://127.0.0.1:PORT" or "https://..."
    // What the server wrote to standard error so far, when kept.
    QByteArray log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
    QString m_logFile;
};
