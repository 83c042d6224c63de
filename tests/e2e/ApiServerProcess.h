#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real stand-in API, started for a test on a free loopback port with a database of its
// own and one administrator.
class ApiServerProcess {
public:
    ApiServerProcess(const QString& email, const QString& password, bool demo = true);
    ~ApiServerProcess();

    bool started() const { return !m_baseUrl.isEmpty(); }
    QString baseUrl() const { return m_baseUrl; }  // "http://127.0.0.1:PORT"

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
};
