#include "services/KeychainStore.h"

#include "core/Failure.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Collects what a finished job reports. The job deletes itself after `finished` (autoDelete),
// so everything is copied out inside the handler; the job is never deleted by us.
class JobWaiter : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;

    void watch(QKeychain::Job* job) {
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
            error = finished->error();
            errorString = finished->errorString();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) {
                text = read->textData();
            }
            done = true;
            Q_EMIT completed();
        });
    }

Q_SIGNALS:
    void completed();
};

QCoro::Task<void> finish(JobWaiter* waiter) {
    if (!waiter->done) {
        co_await qCoro(waiter, &JobWaiter::completed);
    }
}

}  // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<void> KeychainStore::write(QString key, QString value) {
    // The Secret Service keeps a text up to its first NUL, and only valid UTF-16 survives the
    // trip through UTF-8: such a value would be stored other than given, so none is stored.
    if (value.contains(QChar(u'\0')) || !QStringView(value).isValidUtf16()) {
        throw Failure(QStringLiteral("O valor para \"%1\" contém caracteres que o cofre de senhas não guarda "
                                     "exatamente (NUL ou UTF-16 inválido); nada foi armazenado")
                          .arg(key));
    }
    auto waiter = std::make_unique<JobWaiter>();
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    waiter->watch(job);
    job->start();
    co_await finish(waiter.get());
    if (waiter->error != QKeychain::NoError) {
        throw Failure(waiter->errorString);
    }
}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    auto waiter = std::make_unique<JobWaiter>();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    waiter->watch(job);
    job->start();
    co_await finish(waiter.get());
    if (waiter->error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (waiter->error != QKeychain::NoError) {
        throw Failure(waiter->errorString);
    }
    co_return std::optional<QString>(waiter->text);
}

QCoro::Task<void> KeychainStore::remove(QString key) {
    auto waiter = std::make_unique<JobWaiter>();
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    waiter->watch(job);
    job->start();
    co_await finish(waiter.get());
    if (waiter->error != QKeychain::NoError && waiter->error != QKeychain::EntryNotFound) {
        throw Failure(waiter->errorString);
    }
}

#include "KeychainStore.moc"
