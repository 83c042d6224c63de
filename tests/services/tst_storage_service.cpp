/*
 * Takes one StorageService over a KeychainStore through saving, replacing, reading and deleting a
 * token, and checks the results both in this process and through a separate helper program. Each
 * test begins with no token because init() deletes it first, and runTask() turns each asynchronous
 * call into an Outcome whose fields are then checked. The helper reports through its exit code:
 * the tests expect 0 when its check or write succeeds and 3 when the write has no session bus to
 * use.
 */
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

namespace {

// Gives -1 when the helper cannot start or runs past 30 seconds, which matches none of the
// expected codes; errorText then stays untouched.
int probe(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
          QString* errorText = nullptr) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TOKEN_PROBE), args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        return -1;
    }
    if (errorText) {
        *errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    }
    return process.exitCode();
}

}  // namespace

class TstStorageService : public QObject {
    Q_OBJECT
    StorageService storage{std::make_unique<KeychainStore>()};

private Q_SLOTS:
    void init() { QVERIFY(!runTask(storage.deleteToken()).failed); }

    void freshStoreHoldsNothing() {
        const auto read = runTask(storage.getToken());
        QVERIFY2(!read.failed, qPrintable(read.error));
        // Two optionals are nested here: the outer one is set once the task has returned, the
        // inner one only when a token exists.
        QVERIFY(!read.value->has_value());
        QCOMPARE(probe({QStringLiteral("absent")}), 0);
    }

    void saveReplaceReadAcrossProcesses() {
        const QString first = QStringLiteral("tok-1.abc");
        const QString second = QStringLiteral("tøken-2 ✓ \"quoted\"");
        QVERIFY(!runTask(storage.saveToken(first)).failed);
        QCOMPARE(runTask(storage.getToken()).value->value_or(QString()), first);

        QVERIFY(!runTask(storage.saveToken(second)).failed);
        QCOMPARE(runTask(storage.getToken()).value->value_or(QString()), second);
        // Another process (a later run of the program) sees the same value.
        QCOMPARE(probe({QStringLiteral("expect"), second}), 0);

        // A value written by another process is what the next read here yields: no cache.
        QCOMPARE(probe({QStringLiteral("write"), first}), 0);
        QCOMPARE(runTask(storage.getToken()).value->value_or(QString()), first);
    }

    void emptyTokenIsPresent() {
        // An empty token must stay distinct from a missing one, so the inner optional has to be
        // set even though its text is empty.
        QVERIFY(!runTask(storage.saveToken(QString())).failed);
        const auto read = runTask(storage.getToken());
        QVERIFY(read.value->has_value());
        QVERIFY(read.value->value().isEmpty());
        QCOMPARE(probe({QStringLiteral("expect"), QString()}), 0);
    }

    void deleteRemovesAndIsIdempotent() {
        QVERIFY(!runTask(storage.saveToken(QStringLiteral("to-remove"))).failed);
        QVERIFY(!runTask(storage.deleteToken()).failed);
        QVERIFY(!runTask(storage.getToken()).value->has_value());
        const auto again = runTask(storage.deleteToken());
        QVERIFY2(!again.failed, qPrintable(again.error));
        QCOMPARE(probe({QStringLiteral("absent")}), 0);
    }

    void withoutSecretServiceNothingIsStoredElsewhere() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Changes only the copy handed to the helper, so this process keeps its own session bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.remove(QStringLiteral("DISPLAY"));
        const QString secret = QStringLiteral("never-on-disk-7f3a");
        QString errorText;
        QCOMPARE(probe({QStringLiteral("write"), secret}, env, &errorText), 3);
        QVERIFY(!errorText.isEmpty());
        QVERIFY(!errorText.contains(secret));

        // No plain-text fallback anywhere under HOME.
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // The size limit bounds what readAll() loads; files of 1 MiB or more are passed over.
            if (file.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly)) {
                QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstStorageService)
#include "tst_storage_service.moc"
