/*
 * Fetches pictures over the network and keeps each one, reduced to thumbnail size, under the
 * address it was asked for. pedir answers at once with the situation of an address and starts a
 * fetch the first time; the outcome comes later through mudou, after which imagem has the picture.
 * Failures are kept too, so an address that failed is not tried again while this object lives.
 */
#include "pages/gerencimentoDePremios/CacheDeImagens.h"

#include "net/ApiUrl.h"
#include "net/HttpClient.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

CacheDeImagens::CacheDeImagens(QObject* parent) : QObject(parent) {}

CacheDeImagens::~CacheDeImagens() {
    const QList<QNetworkReply*> replies = m_buscas.keys();
    // Each reply is disconnected before abort, because abort emits finished at once and would run
    // concluir on an object being destroyed.
    m_buscas.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

CacheDeImagens::Situacao CacheDeImagens::pedir(const QString& endereco) {
    const auto it = m_entradas.constFind(endereco);
    if (it != m_entradas.constEnd()) {
        return it->situacao;
    }
    m_entradas.insert(endereco, Entrada{});
    buscar(endereco);
    // Read again because buscar may already have marked the address as failed. That case emits no
    // mudou, so the caller learns of it only from this return value.
    return m_entradas.value(endereco).situacao;
}

QImage CacheDeImagens::imagem(const QString& endereco) const {
    return m_entradas.value(endereco).imagem;
}

void CacheDeImagens::buscar(const QString& endereco) {
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    if (!ApiUrl::isWebAddress(url)) {
        m_entradas[endereco].situacao = Situacao::Falhou;
        return;
    }
    QNetworkRequest request(url);
    // Pictures may move; never to a less safe scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = HttpClient::manager().get(request);
    m_buscas.insert(reply, endereco);
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit stops the fetch before the body arrives; the check on
        // received bytes covers servers that declare none. Exactly 10485760 bytes still pass. An
        // abort ends in concluir as an error.
        if (length.isValid() && length.toLongLong() > limiteDeBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > limiteDeBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { concluir(reply); });
}

void CacheDeImagens::concluir(QNetworkReply* reply) {
    const QString endereco = m_buscas.take(reply);
    reply->deleteLater();
    if (endereco.isNull()) {
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        falhar(endereco);
        return;
    }
    QByteArray bytes = reply->readAll();
    if (bytes.size() > limiteDeBytes) {
        falhar(endereco);
        return;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so the size test below sees it already
    // turned.
    reader.setAutoTransform(true);
    QImage imagem = reader.read();
    if (imagem.isNull()) {
        falhar(endereco);
        return;
    }
    // A picture of 1120 by 560 becomes 112 by 56; one that already fits is not enlarged.
    if (imagem.width() > lado || imagem.height() > lado) {
        imagem = imagem.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    Entrada& entrada = m_entradas[endereco];
    entrada.situacao = Situacao::Pronta;
    entrada.imagem = imagem;
    // Emitted last, since listeners call pedir and imagem from inside the signal. `entrada` must
    // not be used after it: a new address inserted by a listener can move the entries.
    Q_EMIT mudou(endereco);
}

void CacheDeImagens::falhar(const QString& endereco) {
    m_entradas[endereco].situacao = Situacao::Falhou;
    Q_EMIT mudou(endereco);
}
